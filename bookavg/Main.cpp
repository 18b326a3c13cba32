#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

int main()
{
    float totalPrice = 0;
    float price = 0;
    int numberOfBooks = 0;

    //// fault report: the same text in every program ////
    // Lost output or unreadable input is reported with the error number taken where the failure
    // was seen, and the program ends with status 1.
    const auto fault = [](const char* kind, int error) {
        std::cerr << "bookavg: " << kind << " error: " << std::generic_category().message(error) << '\n';
        return 1;
    };
    //// end of fault report ////

    //// system read: the same text in posavg, posproduct, bookavg, sixthpower and charkind ////
    // The input is taken straight from the system, a block at a time: a read hands over whatever has
    // arrived, up to a block, and waits only when nothing has. The block is in static storage, since
    // some platforms give a program a small stack.
    constexpr unsigned blockSize = 65536; // unsigned int: the count Windows' read takes
    static std::array<char, blockSize> block{};
    // The number of bytes read into the block: 0 at the end of the input, below 0 on an error (errno).
    const auto readBlock = [] {
        auto got = read(STDIN_FILENO, block.data(), blockSize);
        while (got < 0 && errno == EINTR) { // a signal that interrupted the wait is no error
            got = read(STDIN_FILENO, block.data(), blockSize);
        }
        return got;
    };
    //// end of system read ////

    //// block reader: the same text in posavg, posproduct, bookavg, sixthpower and charkind ////
    // Entries are taken byte by byte from the block, and what the program writes is gathered in a
    // block of its own. Before each read from the system, the only place where the program can wait,
    // the gathered output is handed to std::cout and everything is flushed: the prompts are out
    // whenever the program waits, and input that has already arrived, from a file or a pipe, costs
    // neither a system call an entry nor a call through the streams a prompt, which with some C++
    // libraries costs more than reading the entry.
    std::ios::sync_with_stdio(false);
    static std::array<char, 262144> output{}; // charkind writes some forty bytes for each it reads
    // The reader's state: static on WebAssembly, where the passes of the dialogue run apart from main
    // (see passes apart) and reach it directly, not through a pointer; elsewhere locals, which the
    // compiler keeps in registers from one pass to the next.
#if defined(__wasm__)
#define READER_STATE static
#else
#define READER_STATE
#endif
    READER_STATE std::size_t outputHeld = 0;
    READER_STATE std::size_t taken = 0;
    READER_STATE std::size_t held = 0;
    READER_STATE bool inputEnded = false; // once the end of the input is read, no later read waits for more
    READER_STATE int writeError = 0;      // the error number of a failed write, 0 while output is fine
    READER_STATE int readError = 0;       // the error number of a failed read, 0 while input is fine
    // Hands the gathered output to std::cout; false once output is lost.
    const auto handOver = [&] {
        std::cout.write(output.data(), static_cast<std::streamsize>(outputHeld));
        outputHeld = 0;
        return static_cast<bool>(std::cout);
    };
    // Writes `text`. Once output is lost, the error is kept, no read waits for more input, and the
    // program reports it when it ends (allWell, below).
    const auto write = [&](std::string_view text) {
        if (output.size() - outputHeld < text.size() && !handOver() && writeError == 0) {
            writeError = errno;
        }
        outputHeld += text.copy(output.data() + outputHeld, text.size());
    };
    // Reads the next block, once everything is out; false at the end of the input, on a read error,
    // or once output is lost.
    const auto refill = [&] {
        taken = 0;
        held = 0;
        if (!inputEnded && writeError == 0 && readError == 0) {
            if (!handOver() || !std::cout.flush()) {
                writeError = errno;
            } else if (const auto got = readBlock(); got > 0) {
                held = static_cast<std::size_t>(got);
            } else if (got == 0) {
                inputEnded = true;
            } else {
                readError = errno;
            }
        }
        return held > 0;
    };
    // The next byte, left in the input; EOF when there is none. Kept small, so that the compiler
    // puts it inline where each byte is read.
    const auto peek = [&]() -> int {
        if (taken == held) [[unlikely]] {
            if (!refill()) {
                return EOF;
            }
        }
        return static_cast<unsigned char>(block[taken]);
    };
    const auto isWhiteSpace = [](int byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); };
    // Hands over what is still gathered; false, once the fault is reported, when output was lost or
    // input could not be read.
    const auto allWell = [&] {
        if (writeError == 0 && !handOver()) {
            writeError = errno;
        }
        if (writeError != 0) {
            fault("write", writeError);
        } else if (readError != 0) {
            fault("read", readError);
        }
        return writeError == 0 && readError == 0;
    };
    //// end of block reader ////

    //// float reader: the same text in bookavg and sixthpower ////
    // A number: white space skipped, an optional sign, digits with an optional point (at least one
    // digit), an optional exponent; the longest such prefix is taken. It is converted at double
    // precision, correctly rounded, then rounded to single. A value beyond double precision fails
    // the read, and so does every read once the input is stuck (below).
    const auto isDigit = [](int byte) { return byte >= '0' && byte <= '9'; };

    // A correctly rounded double needs at most 767 significant digits to be told apart from its
    // neighbours; any digits after the kept ones only matter as being zero or not.
    constexpr std::size_t keptDigits = 800;
    constexpr std::int64_t exponentLimit = 1000000000; // far beyond any double, and no overflow when added
    std::array<char, keptDigits> digits{};             // the significant digits kept, from the first nonzero one
    // An exponent mark and sign without digits belong to no number: the longest prefix leaves them
    // in the input, where no number can start. The bytes cannot be put back, so the input is marked
    // as stuck there instead, and every later read fails at once.
    bool inputStuck = false;
    // 0.<the digits kept> times ten to `exponent`, by the C library's correctly rounded strtod. Out of
    // line: WebAssembly engines compile the common path of a read much better without this one.
    const auto converted = [&](std::size_t kept, std::int64_t exponent, bool dropsNonZero) __attribute__((noinline))
    {
        std::string numeral = "0.";
        numeral.append(digits.data(), kept);
        if (dropsNonZero) {
            numeral += '1'; // stands for the dropped digits: above the kept ones, below the next step
        }
        numeral += 'e';
        numeral += std::to_string(std::clamp<std::int64_t>(exponent, -99999, 99999));
        return std::strtod(numeral.c_str(), nullptr);
    };
    const auto readSingle = [&](float& target) {
        if (inputStuck) {
            return false;
        }
        int next = peek();
        while (isWhiteSpace(next)) {
            ++taken;
            next = peek();
        }
        const bool isNegative = next == '-';
        if (next == '-' || next == '+') {
            ++taken;
            next = peek();
        }
        std::size_t kept = 0;
        std::int64_t exponent = 0;     // the value is 0.<digits kept> times ten to this power, a step a byte
        std::uint64_t significand = 0; // the digits kept, as a whole number; used only while there are few
        bool hasDigits = false;
        bool dropsNonZero = false;
        const auto addDigit = [&](bool beforePoint) {
            hasDigits = true;
            if (kept == 0 && next == '0') {
                exponent -= beforePoint ? 0 : 1; // a leading zero only moves the point
            } else {
                exponent += beforePoint ? 1 : 0;
                if (kept < keptDigits) {
                    digits[kept++] = static_cast<char>(next);
                    significand = significand * 10U + static_cast<std::uint64_t>(next - '0');
                } else {
                    dropsNonZero = dropsNonZero || next != '0';
                }
            }
            ++taken;
            next = peek();
        };
        while (isDigit(next)) {
            addDigit(true);
        }
        if (next == '.') {
            ++taken;
            next = peek();
            while (isDigit(next)) {
                addDigit(false);
            }
        }
        if (!hasDigits) {
            return false;
        }
        if (next == 'e' || next == 'E') {
            ++taken;
            next = peek();
            const bool isNegativeExponent = next == '-';
            if (next == '-' || next == '+') {
                ++taken;
                next = peek();
            }
            inputStuck = !isDigit(next);
            std::int64_t written = 0;
            while (isDigit(next)) {
                written = std::min(written * 10 + (next - '0'), exponentLimit);
                ++taken;
                next = peek();
            }
            exponent += isNegativeExponent ? -written : written;
        }
        // Up to 15 digits and a power of ten up to 22 are exact doubles, so one multiplication or
        // division rounds correctly; the rest is left to the C library's correctly rounded strtod.
        constexpr std::array<double, 23> powersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const std::int64_t scale = exponent - static_cast<std::int64_t>(kept);
        double value = 0;
        if (kept <= 15 && scale >= -22 && scale <= 22) {
            const auto whole = static_cast<double>(significand);
            value = scale < 0 ? whole / powersOfTen[static_cast<std::size_t>(-scale)]
                              : whole * powersOfTen[static_cast<std::size_t>(scale)];
        } else {
            value = converted(kept, exponent, dropsNonZero);
        }
        value = isNegative ? -value : value; // rounding to nearest is the same for either sign
        if (std::isinf(value)) {
            return false;
        }
        target = static_cast<float>(value);
        return true;
    };
    //// end of float reader ////

    //// wrapping add: the same text in exprcalc, posavg, bookavg, signavg and fibline ////
    // The sum of two whole numbers, wrapped to 32 bits: added as unsigned numbers, whose overflow is
    // defined, and taken back as the signed number with the same bits.
    const auto wrappingAdd = [](int augend, int addend) {
        return static_cast<int>(static_cast<std::uint32_t>(augend) + static_cast<std::uint32_t>(addend));
    };
    //// end of wrapping add ////

    //// passes apart: the same text in posavg, posproduct, bookavg and charkind ////
    // WebAssembly engines compile a function quickly first and, once it has run a while, again for
    // speed, but only for the calls made after that: a loop in main, which is called once, would run
    // its quick code to the end. There, each pass of the dialogue is a call of its own; elsewhere the
    // compiler puts the pass inline.
#if defined(__wasm__)
#define PASSES_APART __attribute__((noinline))
#else
#define PASSES_APART
#endif
    //// end of passes apart ////

    // A pass of the dialogue: a prompt, a read of a price and a sum; false once the end value -99 is
    // entered, or once the input has ended or holds something that is not a number, which ends the
    // list as -99 does.
    const auto pass = [&]() PASSES_APART {
        price = 0;
        write("Enter book price: ");
        if (!readSingle(price)) {
            return false;
        }
        if (price == -99) {
            return false;
        }
        totalPrice += price;
        numberOfBooks = wrappingAdd(numberOfBooks, 1); // counted without bound, so it wraps too
        return true;
    };
    while (pass()) {
    }

    if (!allWell()) {
        return 1;
    }
    if (numberOfBooks > 0) {
        std::cout << "Price average: " << totalPrice / static_cast<float>(numberOfBooks) << '\n';
    }
    if (!std::cout.flush()) {
        return fault("write", errno);
    }
    return 0;
}
