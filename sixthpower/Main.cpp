#include <iostream>

int main()
{
    float number = 0;
    int i = 1;
    float power = 1;

    std::cout << "Enter a number: ";
    // Read at double precision and then rounded: an entry beyond single precision becomes an infinity.
    if (double entry = 0; std::cin >> entry) {
        number = static_cast<float>(entry);
    }

    for (i = 1; i <= 6; ++i) {
        power *= number;
    }

    std::cout << "To the 6th power: " << power;
    return 0;
}
