// Every program against every fault of its standard streams: lost output and
// unreadable input are reported on standard error with status 1, and the
// program stops there. A program that read on after losing its output would
// wait for ever on input that is held open, which a deadline that only guards
// against a hang tells apart; one that went on with its work, with nothing to
// show for it (fibline making the rest of its 2^31 terms, tens of seconds of
// processor time), is told apart by the processor time it takes, not by the
// clock: a sound program stops at the first hand-over that fails, within
// milliseconds.
#include <cerrno>
#include <csignal>
#include <system_error>

#include "ProgramCases.hpp"
#include "ProgramRunner.hpp"

namespace {

// A program, and a dialogue whose end goes unseen: the reader leaves once it has
// seen the prompts, and only then are the late entries sent. Its output after
// that is lost: the result line, fibline's long line, which runs to gigabytes,
// or charkind's answers to endless input.
struct Subject {
    std::string name;
    std::string program;
    std::string prompt;
    std::size_t promptsSeen = 1; // how many prompts the reader sees before it leaves
    std::string early;           // entries sent at once
    std::string late;            // entries sent once the reader has left
    bool lateLossOnly = false;   // met only by the faults that lose output before the end
};

const std::vector<Subject> subjects = {
    {"exprcalc", "exprcalc", "Enter expression: ", 1, "", "12+30\n"},
    {"posavg", "posavg", "Enter a number: ", 1, "", "5 6 -99\n"},
    {"posproduct", "posproduct", "Enter a value: ", 1, "", "2 3 0\n"},
    {"bookavg", "bookavg", "Enter book price: ", 1, "", "2.5 3 -99\n"},
    // The reader leaves after the last prompt, so that the result line is all that is lost.
    {"posavg result", "posavg", "Enter a number: ", 3, "5\n6\n", "-99\n", true},
    {"posproduct result", "posproduct", "Enter a value: ", 3, "2\n3\n", "0\n", true},
    {"bookavg result", "bookavg", "Enter book price: ", 3, "2.5\n3\n", "-99\n", true},
    {"signavg", "signavg", "Enter a number: ", 20, repeat("7\n", 19), "7\n"},
    {"signcount", "signcount", "Enter a number: ", 20, repeat("7\n", 19), "7\n"},
    {"evencount", "evencount", "Enter a number: ", 50, repeat("7\n", 49), "7\n"},
    {"primecheck", "primecheck", "Enter a number: ", 1, "", "97\n"},
    {"topdivisor", "topdivisor", "Enter a number: ", 1, "", "100\n"},
    {"sixthpower", "sixthpower", "Enter a number: ", 1, "", "1.5\n"},
    {"fibline long line", "fibline", "Enter a number: ", 1, "", "2147483647\n"},
    {"fibline short line", "fibline", "Enter a number: ", 1, "", "5\n"},
    {"charkind", "charkind", "Enter a character: ", 1, "", ""},
};

enum class Expected { WriteError, ReadError, BrokenPipeSignal };

struct Fault {
    std::string name;
    Streams streams;
    Expected expected;
    int error = 0; // the errno whose description the report gives
};

// Output lost from the start comes with no input at all, held open; output
// lost before the end comes with the subject's dialogue.
const std::vector<Fault> faults = {
    {"output to a full device", {Source::Held, Sink::Full}, Expected::WriteError, ENOSPC},
    {"output closed", {Source::Held, Sink::Closed}, Expected::WriteError, EBADF},
    {"output to a pipe whose reader has gone, SIGPIPE ignored",
     {Source::Held, Sink::ReaderGone, true},
     Expected::WriteError,
     EPIPE},
    {"output to a pipe whose reader leaves before the end, SIGPIPE ignored",
     {Source::Held, Sink::ReaderLeaves, true},
     Expected::WriteError,
     EPIPE},
    {"output to a pipe whose reader has gone", {Source::Held, Sink::ReaderGone}, Expected::BrokenPipeSignal},
    {"input a directory", {Source::Directory, Sink::Pipe}, Expected::ReadError, EISDIR},
    {"input closed", {Source::Closed, Sink::Pipe}, Expected::ReadError, EBADF},
};

struct FaultCase {
    Subject subject;
    Fault fault;
};

std::vector<FaultCase> everyProgramAgainstEveryFault()
{
    std::vector<FaultCase> cases;
    for (const Subject& subject : subjects) {
        for (Fault fault : faults) {
            if (subject.lateLossOnly && fault.streams.output != Sink::ReaderLeaves) {
                continue;
            }
            if (subject.program == "charkind" && fault.streams.input == Source::Held) {
                fault.streams.input = Source::Endless;
            }
            cases.push_back({subject, fault});
        }
    }
    return cases;
}

// NOLINTNEXTLINE(readability-identifier-naming): the name GoogleTest looks for
void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.subject.name << ": " << c.fault.name;
}

