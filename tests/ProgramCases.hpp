// Tables of cases: a program, the bytes it is given, the bytes it must write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRunner.hpp"

struct Case {
    std::string name; // what the case proves
    std::string program;
    std::string input;
    std::string output; // every byte of standard output; the exit status must be 0
};

// Runs the case and checks every byte of its output, an empty standard error and status 0.
void expectBatch(const Case& c, Streams streams = {});

// Whether two texts are the same bytes, as EXPECT_PRED_FORMAT2(sameBytes, actual, expected) asks.
// A failure says how long each is and where they first differ, with a short excerpt of each from
// a little before there: an output can run to megabytes, and a comparison that printed both whole,
// or a diff of their lines, as EXPECT_EQ does, would take gigabytes of memory.
testing::AssertionResult sameBytes(const char* actualExpression, const char* expectedExpression,
                                   const std::string& actual, const std::string& expected);

// At most `length` bytes of `text` from `from`, escaped for a message, with "..." where it is cut.
std::string excerpt(const std::string& text, std::size_t from = 0, std::size_t length = 200);

// A dialogue: wait for each `shown` text, then type `entry`; an empty entry
// ends the input. After the last entry, `ending` is written and the program
// exits with status 0.
struct Exchange {
    std::string shown;
    std::string entry;
};
struct Dialogue {
    std::string name;
    std::string program;
    std::vector<Exchange> exchanges;
    std::string ending;
};

// NOLINTNEXTLINE(readability-identifier-naming): the name GoogleTest looks for
inline void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.program << ": " << c.name;
}
// NOLINTNEXTLINE(readability-identifier-naming): the name GoogleTest looks for
inline void PrintTo(const Dialogue& d, std::ostream* os)
{
    *os << d.program << ": " << d.name;
}

inline std::string repeat(const std::string& text, std::size_t times)
{
    std::string repeated;
    for (std::size_t i = 0; i < times; ++i) {
        repeated += text;
    }
    return repeated;
}

// fibline's line for N: 2, then N further terms of 1, 2, 3, 5, ..., in 32-bit wrapping arithmetic.
inline std::string additiveLine(int count)
{
    std::uint32_t previous = 1;
    std::uint32_t current = 2;
    std::string line = "2, ";
    for (int n = 0; n < count; ++n) {
        const std::uint32_t next = previous + current;
        line += std::to_string(static_cast<std::int32_t>(next)) + ", ";
        previous = current;
        current = next;
    }
    return line;
}

// Test names may hold only letters, digits and underscores.
inline std::string testName(const std::string& description)
{
    std::string name;
    for (const char c : description) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        name += keep ? c : '_';
    }
    return name;
}

inline std::string caseName(const testing::TestParamInfo<Case>& param)
{
    return testName(param.param.program + " " + param.param.name);
}
inline std::string dialogueName(const testing::TestParamInfo<Dialogue>& param)
{
    return testName(param.param.program + " " + param.param.name);
}

class BatchTest : public testing::TestWithParam<Case>
{
};
class DialogueTest : public testing::TestWithParam<Dialogue>
{
};

// Table parameters stay small: every test process builds every table when it
// starts. Large inputs are built inside the test that runs them.

// Registers a table of batch cases and the dialogues of one program.
#define PROGRAM_CASES(program, cases) INSTANTIATE_TEST_SUITE_P(program, BatchTest, testing::ValuesIn(cases), caseName)
#define PROGRAM_DIALOGUES(program, dialogues)                                                                          \
    INSTANTIATE_TEST_SUITE_P(program, DialogueTest, testing::ValuesIn(dialogues), dialogueName)
