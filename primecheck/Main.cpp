#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>
#include <system_error>

int main()
{
    int number = 0;
    bool isPrime = true;
    int i = 2;

    // Lost output or unreadable input is reported, and the program ends with status 1.
    const auto fault = [](const char* kind) {
        const std::string reason = std::generic_category().message(errno);
        std::cerr << "primecheck: " << kind << " error: " << reason << '\n';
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
    if (number <= 1) {
        return 0;
    }

    // A composite number has a divisor no greater than its square root, so the search stops there.
    for (i = 2; i <= number / i; ++i) {
        if (number % i == 0) {
            isPrime = false;
            break;
        }
    }

    std::cout << (isPrime ? "It's a prime number" : "No it's not a prime number") << '\n';
    if (!std::cout.flush()) {
        return fault("write");
    }
    return 0;
}
