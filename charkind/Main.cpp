#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <string_view>
#include <system_error>
#include <unistd.h>

int main()
{
    static signed char letter = ' '; // static, like the tables below: see passes apart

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
    static constexpr auto paddedReplies = [] {
        std::array<std::array<char, padded>, 4> replies{};
        for (std::size_t answer = letterAnswer; answer < replies.size(); ++answer) {
            std::copy(answerTexts[answer].begin(), answerTexts[answer].end(), replies[answer].begin());
            std::copy(prompt.begin(), prompt.end(), replies[answer].begin() + answerTexts[answer].size());
        }
        return replies;
    }();
    static constexpr auto replyLengths = [] {
        std::array<std::size_t, 4> lengths{};
        for (std::size_t answer = letterAnswer; answer < lengths.size(); ++answer) {
            lengths[answer] = answerTexts[answer].size() + prompt.size();
        }
        return lengths;
    }();

    // The answer to every byte, worked out once by the rules, each byte taken as a signed code.
    static std::array<Answer, 256> answers{};
    for (int code = -128; code <= 127; ++code) {
        Answer answer = specialAnswer;
        if (isWhiteSpace(code)) {
            answer = none;
        } else if ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z')) {
            answer = letterAnswer;
        } else if (code >= '0' && code <= '9') {
            answer = numberAnswer;
        }
        answers[static_cast<unsigned char>(code)] = answer;
    }

    //// system read: the same text in posavg, posproduct, bookavg, sixthpower and charkind ////
    // The input is taken straight from the system, a block at a time: a read hands over whatever has
    // arrived, up to a block, and waits only when nothing has. The block is in static storage, since
    // some platforms give a program a small stack.
    constexpr unsigned blockSize = 65536; // unsigned int: the count Windows' read takes
    static std::array<char, blockSize> block{};
    // The number of bytes read into the block: 0 at the end of the input, below 0 on an error (errno).
    const auto readBlock = [] {
        auto got = read(STDIN_FILENO, block.data(), blockSize);
        while (got < 0 && errno == EINTR) { // a signal that interrupted the wait is no error
            got = read(STDIN_FILENO, block.data(), blockSize);
        }
        return got;
    };
    //// end of system read ////

    // The replies are gathered and written in large blocks, and everything is flushed before each
    // read from the system, the only place where the program can wait.
    std::ios::sync_with_stdio(false);
    static std::array<char, 262144> replies{};
    std::size_t used = 0;

    //// passes apart: the same text in posavg, posproduct, bookavg and charkind ////
    // WebAssembly engines compile a function quickly first and, once it has run a while, again for
    // speed, but only for the calls made after that: a loop in main, which is called once, would run
    // its quick code to the end. There, the passes of the dialogue run in a function of their own,
    // called again for each stretch of the input; elsewhere the compiler puts the function inline.
#if defined(__wasm__)
#define PASSES_APART __attribute__((noinline))
#else
#define PASSES_APART
#endif
    //// end of passes apart ////

    // The passes for the bytes from `first` to `end` of the block, their replies put in from `length`
    // on; the replies' new length.
    const auto passes = [](std::size_t first, std::size_t end, std::size_t length) PASSES_APART {
        for (std::size_t i = first; i < end; ++i) {
            letter = static_cast<signed char>(block[i]);
            const Answer answer = answers[static_cast<unsigned char>(letter)];
            std::memcpy(replies.data() + length, paddedReplies[answer].data(), padded);
            length += replyLengths[answer];
        }
        return length;
    };

    std::cout << prompt; // the first pass
    if (!std::cout) {
        return fault("write", errno);
    }
    for (;;) {
        if (!std::cout.write(replies.data(), static_cast<std::streamsize>(used)).flush()) {
            return fault("write", errno);
        }
        used = 0;
        letter = ' '; // the pass that waits for more input has set `letter` to a blank, as every pass does
        const auto held = readBlock();
        if (held == 0) {
            break; // the input has ended: the prompt that was waiting is the last output
        }
        if (held < 0) {
            return fault("read", errno);
        }
        // Answer each byte, and prompt for the next: as many bytes at a time as the buffer has room for.
        for (std::size_t i = 0; i < static_cast<std::size_t>(held);) {
            if (replies.size() - used < padded) {
                if (!std::cout.write(replies.data(), static_cast<std::streamsize>(used))) {
                    return fault("write", errno);
                }
                used = 0;
            }
            const std::size_t end = std::min(static_cast<std::size_t>(held), i + (replies.size() - used) / padded);
            used = passes(i, end, used);
            i = end;
        }
    }

    if (!std::cout.flush()) {
        return fault("write", errno);
    }
    return 0;
}
