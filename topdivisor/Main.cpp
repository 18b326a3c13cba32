#include <iostream>

int main()
{
    int number = 0;
    int greatestDivisor = 1;
    int i = 2;

    std::cout << "Enter a number: ";
    // A failed read, out of range included, leaves the 0.
    if (int entry = 0; std::cin >> entry) {
        number = entry;
    }
    if (number <= 0) {
        return 0;
    }

    // The greatest divisor below the number is the number divided by its smallest divisor above 1,
    // and that one, when there is one, is no greater than the square root.
    for (i = 2; i <= number / i; ++i) {
        if (number % i == 0) {
            greatestDivisor = number / i;
            break;
        }
    }

    std::cout << "Greatest divisor: " << greatestDivisor << std::endl;
    return 0;
}
