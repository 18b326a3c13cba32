/*
 * Runs the case tables against real child processes and compares what they write byte for byte. A
 * batch case is one call of runBatch; a dialogue drives a Session, waiting for each text before it
 * sends the entry that answers it, over a pipe and on a pseudo-terminal.
 */
#include "ProgramCases.hpp"

#include "ProgramRunner.hpp"

#include <algorithm>

std::string excerpt(const std::string& text, std::size_t from, std::size_t length)
{
    // Clamped because substr throws when it starts past the end. For 300 bytes with from 60 and
    // length 200, bytes 60 to 259 are shown with "..." on both sides.
    from = std::min(from, text.size());
    const std::string shown = testing::PrintToString(text.substr(from, length));
    return (from > 0 ? "..." : "") + shown + (from + length < text.size() ? "..." : "");
}

testing::AssertionResult sameBytes(const char* actualExpression, const char* expectedExpression,
                                   const std::string& actual, const std::string& expected)
{
    if (actual == expected) {
        return testing::AssertionSuccess();
    }
    // When one text is a prefix of the other, mismatch stops at the shorter one's end. The
    // excerpts start 40 bytes earlier: a difference at 100 shows from 60, one at 12 from 0, where
    // the unsigned subtraction would wrap.
    const auto differ = std::ranges::mismatch(actual, expected);
    const auto at = static_cast<std::size_t>(differ.in1 - actual.begin());
    const std::size_t from = at < 40 ? 0 : at - 40;
    return testing::AssertionFailure() << actualExpression << " and " << expectedExpression << " first differ at byte "
                                       << at << "; they have " << actual.size() << " and " << expected.size()
                                       << " bytes. From byte " << from << ":\n  " << actualExpression << ": "
                                       << excerpt(actual, from) << "\n  " << expectedExpression << ": "
                                       << excerpt(expected, from);
}

void expectBatch(const Case& c, Streams streams)
{
    SCOPED_TRACE(c.program + ": " + c.name);
    const Outcome outcome = runBatch(c.program, c.input, defaultTimeout, std::size_t{64} << 20U, streams);
    EXPECT_FALSE(outcome.timedOut) << "did not end in time";
    EXPECT_PRED_FORMAT2(sameBytes, outcome.output, c.output);
    EXPECT_PRED_FORMAT2(sameBytes, outcome.errors, "");
    EXPECT_EQ(outcome.exitCode, 0) << "ended by signal " << outcome.signal;
}

TEST_P(BatchTest, WritesExactlyTheExpectedBytes)
{
    expectBatch(GetParam());
}

namespace {

void runDialogue(const Dialogue& dialogue, Channel channel)
{
    if (channel == Channel::Console && windowsPrograms()) {
        GTEST_SKIP() << "Windows has no pseudo-terminal";
    }
    Session session(dialogue.program, channel);
    for (const Exchange& exchange : dialogue.exchanges) {
        // A failed ASSERT leaves this function at once, and the Session's destructor then kills
        // the program.
        ASSERT_TRUE(session.expect(exchange.shown));
        if (exchange.entry.empty()) {
            ASSERT_TRUE(session.endInput());
        } else {
            ASSERT_TRUE(session.type(exchange.entry));
        }
    }
    ASSERT_TRUE(session.expect(dialogue.ending));
    const Outcome outcome = session.finish();
    // finish returns just what no expect has matched, so anything here came after the ending. On a
    // console, standard error lands here too.
    EXPECT_PRED_FORMAT2(sameBytes, outcome.output, "") << "more output than expected";
    EXPECT_FALSE(outcome.timedOut) << "did not end after the dialogue";
    EXPECT_PRED_FORMAT2(sameBytes, outcome.errors, "");
    EXPECT_EQ(outcome.exitCode, 0);
}

} // namespace

TEST_P(DialogueTest, ThroughAPipeEachPromptArrivesBeforeTheEntryIsSent)
{
    runDialogue(GetParam(), Channel::Pipe);
}

TEST_P(DialogueTest, OnAConsoleTheDialogueReadsAsTyped)
{
    runDialogue(GetParam(), Channel::Console);
}
