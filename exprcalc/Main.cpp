#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <system_error>

int main()
{
    int firstNumber = 0;
    int secondNumber = 0;
    char opertor = ' ';
    int digit = 0;
    int character = 0; // the byte of the word being scanned; the word itself is not kept

    // Lost output or unreadable input is reported, and the program ends with status 1.
    const auto fault = [](const char* kind) {
        const std::string reason = std::generic_category().message(errno);
        std::cerr << "exprcalc: " << kind << " error: " << reason << '\n';
        return 1;
    };
    const auto isWhiteSpace = [](int byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); };

    if (!(std::cout << "Enter expression: " << std::flush)) {
        return fault("write");
    }

    // The word is scanned as it is read, so that it takes no memory however long it is.
    std::cin >> std::ws;
    for (character = std::cin.get(); character != EOF && !isWhiteSpace(character); character = std::cin.get()) {
        if (character == '*' || character == '/' || character == '+' || character == '-' || character == '%') {
            opertor = static_cast<char>(character);
            continue;
        }
        // Every other byte counts as a digit, taken as a signed byte whatever the platform's char is.
        digit = static_cast<signed char>(character) - '0';
        if (opertor == ' ') {
            firstNumber =
                static_cast<int>(static_cast<std::uint32_t>(firstNumber) * 10U + static_cast<std::uint32_t>(digit));
        } else {
            secondNumber =
                static_cast<int>(static_cast<std::uint32_t>(secondNumber) * 10U + static_cast<std::uint32_t>(digit));
        }
    }
    if (std::cin.bad() || std::ferror(stdin) != 0) {
        return fault("read");
    }

    const auto first = static_cast<std::uint32_t>(firstNumber);
    const auto second = static_cast<std::uint32_t>(secondNumber);
    // Dividing by -1 is a negation: done as a division, the smallest number would trap.
    if (opertor == '*') {
        std::cout << "Result: " << static_cast<int>(first * second) << '\n';
    } else if (opertor == '/' && secondNumber != 0) {
        std::cout << "Result: " << (secondNumber == -1 ? static_cast<int>(0U - first) : firstNumber / secondNumber)
                  << '\n';
    } else if (opertor == '%' && secondNumber != 0) {
        std::cout << "Result: " << (secondNumber == -1 ? 0 : firstNumber % secondNumber) << '\n';
    } else if (opertor == '+') {
        std::cout << "Result: " << static_cast<int>(second + first) << '\n';
    } else if (opertor == '-') {
        std::cout << "Result: " << static_cast<int>(first - second) << '\n';
    } else {
        std::cout << "Error!" << '\n';
    }
    if (!std::cout.flush()) {
        return fault("write");
    }
    return 0;
}
