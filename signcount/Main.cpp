#include <iostream>

int main()
{
    int positiveCount = 0;
    int negativeCount = 0;
    int i = 0;
    int input = 0;

    for (i = 0; i < 20; ++i) {
        input = 0;
        std::cout << "Enter a number: ";
        // A failed read, out of range included, leaves the 0: it counts as an entry of 0.
        if (int entry = 0; std::cin >> entry) {
            input = entry;
        }
        if (input >= 0) {
            ++positiveCount;
        }
        if (input < 0) {
            ++negativeCount;
        }
    }

    std::cout << "Positive: " << positiveCount << std::endl;
    std::cout << "Negative: " << negativeCount << std::endl;
    return 0;
}
