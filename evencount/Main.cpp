#include <iostream>

int main()
{
    int evenCount = 0;
    int i = 0;
    int number = 0;

    for (i = 0; i < 50; ++i) {
        number = 0;
        std::cout << "Enter a number: ";
        // A failed read, out of range included, leaves the 0: it counts as an entry of 0, which is even.
        if (int entry = 0; std::cin >> entry) {
            number = entry;
        }
        if (number % 2 == 0) {
            ++evenCount;
        }
    }

    std::cout << "Even count: " << evenCount << std::endl;
    return 0;
}
