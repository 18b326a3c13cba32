#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <system_error>

int main()
{
    // The word is not kept: each of its bytes is scanned as it is read, so that it takes no memory
    // however long it is. `character` is that byte; it stands for `input` and the position `i` in it.
    int character = 0;
    int firstNumber = 0;
    int secondNumber = 0;
    char opertor = ' ';
    int digit = 0;

    //// fault report: the same text in every program ////
    // Lost output or unreadable input is reported with the error number taken where the failure
    // was seen, and the program ends with status 1.
    const auto fault = [](const char* kind, int error) {
        std::cerr << "exprcalc: " << kind << " error: " << std::generic_category().message(error) << '\n';
        return 1;
    };
    //// end of fault report ////

    const auto isWhiteSpace = [](int byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); };

    std::cout << "Enter expression: " << std::flush;
    if (!std::cout) {
        return fault("write", errno);
    }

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
        return fault("read", errno);
    }

    if (opertor == '*') {
        std::cout << "Result: "
                  << static_cast<int>(static_cast<std::uint32_t>(firstNumber) *
                                      static_cast<std::uint32_t>(secondNumber))
                  << '\n';
    } else if (opertor == '/' && secondNumber != 0) {
        // Dividing by -1 is a negation: done as a division, the smallest number would trap.
        std::cout << "Result: "
                  << (secondNumber == -1 ? static_cast<int>(0U - static_cast<std::uint32_t>(firstNumber))
                                         : firstNumber / secondNumber)
                  << '\n';
    } else if (opertor == '%' && secondNumber != 0) {
        std::cout << "Result: " << (secondNumber == -1 ? 0 : firstNumber % secondNumber) << '\n';
    } else if (opertor == '+') {
        std::cout << "Result: "
                  << static_cast<int>(static_cast<std::uint32_t>(secondNumber) +
                                      static_cast<std::uint32_t>(firstNumber))
                  << '\n';
    } else if (opertor == '-') {
        std::cout << "Result: "
                  << static_cast<int>(static_cast<std::uint32_t>(firstNumber) -
                                      static_cast<std::uint32_t>(secondNumber))
                  << '\n';
    } else {
        std::cout << "Error!" << '\n';
    }
    if (!std::cout.flush()) {
        return fault("write", errno);
    }
    return 0;
}
