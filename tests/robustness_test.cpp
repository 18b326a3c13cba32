// Feeds every program many hostile inputs. Each must end with status 0, in
// time, having written nothing but its own prompts and result lines.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string_view>

#include "ProgramCases.hpp"
#include "ProgramRunner.hpp"

namespace {

enum class Value { None, Whole, Single };

// A piece of output: a fixed label, maybe a value, then a fixed ending.
struct Piece {
    std::string label;
    Value value = Value::None;
    std::string end;
};

struct Grammar {
    std::string program;
    std::vector<Piece> pieces;
    bool unbounded = false; // may write without end for a large entry; its output is cut
};

Piece prompt(const std::string& text)
{
    return {text, Value::None, ""};
}
Piece line(const std::string& label, Value value = Value::None)
{
    return {label, value, "\n"};
}

const std::vector<Grammar> grammars = {
    {"exprcalc", {prompt("Enter expression: "), line("Result: ", Value::Whole), line("Error!")}},
    {"posavg",
     {prompt("Enter a number: "), line("Average of positive numbers: ", Value::Whole),
      line("There are no positive numbers.")}},
    {"posproduct", {prompt("Enter a value: "), line("Total product: ", Value::Whole)}},
    {"bookavg", {prompt("Enter book price: "), line("Price average: ", Value::Single)}},
    {"signavg",
     {prompt("Enter a number: "), line("Positive Average: ", Value::Whole), line("Negative Average: ", Value::Whole)}},
    {"signcount", {prompt("Enter a number: "), line("Positive: ", Value::Whole), line("Negative: ", Value::Whole)}},
    {"evencount", {prompt("Enter a number: "), line("Even count: ", Value::Whole)}},
    {"primecheck", {prompt("Enter a number: "), line("It's a prime number"), line("No it's not a prime number")}},
    {"topdivisor", {prompt("Enter a number: "), line("Greatest divisor: ", Value::Whole)}},
    {"sixthpower", {prompt("Enter a number: "), {"To the 6th power: ", Value::Single, ""}}},
    {"fibline", {prompt("Enter a number: "), {"", Value::Whole, ", "}}, true},
    {"charkind",
     {prompt("Enter a character: "), line("It's a letter"), line("It's a number"), line("It's a special character")}},
};

// NOLINTNEXTLINE(readability-identifier-naming): the name GoogleTest looks for
void PrintTo(const Grammar& grammar, std::ostream* os)
{
    *os << grammar.program;
}

std::size_t digitsIn(std::string_view text, std::size_t pos)
{
    std::size_t count = 0;
    while (pos + count < text.size() && text[pos + count] >= '0' && text[pos + count] <= '9') {
        ++count;
    }
    return count;
}

// A 32-bit whole number in plain decimal: no leading zeros, no "+", no "-0".
std::size_t wholeLength(std::string_view text, std::size_t pos)
{
    const std::size_t sign = pos < text.size() && text[pos] == '-' ? 1 : 0;
    const std::size_t digits = digitsIn(text, pos + sign);
    if (digits == 0 || (digits > 1 && text[pos + sign] == '0') || (sign == 1 && text[pos + 1] == '0')) {
        return 0;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data() + pos, text.data() + pos + sign + digits, value);
    const bool fits = error == std::errc{} && value >= INT32_MIN && value <= INT32_MAX;
    return fits ? sign + digits : 0;
}

// General notation with at most six significant digits, an infinity, or not a number.
std::size_t singleLength(std::string_view text, std::size_t pos)
{
    std::size_t at = pos;
    if (at < text.size() && text[at] == '-') {
        ++at;
    }
    if (text.substr(at, 3) == "inf" || text.substr(at, 3) == "nan") {
        return at + 3 - pos;
    }
    const std::size_t whole = digitsIn(text, at);
    if (whole == 0) {
        return 0;
    }
    std::string significant(text.substr(at, whole));
    at += whole;
    if (at < text.size() && text[at] == '.') {
        const std::size_t fraction = digitsIn(text, at + 1);
        if (fraction == 0 || text[at + fraction] == '0') {
            return 0; // a trailing point or zero is dropped in general notation
        }
        significant += text.substr(at + 1, fraction);
        at += 1 + fraction;
    }
    if (text.substr(at, 2) == "e+" || text.substr(at, 2) == "e-") {
        const std::size_t exponent = digitsIn(text, at + 2);
        if (exponent < 2) {
            return 0;
        }
        at += 2 + exponent;
    }
    const std::size_t firstNonZero = significant.find_first_not_of('0');
    const bool shortEnough = firstNonZero == std::string::npos || significant.size() - firstNonZero <= 6;
    return shortEnough ? at - pos : 0;
}

testing::AssertionResult madeOfPieces(std::string_view output, const Grammar& grammar, bool truncated)
{
    std::size_t pos = 0;
    while (pos < output.size()) {
        bool matched = false;
        for (const Piece& piece : grammar.pieces) {
            if (output.substr(pos, piece.label.size()) != piece.label) {
                continue;
            }
            std::size_t at = pos + piece.label.size();
            if (piece.value != Value::None) {
                const std::size_t length =
                    piece.value == Value::Whole ? wholeLength(output, at) : singleLength(output, at);
                if (length == 0) {
                    continue;
                }
                at += length;
            }
            if (output.substr(at, piece.end.size()) != piece.end) {
                continue;
            }
            pos = at + piece.end.size();
            matched = true;
            break;
        }
        if (!matched) {
            // A cut output may end inside its last piece.
            if (truncated && output.size() - pos < 64) {
                return testing::AssertionSuccess();
            }
            return testing::AssertionFailure() << "unexpected output at byte " << pos << ": "
                                               << testing::PrintToString(std::string(output.substr(pos, 80)));
        }
    }
    return testing::AssertionSuccess();
}

// The fixed inputs and every `nth` generated one.
std::vector<std::string> hostileInputs(int nth)
{
    // A vocabulary of entries, packed.
    // clang-format off
    const std::vector<std::string> tokens = {
        "0", "1", "-1", "2", "3", "-4", "7", "13", "43", "44", "97", "-99", "-99.0", "-9.9e1", "-98.999999",
        "100000", "65536", "2147483647", "2147483648", "-2147483648", "-2147483649", "4294967295", "4294967296",
        "99999999999999999999", "1e38", "1e39", "-1e39", "1e308", "1e309", "-1e309", "2.64e6", "3e6", "1.5", ".5",
        "-.5", "5.", ".", "-", "+", "e", "1e", "1e+", "1e-x", "abc", "a1!", "12+30", "7/0", "2147483648/4294967295",
        "2147483648%4294967295", "*", "/", "%", "\xff", "\x80", std::string(1, '\0'), "inf", "nan", "0x1A", "+-5",
        "--5", "1,5", "\xc3\xa9"
    };
    // clang-format on
    const std::vector<std::string> separators = {" ", "\t", "\n", "\r\n", "  ", "", "\v", "\f"};

    std::vector<std::string> inputs = {
        "",      "\n",  "\r\n",     std::string(1, '\0'),      "   \t  ", "\r\n\r\n-99\r\n",
        "0\r\n", "-99", "5 10 -99", "5\r\n-3\r\n10\r\n-99\r\n"};
    std::string everyByte;
    for (int b = 0; b < 256; ++b) {
        everyByte += static_cast<char>(b);
    }
    inputs.push_back(everyByte);

    std::mt19937 random(20261215); // NOLINT(cert-msc32-c,cert-msc51-cpp): fixed, so that a failure can be repeated
    auto pick = [&random](std::size_t size) { return std::uniform_int_distribution<std::size_t>(0, size - 1)(random); };
    for (int n = 0; n < 60; ++n) {
        std::string bytes(pick(300), '\0');
        for (char& b : bytes) {
            b = static_cast<char>(pick(256));
        }
        if (n % nth == 0) {
            inputs.push_back(bytes);
        }
    }
    for (int n = 0; n < 90; ++n) {
        std::string text;
        for (std::size_t count = 1 + pick(30); count > 0; --count) {
            text += tokens[pick(tokens.size())] + separators[pick(separators.size())];
        }
        if (n % nth == 0) {
            inputs.push_back(text);
        }
    }
    return inputs;
}

class RobustnessTest : public testing::TestWithParam<Grammar>
{
};

TEST_P(RobustnessTest, EndsCleanlyWritingOnlyItsOwnLines)
{
    const Grammar& grammar = GetParam();
    // Under a launcher a program starts 20 to 200 times slower than natively: there every fourth
    // generated input is given, and the random dialogues check those platforms as well. The sanitized
    // build gets every second one: tests/fuzz gives that build far more hostile inputs.
    // NOLINTNEXTLINE(concurrency-mt-unsafe): read before any thread starts
    const bool sanitized = std::getenv("CONSOLESET_SANITIZED") != nullptr;
    for (const std::string& input : hostileInputs(launched() ? 4 : sanitized ? 2 : 1)) {
        SCOPED_TRACE("input " + testing::PrintToString(input));
        const Outcome outcome = runBatch(grammar.program, input, defaultTimeout, std::size_t{1} << 20U);
        ASSERT_FALSE(outcome.timedOut) << "did not end in time";
        ASSERT_TRUE(!outcome.truncated || grammar.unbounded) << "wrote more than a megabyte";
        ASSERT_PRED_FORMAT2(sameBytes, outcome.errors, "");
        if (!outcome.truncated) {
            ASSERT_EQ(outcome.exitCode, 0) << "ended by signal " << outcome.signal;
        }
        ASSERT_TRUE(madeOfPieces(outcome.output, grammar, outcome.truncated));
    }
}

std::string programName(const testing::TestParamInfo<Grammar>& param)
{
    return param.param.program;
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, RobustnessTest, testing::ValuesIn(grammars), programName);

} // namespace
