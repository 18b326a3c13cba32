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

    //// wrapping add: the same text in exprcalc, posavg, bookavg, signavg and fibline ////
    // The sum of two whole numbers, wrapped to 32 bits: added as unsigned numbers, whose overflow is
    // defined, and taken back as the signed number with the same bits.
    const auto wrappingAdd = [](int augend, int addend) {
        return static_cast<int>(static_cast<std::uint32_t>(augend) + static_cast<std::uint32_t>(addend));
    };
    //// end of wrapping add ////

    //// wrapping subtract: exprcalc's own ////
    // The difference of two whole numbers, wrapped to 32 bits: subtracted as unsigned numbers, whose
    // overflow is defined, and taken back as the signed number with the same bits.
    const auto wrappingSubtract = [](int minuend, int subtrahend) {
        return static_cast<int>(static_cast<std::uint32_t>(minuend) - static_cast<std::uint32_t>(subtrahend));
    };
    //// end of wrapping subtract ////

    //// wrapping multiply: the same text in exprcalc and posproduct ////
    // The product of two whole numbers, wrapped to 32 bits: multiplied as unsigned numbers, whose
    // overflow is defined, and taken back as the signed number with the same bits.
    const auto wrappingMultiply = [](int multiplicand, int multiplier) {
        return static_cast<int>(static_cast<std::uint32_t>(multiplicand) * static_cast<std::uint32_t>(multiplier));
    };
    //// end of wrapping multiply ////

    //// wrapping division: exprcalc's own ////
    // The quotient of two whole numbers truncated toward zero, and its remainder, for a divisor other
    // than 0. Dividing by -1 is a negation, wrapped to 32 bits, and leaves no remainder: done as a
    // division, the smallest number would trap.
    const auto wrappingDivide = [&wrappingSubtract](int dividend, int divisor) {
        return divisor == -1 ? wrappingSubtract(0, dividend) : dividend / divisor;
    };
    const auto wrappingRemainder = [](int dividend, int divisor) { return divisor == -1 ? 0 : dividend % divisor; };
    //// end of wrapping division ////

    //// white-space test: exprcalc's own ////
    const auto isWhiteSpace = [](int byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); };
    //// end of white-space test ////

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
            firstNumber = wrappingAdd(wrappingMultiply(firstNumber, 10), digit);
        } else {
            secondNumber = wrappingAdd(wrappingMultiply(secondNumber, 10), digit);
        }
    }
    if (std::cin.bad() || std::ferror(stdin) != 0) {
        return fault("read", errno);
    }

    if (opertor == '*') {
        std::cout << "Result: " << wrappingMultiply(firstNumber, secondNumber) << '\n';
    } else if (opertor == '/' && secondNumber != 0) {
        std::cout << "Result: " << wrappingDivide(firstNumber, secondNumber) << '\n';
    } else if (opertor == '%' && secondNumber != 0) {
        std::cout << "Result: " << wrappingRemainder(firstNumber, secondNumber) << '\n';
    } else if (opertor == '+') {
        std::cout << "Result: " << wrappingAdd(secondNumber, firstNumber) << '\n';
    } else if (opertor == '-') {
        std::cout << "Result: " << wrappingSubtract(firstNumber, secondNumber) << '\n';
    } else {
        std::cout << "Error!" << '\n';
    }
    if (!std::cout.flush()) {
        return fault("write", errno);
    }
    return 0;
}
