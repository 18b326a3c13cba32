/*
 * Checks real programs through GoogleTest in two ways. A batch case hands over its whole input and
 * compares the collected output, while a dialogue alternates between waiting for text and sending
 * an entry through one Session, over pipes or a terminal. Both also require empty standard error
 * and exit status 0.
 */
#include "ProgramCases.hpp"

#include "ProgramRunner.hpp"

void expectBatch(const Case& c)
{
    SCOPED_TRACE(c.program + ": " + c.name);
    const Outcome outcome = runBatch(c.program, c.input);
    EXPECT_FALSE(outcome.timedOut) << "did not end in time";
    EXPECT_EQ(outcome.output, c.output);
    EXPECT_EQ(outcome.errors, "");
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
        // A failed ASSERT returns from this function at once, and the Session's destructor then
        // ends the program.
        ASSERT_TRUE(session.expect(exchange.shown));
        if (exchange.entry.empty()) {
            ASSERT_TRUE(session.endInput());
        } else {
            ASSERT_TRUE(session.type(exchange.entry));
        }
    }
    ASSERT_TRUE(session.expect(dialogue.ending));
    const Outcome outcome = session.finish();
    // The ending is already consumed by expect, so finish hands back only what follows it.
    EXPECT_EQ(outcome.output, "") << "more output than expected";
    EXPECT_FALSE(outcome.timedOut) << "did not end after the dialogue";
    EXPECT_EQ(outcome.errors, "");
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
