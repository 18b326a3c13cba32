#include <iostream>

int main()
{
    int number = 0;
    bool isPrime = true;
    int i = 2;

    std::cout << "Enter a number: ";
    // A failed read, out of range included, leaves the 0.
    if (int entry = 0; std::cin >> entry) {
        number = entry;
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

    std::cout << (isPrime ? "It's a prime number" : "No it's not a prime number") << std::endl;
    return 0;
}
