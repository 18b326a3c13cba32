#include <cctype>
#include <cstdint>
#include <iostream>

int main()
{
    int positiveCount = 0;
    int sum = 0;
    int input = 0;

    // Entries may come in bulk from a file or pipe: flush the prompts only when the next read would wait.
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
    std::streambuf& received = *std::cin.rdbuf();

    while (input != -99) {
        std::cout << "Enter a number: ";
        while (received.in_avail() > 0 && std::isspace(received.sgetc()) != 0) {
            received.sbumpc();
        }
        if (received.in_avail() <= 0) {
            std::cout.flush();
        }
        int entry = 0;
        if (!(std::cin >> entry)) {
            break; // ended or unreadable input ends the list as -99 does
        }
        input = entry;
        if (input > 0) {
            positiveCount = static_cast<int>(static_cast<std::uint32_t>(positiveCount) + 1U);
            sum = static_cast<int>(static_cast<std::uint32_t>(sum) + static_cast<std::uint32_t>(input));
        }
    }

    if (positiveCount > 0) {
        std::cout << "Average of positive numbers: " << sum / positiveCount << std::endl;
    } else {
        std::cout << "There are no positive numbers." << std::endl;
    }
    return 0;
}
