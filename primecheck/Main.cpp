#include <cerrno>
#include <cstdio>
#include <iostream>
#include <system_error>

int main()
{
    int number = 0;
    bool isPrime = true;
    int i = 2;

    //// fault report: the same text in every program ////
    // Lost output or unreadable input is reported with the error number taken where the failure
    // was seen, and the program ends with status 1.
    const auto fault = [](const char* kind, int error) {
        std::cerr << "primecheck: " << kind << " error: " << std::generic_category().message(error) << '\n';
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

    std::cout << "Enter a number: " << std::flush;
    if (!std::cout) {
        return fault("write", errno);
    }
    if (!readWhole(number)) {
        return fault("read", errno);
    }
    if (number <= 1) {
        return 0; // a failed read leaves the 0, which gets no answer either
    }

    // A composite number has a divisor no greater than its square root, so the search stops there.
    // The bound is written i <= number / i, not i * i <= number, whose product would overflow for
    // numbers near the top of the range.
    for (i = 2; i <= number / i; ++i) {
        if (number % i == 0) {
            isPrime = false;
            break;
        }
    }

    std::cout << (isPrime ? "It's a prime number" : "No it's not a prime number") << '\n';
    if (!std::cout.flush()) {
        return fault("write", errno);
    }
    return 0;
}
