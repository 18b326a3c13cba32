#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>
#include <system_error>

int main()
{
    int number = 0;
    int greatestDivisor = 1;
    int i = 2;

    // Lost output or unreadable input is reported, and the program ends with status 1.
    const auto fault = [](const char* kind) {
        const std::string reason = std::generic_category().message(errno);
        std::cerr << "topdivisor: " << kind << " error: " << reason << '\n';
        return 1;
    };

    if (!(std::cout << "Enter a number: " << std::flush)) {
        return fault("write");
    }
    // A failed read, out of range included, leaves the 0.
    if (int entry = 0; std::cin >> entry) {
        number = entry;
    } else if (std::cin.bad() || std::ferror(stdin) != 0) {
        return fault("read");
    }
    if (number <= 0) {
        return 0;
    }

    // The greatest divisor below the number is the number divided by its smallest divisor above 1,
    // and that one, when there is one, is no greater than the square root.
    for (i = 2; i <= number / i; ++i) {
        if (number % i == 0) {
            greatestDivisor = number / i;
            break;
        }
    }

    std::cout << "Greatest divisor: " << greatestDivisor << '\n';
    if (!std::cout.flush()) {
        return fault("write");
    }
    return 0;
}
