#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <system_error>

int main()
{
    int positiveSum = 0;
    int negativeSum = 0;
    int i = 0;
    int input = 0;

    //// fault report: the same text in every program ////
    // Lost output or unreadable input is reported with the error number taken where the failure
    // was seen, and the program ends with status 1.
    const auto fault = [](const char* kind, int error) {
        std::cerr << "signavg: " << kind << " error: " << std::generic_category().message(error) << '\n';
        return 1;
    };
    //// end of fault report ////

    //// stream reader: the same text in signavg, signcount, evencount, primecheck, topdivisor and fibline ////
    // A whole number, read by the stream, whose rules are the programs' own: white space skipped, an
    // optional sign, decimal digits; no digit, or a value outside the 32-bit range, fails the read
    // and leaves `target` as it was. False only when the input cannot be read at all.
    const auto readWhole = [](int& target) {
        if (int entry = 0; std::cin >> entry) {
            target = entry;
        }
        return !std::cin.bad() && std::ferror(stdin) == 0;
    };
    //// end of stream reader ////

    //// wrapping add: the same text in exprcalc, posavg, bookavg, signavg and fibline ////
    // The sum of two whole numbers, wrapped to 32 bits: added as unsigned numbers, whose overflow is
    // defined, and taken back as the signed number with the same bits.
    const auto wrappingAdd = [](int augend, int addend) {
        return static_cast<int>(static_cast<std::uint32_t>(augend) + static_cast<std::uint32_t>(addend));
    };
    //// end of wrapping add ////

    for (i = 0; i < 20; ++i) {
        input = 0; // an entry that cannot be read counts as 0
        std::cout << "Enter a number: " << std::flush;
        if (!std::cout) {
            return fault("write", errno);
        }
        if (!readWhole(input)) {
            return fault("read", errno);
        }
        if (input >= 0) {
            positiveSum = wrappingAdd(positiveSum, input);
        }
        if (input < 0) {
            negativeSum = wrappingAdd(negativeSum, input);
        }
    }

    std::cout << "Positive Average: " << positiveSum / 20 << '\n';
    std::cout << "Negative Average: " << negativeSum / 20 << '\n';
    if (!std::cout.flush()) {
        return fault("write", errno);
    }
    return 0;
}
