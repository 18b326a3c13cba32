#include <cstddef>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>

int main()
{
    std::string input;
    int firstNumber = 0;
    int secondNumber = 0;
    char opertor = ' ';
    std::size_t i = 0;
    int digit = 0;

    std::cout << "Enter expression: ";
    std::cin >> input;

    for (i = 0; i < input.size(); ++i) {
        const char character = input[i];
        if (character == '*' || character == '/' || character == '+' || character == '-' || character == '%') {
            opertor = character;
            continue;
        }
        // Every other byte counts as a digit, taken as a signed byte whatever the platform's char is.
        digit = static_cast<signed char>(character) - '0';
        int& operand = opertor == ' ' ? firstNumber : secondNumber;
        operand = static_cast<int>(static_cast<std::uint32_t>(operand) * 10U + static_cast<std::uint32_t>(digit));
    }

    const auto first = static_cast<std::uint32_t>(firstNumber);
    const auto second = static_cast<std::uint32_t>(secondNumber);
    // Dividing by -1 is a negation; done as a division it would trap for the smallest number.
    std::optional<std::uint32_t> result;
    if (opertor == '*') {
        result = first * second;
    } else if (opertor == '/' && secondNumber != 0) {
        result = secondNumber == -1 ? 0U - first : static_cast<std::uint32_t>(firstNumber / secondNumber);
    } else if (opertor == '%' && secondNumber != 0) {
        result = secondNumber == -1 ? 0U : static_cast<std::uint32_t>(firstNumber % secondNumber);
    } else if (opertor == '+') {
        result = second + first;
    } else if (opertor == '-') {
        result = first - second;
    }

    if (result) {
        std::cout << "Result: " << static_cast<int>(*result) << std::endl;
    } else {
        std::cout << "Error!" << std::endl;
    }
    return 0;
}
