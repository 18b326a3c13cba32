#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string_view>

int main()
{
    signed char letter = ' ';

    // Answers are gathered in a buffer of our own and written in large blocks, and always
    // before a read that would wait, so that everything answered so far is on the screen.
    std::ios::sync_with_stdio(false);
    std::streambuf& received = *std::cin.rdbuf();
    std::array<char, 65536> answers{};
    std::size_t used = 0;
    const auto add = [&](std::string_view text) {
        std::memcpy(answers.data() + used, text.data(), text.size());
        used += text.size();
    };
    const auto show = [&] {
        std::cout.write(answers.data(), static_cast<std::streamsize>(used)).flush();
        used = 0;
    };
    constexpr std::size_t longestAnswer = sizeof "Enter a character: It's a special character\n";

    for (;;) {
        add("Enter a character: ");
        int character = EOF;
        do {
            if (received.in_avail() <= 0) {
                show();
            }
            character = received.sbumpc();
        } while (character == ' ' || (character >= '\t' && character <= '\r'));
        if (character == EOF) {
            return 0; // the input has ended: the prompt that was waiting is the last output
        }

        letter = static_cast<signed char>(character);
        if ((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z')) {
            add("It's a letter\n");
        } else if (letter >= '0' && letter <= '9') {
            add("It's a number\n");
        } else {
            add("It's a special character\n");
        }
        if (answers.size() - used < longestAnswer) {
            show();
        }
    }
}
