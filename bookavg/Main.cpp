#include <cctype>
#include <cstdint>
#include <iostream>

int main()
{
    float totalPrice = 0;
    float price = 0;
    int numberOfBooks = 0;

    // Entries may come in bulk from a file or pipe: flush the prompts only when the next read would wait.
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
    std::streambuf& received = *std::cin.rdbuf();

    for (;;) {
        std::cout << "Enter book price: ";
        while (received.in_avail() > 0 && std::isspace(received.sgetc()) != 0) {
            received.sbumpc();
        }
        if (received.in_avail() <= 0) {
            std::cout.flush();
        }
        // Read at double precision and then rounded: a price beyond single precision becomes an infinity.
        double entry = 0;
        if (!(std::cin >> entry)) {
            break; // ended or unreadable input ends the list as -99 does
        }
        price = static_cast<float>(entry);
        if (price == -99) {
            break;
        }
        totalPrice += price;
        numberOfBooks = static_cast<int>(static_cast<std::uint32_t>(numberOfBooks) + 1U);
    }

    if (numberOfBooks > 0) {
        std::cout << "Price average: " << totalPrice / static_cast<float>(numberOfBooks) << std::endl;
    }
    return 0;
}
