#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

int main()
{
    signed char letter = ' ';

    // Lost output or unreadable input is reported, and the program ends with status 1.
    const auto fault = [](const char* kind) {
        const std::string reason = std::generic_category().message(errno);
        std::cerr << "charkind: " << kind << " error: " << reason << '\n';
        return 1;
    };

    // What each byte of input is answered with: nothing for white space, which is skipped,
    // otherwise its answer and the next prompt. Each reply is padded to one fixed size, so that
    // it is copied without a branch on its kind or its length.
    constexpr std::string_view prompt = "Enter a character: ";
    enum Kind : std::uint8_t { whiteSpace, isLetter, isNumber, isSpecial };
    static constexpr std::array<std::string_view, 4> texts = {
        "", "It's a letter\nEnter a character: ", "It's a number\nEnter a character: ",
        "It's a special character\nEnter a character: "};
    constexpr std::size_t padded = 48;
    constexpr auto replies = [] {
        std::array<std::array<char, padded>, 4> table{};
        for (std::size_t kind = 0; kind < texts.size(); ++kind) {
            std::copy(texts.at(kind).begin(), texts.at(kind).end(), table.at(kind).begin());
        }
        return table;
    }();

    // The kind of every byte, worked out once by the rules, each byte taken as a signed code.
    std::array<Kind, 256> kinds{};
    for (int code = -128; code <= 127; ++code) {
        letter = static_cast<signed char>(code);
        Kind kind = isSpecial;
        if (letter == ' ' || (letter >= '\t' && letter <= '\r')) {
            kind = whiteSpace;
        } else if ((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z')) {
            kind = isLetter;
        } else if (letter >= '0' && letter <= '9') {
            kind = isNumber;
        }
        kinds.at(static_cast<unsigned char>(letter)) = kind;
    }

    // The input that has already arrived is answered in blocks, and the answers are gathered and
    // written in large blocks; everything is flushed exactly when the next byte must be waited for.
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
    std::array<char, 65536> block{};
    std::array<char, 262144> answers{};
    std::cout << prompt;
    std::size_t used = 0;

    for (;;) {
        auto held = static_cast<std::size_t>(std::cin.readsome(block.data(), block.size()));
        if (held == 0) {
            if (!std::cout.write(answers.data(), static_cast<std::streamsize>(used)).flush()) {
                return fault("write");
            }
            used = 0;
            const int waited = std::cin.get();
            if (waited == EOF) {
                break; // the input has ended: the prompt that was waiting is the last output
            }
            block[0] = static_cast<char>(waited);
            held = 1;
        }
        for (std::size_t i = 0; i < held; ++i) {
            if (answers.size() - used < padded) {
                if (!std::cout.write(answers.data(), static_cast<std::streamsize>(used))) {
                    return fault("write");
                }
                used = 0;
            }
            const Kind kind = kinds[static_cast<unsigned char>(block[i])];
            std::memcpy(answers.data() + used, replies[kind].data(), padded);
            used += texts[kind].size();
        }
    }

    if (std::cin.bad() || std::ferror(stdin) != 0) {
        return fault("read");
    }
    if (!std::cout.flush()) {
        return fault("write");
    }
    return 0;
}