class FaultTest : public testing::TestWithParam<FaultCase>
{
};

TEST_P(FaultTest, IsReportedAndEndsTheProgram)
{
    const FaultCase& c = GetParam();
    if (windowsPrograms() && c.fault.streams.output == Sink::Full) {
        GTEST_SKIP() << "Windows has no /dev/full";
    }
    if (windowsPrograms() && c.fault.streams.input == Source::Directory) {
        GTEST_SKIP() << "Windows has no directory to give as input";
    }
    if (windowsPrograms() && c.fault.expected == Expected::BrokenPipeSignal) {
        GTEST_SKIP() << "Windows has no SIGPIPE";
    }
    if (wasiPrograms() && (c.fault.streams.input == Source::Closed || c.fault.streams.output == Sink::Closed)) {
        GTEST_SKIP() << "Node opens /dev/null in place of a closed standard stream before any program starts";
    }
    Expected expected = c.fault.expected;
    int error = c.fault.error;
    if (wasiPrograms() && expected == Expected::BrokenPipeSignal) {
        // WASI has no signals; the runtime ignores SIGPIPE, so the write fails and is reported.
        expected = Expected::WriteError;
        error = EPIPE;
    }
    if (wasiPrograms() && c.fault.streams.input == Source::Directory) {
        error = EBADF; // Node's WASI gives a directory no right to be read as a stream
    }
    std::string input;
    Streams streams = c.fault.streams;
    if (streams.output == Sink::ReaderLeaves) {
        input = c.subject.early + c.subject.late;
        streams.earlyInput = c.subject.early.size();
        streams.readerLeavesAfter = c.subject.prompt.size() * c.subject.promptsSeen;
    }
    // An emulator's or a runtime's own start takes processor time too: the limit is set where the
    // programs run by themselves, as the suite's faults are proved.
    streams.cpuLimit = launched() ? 0 : 1;
    const Outcome outcome = runBatch(c.subject.program, input, 10s, std::size_t{64} << 20U, streams);
    ASSERT_FALSE(outcome.timedOut) << "did not end";
    ASSERT_NE(outcome.signal, SIGXCPU) << "went on working for a second of processor time once the fault was met";
    switch (expected) {
    case Expected::BrokenPipeSignal:
        EXPECT_EQ(outcome.signal, SIGPIPE) << "exit status " << outcome.exitCode;
        EXPECT_PRED_FORMAT2(sameBytes, outcome.errors, "");
        break;
    case Expected::WriteError:
    case Expected::ReadError: {
        const std::string report =
            c.subject.program + ": " + (expected == Expected::WriteError ? "write" : "read") + " error: ";
        if (windowsPrograms()) {
            // The reason is the C runtime's, which often says only "Invalid argument".
            EXPECT_TRUE(outcome.errors.starts_with(report) && outcome.errors.size() > report.size() + 1 &&
                        outcome.errors.ends_with("\n"))
                << outcome.errors;
        } else {
            EXPECT_PRED_FORMAT2(sameBytes, outcome.errors, report + std::generic_category().message(error) + "\n");
        }
        EXPECT_EQ(outcome.exitCode, 1) << "ended by signal " << outcome.signal;
        break;
    }
    }
    if (streams.output == Sink::Pipe) {
        EXPECT_PRED_FORMAT2(sameBytes, outcome.output, c.subject.prompt) << "wrote more than the prompt that waited";
    }
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, FaultTest, testing::ValuesIn(everyProgramAgainstEveryFault()),
                         [](const testing::TestParamInfo<FaultCase>& param) {
                             return testName(param.param.subject.name + " " + param.param.fault.name);
                         });

} // namespace
