#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <system_error>

int main()
{
    int value = -1;
    int product = 1;

    //// fault report: the same text in every program ////
    // Lost output or unreadable input is reported with the error number taken where the failure
    // was seen, and the program ends with status 1.
    const auto fault = [](const char* kind, int error) {
        std::cerr << "posproduct: " << kind << " error: " << std::generic_category().message(error) << '\n';
        return 1;
    };
    //// end of fault report ////

    //// block reader: the same text in posavg, posproduct, bookavg and sixthpower ////
    // Entries may come in bulk from a file or pipe. They are taken byte by byte from a block of the
    // input that has already arrived, and what was written is flushed exactly when the next byte
    // must be waited for: with the GNU library no entry costs a system call of its own (LLVM's
    // libc++ shows no block, so there every byte waited for costs a flush).
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
    std::array<char, 65536> block{};
    std::size_t taken = 0;
    std::size_t held = 0;
    int writeError = 0; // the error number of a failed flush, 0 while output is fine
    int readError = 0;  // the error number of a failed read, 0 while input is fine
    // The next byte, left in the input; EOF at its end, on a read error, or once output is lost.
    const auto peek = [&]() -> int {
        if (taken == held) {
            taken = 0;
            held = static_cast<std::size_t>(std::cin.readsome(block.data(), block.size()));
            if (held == 0 && writeError == 0 && readError == 0) {
                if (!std::cout.flush()) {
                    writeError = errno;
                } else if (const int waited = std::cin.get(); waited != EOF) {
                    block[0] = static_cast<char>(waited);
                    held = 1;
                } else if (std::cin.bad() || std::ferror(stdin) != 0) {
                    readError = errno;
                }
            }
            if (held == 0) {
                return EOF;
            }
        }
        return static_cast<unsigned char>(block[taken]);
    };
    const auto isWhiteSpace = [](int byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); };
    const auto isDigit = [](int byte) { return byte >= '0' && byte <= '9'; };
    //// end of block reader ////

    //// whole-number reader: the same text in posavg and posproduct ////
    // A whole number: white space skipped, an optional sign, then decimal digits as far as they go.
    // No digit, or a value outside the 32-bit range, fails the read and leaves `target` as it was.
    const auto readWhole = [&](int& target) {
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
        const std::uint64_t limit = isNegative ? 2147483648U : 2147483647U;
        std::uint64_t magnitude = 0; // pinned just above the limit, however many digits follow
        bool hasDigits = false;
        while (isDigit(next)) {
            hasDigits = true;
            magnitude = std::min(magnitude * 10U + static_cast<std::uint64_t>(next - '0'), limit + 1U);
            ++taken;
            next = peek();
        }
        if (!hasDigits || magnitude > limit) {
            return false;
        }
        const auto bits = static_cast<std::uint32_t>(magnitude);
        target = static_cast<int>(isNegative ? 0U - bits : bits);
        return true;
    };
    //// end of whole-number reader ////

    while (value != 0) {
        std::cout << "Enter a value: ";
        if (!std::cout) {
            return fault("write", errno);
        }
        if (!readWhole(value)) {
            break; // ended or unreadable input ends the list as 0 does
        }
        if (value > 0) {
            product = static_cast<int>(static_cast<std::uint32_t>(product) * static_cast<std::uint32_t>(value));
        }
    }

    if (writeError != 0) {
        return fault("write", writeError);
    }
    if (readError != 0) {
        return fault("read", readError);
    }
    std::cout << "Total product: " << product << '\n';
    if (!std::cout.flush()) {
        return fault("write", errno);
    }
    return 0;
}
