#include <array>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <system_error>

int main()
{
    int number = 0;
    int previousNumber = 1;
    int currentNumber = 2;
    int sum = 3;

    //// fault report: the same text in every program ////
    // Lost output or unreadable input is reported with the error number taken where the failure
    // was seen, and the program ends with status 1.
    const auto fault = [](const char* kind, int error) {
        std::cerr << "fibline: " << kind << " error: " << std::generic_category().message(error) << '\n';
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

    //// digits of a term: fibline's own ////
    // The line can run to gigabytes, so the terms are gathered in a buffer of their own (in static
    // storage, since some platforms give a program a small stack) and written in large blocks, and
    // each is formatted without a division per digit or a branch on its length.
    static std::array<char, 65536> terms{};
    std::size_t used = 0;
    // Hands the gathered terms to std::cout; false once output is lost.
    const auto handOverTerms = [&] {
        std::cout.write(terms.data(), static_cast<std::streamsize>(used));
        used = 0;
        return static_cast<bool>(std::cout);
    };
    // Writes `term` followed by ", "; false once output is lost.
    const auto writeTerm = [&](int term) {
        if (terms.size() - used < 32 && !handOverTerms()) { // room for the longest term and ", "
            return false;
        }
        const bool isNegative = term < 0;
        const std::uint32_t magnitude =
            isNegative ? 0U - static_cast<std::uint32_t>(term) : static_cast<std::uint32_t>(term);
        const std::uint32_t leading = magnitude / 100000000U; // the digits before the last eight: 0 to 42
        const std::uint64_t lastEight = magnitude % 100000000U;
        // The last eight digits are split within one 64-bit word: into two lanes of four digits,
        // then four lanes of two, then eight lanes of one, the first digit in the lowest byte.
        // Each division by a constant is a multiplication and a shift, exact for the lanes' values:
        // x * 10486 >> 20 is x / 100 for x below 10^4, and x * 103 >> 10 is x / 10 for x below 100.
        // The masks keep each lane's quotient (below 100 takes 7 bits, below 10 takes 4) and drop
        // the bits that spill over from the lane below; the remainders go into the lanes above.
        const std::uint64_t halves = lastEight / 10000U | (lastEight % 10000U) << 32U;
        std::uint64_t quarters = (halves * 10486U) >> 20U & 0x0000007F0000007FU;
        quarters |= (halves - quarters * 100U) << 16U;
        std::uint64_t digits = (quarters * 103U) >> 10U & 0x000F000F000F000FU;
        digits |= (quarters - digits * 10U) << 8U;
        // The leading zeros are the lowest zero bytes; 0x30 in every byte makes digits characters.
        const int droppedZeros = leading > 0 ? 0 : lastEight == 0 ? 7 : std::countr_zero(digits) / 8;
        const std::uint64_t text = (digits | 0x3030303030303030U) >> (8 * droppedZeros);

        // Each byte is stored, and kept only when it belongs to the term.
        terms[used] = '-';
        used += isNegative ? 1 : 0;
        terms[used] = static_cast<char>('0' + leading / 10);
        used += leading >= 10 ? 1 : 0;
        terms[used] = static_cast<char>('0' + leading % 10);
        used += leading >= 1 ? 1 : 0;
        for (std::size_t k = 0; k < sizeof text; ++k) { // byte by byte, whatever the machine's byte order
            terms[used + k] = static_cast<char>(text >> (8 * k) & 0xFFU);
        }
        used += sizeof text - static_cast<std::size_t>(droppedZeros);
        terms[used++] = ',';
        terms[used++] = ' ';
        return true;
    };
    //// end of digits of a term ////

    std::cout << "Enter a number: " << std::flush;
    if (!std::cout) {
        return fault("write", errno);
    }
    if (!readWhole(number)) {
        return fault("read", errno);
    }
    if (number <= 2) {
        return 0; // a failed read leaves the 0, which gets no terms either
    }

    previousNumber = 1;
    currentNumber = 2;
    std::cout << currentNumber << ", ";
    sum = wrappingAdd(currentNumber, previousNumber);
    while (number > 0) {
        if (!writeTerm(sum)) {
            return fault("write", errno);
        }
        previousNumber = currentNumber;
        currentNumber = sum;
        sum = wrappingAdd(currentNumber, previousNumber);
        --number;
    }

    if (!handOverTerms()) {
        return fault("write", errno);
    }
    if (!std::cout.flush()) {
        return fault("write", errno);
    }
    return 0;
}
