#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string_view>
#include <system_error>

int main()
{
    signed char letter = ' ';

    //// fault report: the same text in every program ////
    // Lost output or unreadable input is reported with the error number taken where the failure
    // was seen, and the program ends with status 1.
    const auto fault = [](const char* kind, int error) {
        std::cerr << "charkind: " << kind << " error: " << std::generic_category().message(error) << '\n';
        return 1;
    };
    //// end of fault report ////

    const auto isWhiteSpace = [](int byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); };

    // Each pass of the dialogue sets `letter` to a blank, writes the prompt, reads into `letter` the
    // next character that is not white space, and answers it. The passes are run here over a whole
    // block of the input that has already arrived: a byte's reply is its answer followed by the next
    // pass's prompt, and white space, which the read skips, has an empty reply. Replies are padded to
    // one size and looked up by the byte, so that none costs a branch on its kind.
    static constexpr std::string_view prompt = "Enter a character: ";
    enum Answer : std::uint8_t { none, letterAnswer, numberAnswer, specialAnswer };
    static constexpr std::array<std::string_view, 4> answerTexts = {"", "It's a letter\n", "It's a number\n",
                                                                    "It's a special character\n"};
    // For each answer, its text and the next prompt, padded with zeros to one size; none for white space.
    constexpr std::size_t padded = 48;
    constexpr auto paddedReplies = [] {
        std::array<std::array<char, padded>, 4> replies{};
        for (std::size_t answer = letterAnswer; answer < replies.size(); ++answer) {
            std::copy(answerTexts[answer].begin(), answerTexts[answer].end(), replies[answer].begin());
            std::copy(prompt.begin(), prompt.end(), replies[answer].begin() + answerTexts[answer].size());
        }
        return replies;
    }();
    constexpr auto replyLengths = [] {
        std::array<std::size_t, 4> lengths{};
        for (std::size_t answer = letterAnswer; answer < lengths.size(); ++answer) {
            lengths[answer] = answerTexts[answer].size() + prompt.size();
        }
        return lengths;
    }();

    // The answer to every byte, worked out once by the rules, each byte taken as a signed code.
    std::array<Answer, 256> answers{};
    for (int code = -128; code <= 127; ++code) {
        letter = static_cast<signed char>(code);
        Answer answer = specialAnswer;
        if (isWhiteSpace(letter)) {
            answer = none;
        } else if ((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z')) {
            answer = letterAnswer;
        } else if (letter >= '0' && letter <= '9') {
            answer = numberAnswer;
        }
        answers[static_cast<unsigned char>(letter)] = answer;
    }

    // The input that has already arrived is taken in blocks, and the replies are gathered and written
    // in large blocks; everything is flushed exactly when the next byte must be waited for.
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
    std::array<char, 65536> block{};
    std::array<char, 262144> replies{};
    std::size_t used = 0;

    std::cout << prompt; // the first pass
    if (!std::cout) {
        return fault("write", errno);
    }
    for (;;) {
        // Read: the input that has already arrived, or else, once everything is out, one more byte.
        auto held = static_cast<std::size_t>(std::cin.readsome(block.data(), block.size()));
        if (held == 0) {
            if (!std::cout.write(replies.data(), static_cast<std::streamsize>(used)).flush()) {
                return fault("write", errno);
            }
            used = 0;
            const int waited = std::cin.get();
            if (waited == EOF) {
                break; // the input has ended: the prompt that was waiting is the last output
            }
            block[0] = static_cast<char>(waited);
            held = 1;
        }
        // Answer each byte, and prompt for the next.
        for (std::size_t i = 0; i < held; ++i) {
            if (replies.size() - used < padded) {
                if (!std::cout.write(replies.data(), static_cast<std::streamsize>(used))) {
                    return fault("write", errno);
                }
                used = 0;
            }
            letter = static_cast<signed char>(block[i]);
            const Answer answer = answers[static_cast<unsigned char>(letter)];
            std::memcpy(replies.data() + used, paddedReplies[answer].data(), padded);
            used += replyLengths[answer];
        }
    }

    if (std::cin.bad() || std::ferror(stdin) != 0) {
        return fault("read", errno);
    }
    if (!std::cout.flush()) {
        return fault("write", errno);
    }
    return 0;
}
