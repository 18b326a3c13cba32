#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <system_error>

int main()
{
    int positiveCount = 0;
    int sum = 0;
    int input = 0;

    // Lost output or unreadable input is reported, and the program ends with status 1.
    const auto fault = [](const char* kind) {
        const std::string reason = std::generic_category().message(errno);
        std::cerr << "posavg: " << kind << " error: " << reason << '\n';
        return 1;
    };

    // Entries may come in bulk from a file or pipe. They are taken byte by byte from a block of
    // the input that has already arrived, and what was written is flushed exactly when the next
    // byte must be waited for, so that no entry costs a system call of its own.
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
    std::array<char, 65536> block{};
    std::size_t taken = 0;
    std::size_t held = 0;
    // The next byte, left in the input; EOF at its end, on a read error, or once output is lost.
    const auto peek = [&]() -> int {
        if (taken == held) {
            taken = 0;
            held = static_cast<std::size_t>(std::cin.readsome(block.data(), block.size()));
            if (held == 0 && std::cout.flush()) {
                if (const int waited = std::cin.get(); waited != EOF) {
                    block[0] = static_cast<char>(waited);
                    held = 1;
                }
            }
            if (held == 0) {
                return EOF;
            }
        }
        return static_cast<unsigned char>(block[taken]);
    };
    // A whole number: white space skipped, an optional sign, then decimal digits as far as they go.
    // No digit, or a value outside the 32-bit range, fails the read and leaves `target` as it was.
    const auto readWhole = [&](int& target) {
        int next = peek();
        while (next == ' ' || (next >= '\t' && next <= '\r')) {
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
        while (next >= '0' && next <= '9') {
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

    while (input != -99) {
        std::cout << "Enter a number: ";
        if (!std::cout || !readWhole(input)) {
            break; // ended or unreadable input ends the list as -99 does
        }
        if (input > 0) {
            positiveCount = static_cast<int>(static_cast<std::uint32_t>(positiveCount) + 1U);
            sum = static_cast<int>(static_cast<std::uint32_t>(sum) + static_cast<std::uint32_t>(input));
        }
    }

    if (std::cout && (std::cin.bad() || std::ferror(stdin) != 0)) {
        return fault("read");
    }
    if (positiveCount > 0) {
        std::cout << "Average of positive numbers: " << sum / positiveCount << '\n';
    } else {
        std::cout << "There are no positive numbers." << '\n';
    }
    if (!std::cout.flush()) {
        return fault("write");
    }
    return 0;
}
