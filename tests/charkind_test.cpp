#include <csignal>

#include "ProgramCases.hpp"
#include "ProgramRunner.hpp"

namespace {

// Each answer below starts with the prompt that led to it, so the answers to several characters
// can simply be joined in input order.
const std::string prompt = "Enter a character: ";
const std::string letter = prompt + "It's a letter\n";
const std::string digit = prompt + "It's a number\n";
const std::string special = prompt + "It's a special character\n";

// One prompt more than there are answers is expected, for the read that finds the end of the
// input. Empty input therefore still gives a single prompt.
Case charkind(const std::string& name, const std::string& input, const std::string& answers)
{
    return {name, "charkind", input, answers + prompt};
}

std::string bytesFrom(int first, int last)
{
    std::string bytes;
    // The counter is an int because a one-byte counter could not get past 255, and the loop up to
    // that value would not end.
    for (int b = first; b <= last; ++b) {
        bytes += static_cast<char>(b);
    }
    return bytes;
}

// The answers the rules give to the bytes of `input`, each taken as a signed code.
// On Windows byte 0x1A ends the input.
std::string answersTo(const std::string& input)
{
    std::string answers;
    for (const char byte : input) {
        if (byte == '\x1a' && windowsPrograms()) {
            break;
        }
        // As signed codes, bytes from 128 up are negative and lie below all the ranges tested
        // here, so they come out as special whether or not the platform's char is signed.
        const auto code = static_cast<signed char>(byte);
        // White space is skipped within a read, so it adds neither an answer nor a prompt.
        if (code == ' ' || (code >= '\t' && code <= '\r')) {
            continue;
        }
        if ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z')) {
            answers += letter;
        } else if (code >= '0' && code <= '9') {
            answers += digit;
        } else {
            answers += special;
        }
    }
    return answers;
}

// Every byte value six hundred times, in an order that keeps changing, so that
// the input runs over several blocks of the stream buffer.
std::string everyByteMixed()
{
    std::string bytes;
    for (std::size_t n = 0; n < std::size_t{256} * 600; ++n) {
        // 167 is odd, so each run of 256 steps meets every value once, and n / 256 shifts the next
        // run by one: the first starts 0, 167, 78, the second 1, 168, 79.
        bytes += static_cast<char>((n * 167 + n / 256) % 256);
    }
    return bytes;
}

// The row with the NUL byte gives its length, 4, since a string made from the literal alone would
// stop at the NUL and be empty. The row with all byte values uses answersTo because its answers
// depend on the platform.
const std::vector<Case> cases = {
    charkind("several characters on one line", "a1!\n", letter + digit + special),
    charkind("letters at the ends of both ranges", "AZaz\n", repeat(letter, 4)),
    charkind("digits at the ends of the range", "09\n", repeat(digit, 2)),
    charkind("just outside the letter and digit ranges", "@[`{/:\n", repeat(special, 6)),
    charkind("white space of every kind is skipped", " \t\r\n\v\fx \r\n", letter),
    charkind("empty input", "", ""),
    charkind("only white space", "\n\n   \n", ""),
    charkind("NUL and control bytes are special", std::string("\0\x01\x1f\x7f", 4), repeat(special, 4)),
    charkind("bytes above 127 are special", bytesFrom(128, 255), repeat(special, 128)),
    charkind("a character outside ASCII gets one answer per byte", "\xc3\xa9\n", repeat(special, 2)),
    charkind("last character without a line end", "q", letter),
    charkind("every byte value in one block", bytesFrom(0, 255), answersTo(bytesFrom(0, 255))),
};
PROGRAM_CASES(charkind, cases);

TEST(Charkind, LongInputCrossesManyInputAndOutputBlocks)
{
    // 80,000 bytes of input call for 2,200,000 bytes of answers, so the two sides reach their
    // block ends at different moments.
    expectBatch(charkind("a line", repeat("a1! ", 20000), repeat(letter + digit + special, 20000)));
    const std::string bytes = everyByteMixed();
    expectBatch(charkind("every byte value", bytes, answersTo(bytes)));
}

// The answers and prompts are gathered in a block of 262,144 bytes, handed over before each read
// from the system and whenever the next text would not fit. From a file, whose first read takes all
// of this input, the first prompt goes out at that read; a special character and 7,942 letters then
// take 262,130 bytes, answers and prompts, and the next letter's answer ends on the block's last
// byte. Every position in the block is a multiple of 11 or 3 more, so no answer or prompt can end
// one byte short of the end or one past it.
TEST(Charkind, GathersAnswersThatFillTheOutputBlockToItsLastByte)
{
    const std::string input = "!" + std::string(7943, 'a') + "1a!";
    expectBatch(charkind("answers", input, answersTo(input)), {.input = Source::File});
}

// The first prompt has been seen before "a1!" is sent, so the next text starts with the bare
// answer. The empty line brings no new prompt, hence the empty text before "Z"; the empty entry at
// the end closes the input.
const std::vector<Dialogue> dialogues = {
    {"several characters, an empty line, then the end of input",
     "charkind",
     {{prompt, "a1!\n"},
      {"It's a letter\n" + digit + special + prompt, "\n"},
      {"", "Z\n"},
      {"It's a letter\n" + prompt, ""}},
     ""},
};
PROGRAM_DIALOGUES(charkind, dialogues);

TEST(CharkindInterrupt, TheInterruptKeyEndsItAfterItsAnswersWereShown)
{
    if (windowsPrograms()) {
        GTEST_SKIP() << "Windows has no pseudo-terminal";
    }
    Session session("charkind", Channel::Console);
    ASSERT_TRUE(session.expect(prompt));
    ASSERT_TRUE(session.type("x7\n"));
    // Waiting for both answers and the next prompt before the key is pressed makes sure the
    // program is back at a read, with nothing left to write.
    ASSERT_TRUE(session.expect("It's a letter\n" + digit + prompt));
    ASSERT_TRUE(session.interrupt());
    const Outcome outcome = session.finish();
    EXPECT_FALSE(outcome.timedOut) << "still running after the interrupt";
    // The program has to be ended by the signal itself; one that caught it and exited with a
    // status would leave this field at 0.
    EXPECT_EQ(outcome.signal, SIGINT);
}

} // namespace
