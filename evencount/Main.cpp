#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>
#include <system_error>

int main()
{
    int evenCount = 0;
    int i = 0;
    int number = 0;

    // Lost output or unreadable input is reported, and the program ends with status 1.
    const auto fault = [](const char* kind) {
        const std::string reason = std::generic_category().message(errno);
        std::cerr << "evencount: " << kind << " error: " << reason << '\n';
        return 1;
    };

    for (i = 0; i < 50; ++i) {
        number = 0;
        if (!(std::cout << "Enter a number: " << std::flush)) {
            return fault("write");
        }
        // A failed read, out of range included, leaves the 0: it counts as an entry of 0, which is even.
        if (int entry = 0; std::cin >> entry) {
            number = entry;
        } else if (std::cin.bad() || std::ferror(stdin) != 0) {
            return fault("read");
        }
        if (number % 2 == 0) {
            ++evenCount;
        }
    }

    std::cout << "Even count: " << evenCount << '\n';
    if (!std::cout.flush()) {
        return fault("write");
    }
    return 0;
}
