// Every program against every fault of its standard streams: lost output and
// unreadable input are reported on standard error with status 1, at once.
#include <cerrno>
#include <system_error>

#include "ProgramCases.hpp"
#include "ProgramRunner.hpp"

namespace {

// A program, and an entry that keeps it writing: fibline's line is gigabytes
// long, and charkind is given endless input.
struct Subject {
    std::string program;
    std::string prompt;
    std::string input;
};

const std::vector<Subject> subjects = {
    {"exprcalc", "Enter expression: ", "12+30\n"},        {"posavg", "Enter a number: ", "5 6 -99\n"},
    {"posproduct", "Enter a value: ", "2 3 0\n"},         {"bookavg", "Enter book price: ", "2.5 3 -99\n"},
    {"signavg", "Enter a number: ", repeat("7\n", 20)},   {"signcount", "Enter a number: ", repeat("7\n", 20)},
    {"evencount", "Enter a number: ", repeat("7\n", 50)}, {"primecheck", "Enter a number: ", "97\n"},
    {"topdivisor", "Enter a number: ", "100\n"},          {"sixthpower", "Enter a number: ", "1.5\n"},
    {"fibline", "Enter a number: ", "2000000000\n"},      {"charkind", "Enter a character: ", ""},
};

struct Fault {
    std::string name;
    Streams streams;
    std::string report; // what follows "<program>: " on standard error
};

std::string reason(int error)
{
    return std::generic_category().message(error);
}

const std::vector<Fault> faults = {
    {"output to a full device", {Source::Pipe, Sink::Full}, "write error: " + reason(ENOSPC)},
    {"output closed", {Source::Pipe, Sink::Closed}, "write error: " + reason(EBADF)},
    {"output to a pipe whose reader has gone", {Source::Pipe, Sink::ReaderGone, true}, "write error: " + reason(EPIPE)},
    {"input a directory", {Source::Directory, Sink::Pipe}, "read error: " + reason(EISDIR)},
    {"input closed", {Source::Closed, Sink::Pipe}, "read error: " + reason(EBADF)},
};

struct FaultCase {
    Subject subject;
    Fault fault;
};

// Only the two programs that go on writing can lose their reader while they write.
const Fault readerLeaves = {
    "output to a pipe whose reader leaves while it writes", {Source::Pipe, Sink::ReaderLeaves, true}, faults[2].report};

std::vector<FaultCase> everyProgramAgainstEveryFault()
{
    std::vector<FaultCase> cases;
    for (const Subject& subject : subjects) {
        const bool goesOnWriting = subject.program == "fibline" || subject.program == "charkind";
        for (const Fault& fault : faults) {
            cases.push_back({subject, fault});
        }
        if (goesOnWriting) {
            cases.push_back({subject, readerLeaves});
        }
    }
    for (FaultCase& c : cases) {
        if (c.subject.program == "charkind" && c.fault.streams.input == Source::Pipe) {
            c.fault.streams.input = Source::Endless;
        }
    }
    return cases;
}

// NOLINTNEXTLINE(readability-identifier-naming): the name GoogleTest looks for
void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.subject.program << ": " << c.fault.name;
}

class FaultTest : public testing::TestWithParam<FaultCase>
{
};

TEST_P(FaultTest, IsReportedAndEndsTheProgramAtOnce)
{
    const FaultCase& c = GetParam();
    const Outcome outcome = runBatch(c.subject.program, c.subject.input, 10s, std::size_t{64} << 20U, c.fault.streams);
    EXPECT_FALSE(outcome.timedOut) << "did not end";
    EXPECT_EQ(outcome.errors, c.subject.program + ": " + c.fault.report + "\n");
    EXPECT_EQ(outcome.exitCode, 1) << "ended by signal " << outcome.signal;
    if (c.fault.streams.output == Sink::Pipe) {
        EXPECT_EQ(outcome.output, c.subject.prompt) << "wrote more than the prompt that waited";
    }
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, FaultTest, testing::ValuesIn(everyProgramAgainstEveryFault()),
                         [](const testing::TestParamInfo<FaultCase>& param) {
                             return testName(param.param.subject.program + " " + param.param.fault.name);
                         });

} // namespace
