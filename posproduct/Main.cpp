#include <cctype>
#include <cstdint>
#include <iostream>

int main()
{
    int value = -1;
    int product = 1;

    // Entries may come in bulk from a file or pipe: flush the prompts only when the next read would wait.
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
    std::streambuf& received = *std::cin.rdbuf();

    while (value != 0) {
        std::cout << "Enter a value: ";
        while (received.in_avail() > 0 && std::isspace(received.sgetc()) != 0) {
            received.sbumpc();
        }
        if (received.in_avail() <= 0) {
            std::cout.flush();
        }
        int entry = 0;
        if (!(std::cin >> entry)) {
            break; // ended or unreadable input ends the list as 0 does
        }
        value = entry;
        if (value > 0) {
            product = static_cast<int>(static_cast<std::uint32_t>(product) * static_cast<std::uint32_t>(value));
        }
    }

    std::cout << "Total product: " << product << std::endl;
    return 0;
}
