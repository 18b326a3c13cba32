#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <iostream>

int main()
{
    int number = 0;
    int previousNumber = 1;
    int currentNumber = 2;
    int sum = 3;

    std::cout << "Enter a number: ";
    // A failed read, out of range included, leaves the 0.
    if (int entry = 0; std::cin >> entry) {
        number = entry;
    }
    if (number <= 2) {
        return 0;
    }

    previousNumber = 1;
    currentNumber = 2;
    std::cout << currentNumber << ", ";
    sum = static_cast<int>(static_cast<std::uint32_t>(currentNumber) + static_cast<std::uint32_t>(previousNumber));

    // The line can run to gigabytes: the terms are gathered in a buffer and written in large blocks.
    std::array<char, 65536> terms{};
    constexpr std::size_t longestTerm = sizeof "-2147483648, " - 1;
    std::size_t used = 0;
    while (number > 0) {
        if (terms.size() - used < longestTerm) {
            std::cout.write(terms.data(), static_cast<std::streamsize>(used));
            used = 0;
        }
        used = static_cast<std::size_t>(std::to_chars(terms.data() + used, terms.data() + used + longestTerm, sum).ptr - terms.data());
        terms[used++] = ',';
        terms[used++] = ' ';
        previousNumber = currentNumber;
        currentNumber = sum;
        sum = static_cast<int>(static_cast<std::uint32_t>(currentNumber) + static_cast<std::uint32_t>(previousNumber));
        --number;
    }
    std::cout.write(terms.data(), static_cast<std::streamsize>(used));
    return 0;
}
