#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <system_error>

int main()
{
    int positiveSum = 0;
    int negativeSum = 0;
    int i = 0;
    int input = 0;

    // Lost output or unreadable input is reported, and the program ends with status 1.
    const auto fault = [](const char* kind) {
        const std::string reason = std::generic_category().message(errno);
        std::cerr << "signavg: " << kind << " error: " << reason << '\n';
        return 1;
    };

    for (i = 0; i < 20; ++i) {
        input = 0;
        if (!(std::cout << "Enter a number: " << std::flush)) {
            return fault("write");
        }
        // A failed read, out of range included, leaves the 0: it counts as an entry of 0.
        if (int entry = 0; std::cin >> entry) {
            input = entry;
        } else if (std::cin.bad() || std::ferror(stdin) != 0) {
            return fault("read");
        }
        if (input >= 0) {
            positiveSum = static_cast<int>(static_cast<std::uint32_t>(positiveSum) + static_cast<std::uint32_t>(input));
        }
        if (input < 0) {
            negativeSum = static_cast<int>(static_cast<std::uint32_t>(negativeSum) + static_cast<std::uint32_t>(input));
        }
    }

    std::cout << "Positive Average: " << positiveSum / 20 << '\n';
    std::cout << "Negative Average: " << negativeSum / 20 << '\n';
    if (!std::cout.flush()) {
        return fault("write");
    }
    return 0;
}
