#include <cstdint>
#include <iostream>

int main()
{
    int positiveSum = 0;
    int negativeSum = 0;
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
            positiveSum = static_cast<int>(static_cast<std::uint32_t>(positiveSum) + static_cast<std::uint32_t>(input));
        }
        if (input < 0) {
            negativeSum = static_cast<int>(static_cast<std::uint32_t>(negativeSum) + static_cast<std::uint32_t>(input));
        }
    }

    std::cout << "Positive Average: " << positiveSum / 20 << std::endl;
    std::cout << "Negative Average: " << negativeSum / 20 << std::endl;
    return 0;
}
