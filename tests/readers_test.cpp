// One table of entries for each kind of number, run through every program that
// reads that kind, since each program carries its own copy of the reader. Each
// program is given the entry with company chosen so that its printed result
// shows the value it read, or that the read failed.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>

#include "ProgramCases.hpp"
#include "ProgramRunner.hpp"

namespace {

const std::string number = "Enter a number: ";

// A whole-number entry and the value it reads as; none when the read fails.
struct Whole {
    std::string entry;
    std::optional<std::int32_t> value;
};

const std::vector<Whole> wholeEntries = {
    {"0", 0},
    {"7", 7},
    {"+7", 7},
    {"-7", -7},
    {"-0", 0},
    {"+0", 0},
    {"13", 13},
    {"2147483646", 2147483646},
    {"2147483647", 2147483647},
    {"2147483648", std::nullopt},
    {"-2147483647", -2147483647},
    {"-2147483648", INT32_MIN},
    {"-2147483649", std::nullopt},
    {"4294967296", std::nullopt},
    {"4294967303", std::nullopt},
    {"18446744073709551623", std::nullopt},
    {"123456789012345678901234567890", std::nullopt},
    {"0002147483647", 2147483647},
    {"-000000000000000000000000000012", -12},
    {"+000000000000000000000000000049", 49},
    {"-", std::nullopt},
    {"+", std::nullopt},
    {"--5", std::nullopt},
    {"+-5", std::nullopt},
    {"x", std::nullopt},
};

std::int32_t wrapped(std::int64_t value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value & 0xFFFFFFFF));
}

std::string times(std::size_t count, const std::string& entry)
{
    return repeat(" " + entry, count);
}

// How a program shows a whole number: the input around the entry, and the output for a value or a failed read.
struct WholeProbe {
    std::string program;
    std::function<std::string(const std::string&)> input;
    std::function<std::string(std::optional<std::int32_t>)> output;
};

bool isPrime(std::int32_t n)
{
    for (std::int32_t d = 2; d <= n / d; ++d) {
        if (n % d == 0) {
            return false;
        }
    }
    return true;
}

std::int32_t greatestDivisor(std::int32_t n)
{
    for (std::int32_t d = 2; d <= n / d; ++d) {
        if (n % d == 0) {
            return n / d;
        }
    }
    return 1;
}

// fibline writes terms without end for the largest entries; only the start of its line is compared.
constexpr int comparedTerms = 20000;

const std::vector<WholeProbe> wholeProbes = {
    {"posavg", [](const std::string& e) { return e + " 5 -99"; },
     [](std::optional<std::int32_t> v) {
         if (!v) {
             return number + "There are no positive numbers.\n";
         }
         const std::int32_t average = *v > 0 ? wrapped(std::int64_t{*v} + 5) / 2 : 5;
         return repeat(number, 3) + "Average of positive numbers: " + std::to_string(average) + "\n";
     }},
    {"posproduct", [](const std::string& e) { return e + " 5 0"; },
     [](std::optional<std::int32_t> v) {
         const std::string value = "Enter a value: ";
         if (!v || *v == 0) {
             return value + "Total product: 1\n";
         }
         const std::int32_t product = *v > 0 ? wrapped(std::int64_t{*v} * 5) : 5;
         return repeat(value, 3) + "Total product: " + std::to_string(product) + "\n";
     }},
    {"signavg", [](const std::string& e) { return e + times(19, "5"); },
     [](std::optional<std::int32_t> v) {
         const std::int32_t positive = !v ? 0 : *v >= 0 ? wrapped(std::int64_t{*v} + 95) / 20 : 95 / 20;
         const std::int32_t negative = v && *v < 0 ? *v / 20 : 0;
         return repeat(number, 20) + "Positive Average: " + std::to_string(positive) +
                "\nNegative Average: " + std::to_string(negative) + "\n";
     }},
    {"signcount", [](const std::string& e) { return e + times(19, "-1"); },
     [](std::optional<std::int32_t> v) {
         const int positive = !v ? 20 : *v >= 0 ? 1 : 0;
         return repeat(number, 20) + "Positive: " + std::to_string(positive) +
                "\nNegative: " + std::to_string(20 - positive) + "\n";
     }},
    {"evencount", [](const std::string& e) { return e + times(49, "1"); },
     [](std::optional<std::int32_t> v) {
         const int even = !v ? 50 : *v % 2 == 0 ? 1 : 0;
         return repeat(number, 50) + "Even count: " + std::to_string(even) + "\n";
     }},
    {"primecheck", [](const std::string& e) { return e; },
     [](std::optional<std::int32_t> v) {
         if (!v || *v <= 1) {
             return number;
         }
         return number + (isPrime(*v) ? "It's a prime number\n" : "No it's not a prime number\n");
     }},
    {"topdivisor", [](const std::string& e) { return e; },
     [](std::optional<std::int32_t> v) {
         if (!v || *v <= 0) {
             return number;
         }
         return number + "Greatest divisor: " + std::to_string(greatestDivisor(*v)) + "\n";
     }},
    {"fibline", [](const std::string& e) { return e; },
     [](std::optional<std::int32_t> v) {
         if (!v || *v <= 2) {
             return number;
         }
         return number + additiveLine(std::min(*v, comparedTerms));
     }},
};

// NOLINTNEXTLINE(readability-identifier-naming): the name GoogleTest looks for
void PrintTo(const WholeProbe& probe, std::ostream* os)
{
    *os << probe.program;
}

class WholeNumberReader : public testing::TestWithParam<WholeProbe>
{
};

TEST_P(WholeNumberReader, ReadsEveryEntryOfTheTable)
{
    const WholeProbe& probe = GetParam();
    constexpr std::size_t outputLimit = std::size_t{64} << 10U;
    for (const Whole& whole : wholeEntries) {
        SCOPED_TRACE("entry " + whole.entry);
        const std::string expected = probe.output(whole.value);
        const Outcome outcome = runBatch(probe.program, probe.input(whole.entry) + "\n", defaultTimeout, outputLimit);
        ASSERT_FALSE(outcome.timedOut) << "did not end in time";
        EXPECT_PRED_FORMAT2(sameBytes, outcome.errors, "");
        if (outcome.truncated) {
            // Only fibline writes this much; the whole line is longer than the part compared.
            ASSERT_GT(expected.size(), outcome.output.size());
            EXPECT_PRED_FORMAT2(sameBytes, outcome.output, expected.substr(0, outcome.output.size()));
        } else {
            EXPECT_PRED_FORMAT2(sameBytes, outcome.output, expected);
            EXPECT_EQ(outcome.exitCode, 0) << "ended by signal " << outcome.signal;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, WholeNumberReader, testing::ValuesIn(wholeProbes),
                         [](const testing::TestParamInfo<WholeProbe>& param) { return param.param.program; });

// A numeral, the single-precision value it reads as (none when the read fails),
// and what sixthpower then prints. Numbers are converted at double precision,
// correctly rounded, and then rounded to single precision.
struct Single {
    std::string name;
    std::string numeral;
    std::optional<float> value;
    std::string sixthPower;
};

// Halfway between the double that is itself halfway between the floats
// 0x1.36154p+1 and 0x1.361542p+1, and the next double up: the tie goes to the
// even double, then to the even float; any digit above the tie, however far
// down, rounds both up. Their sixth powers print differently.
const std::string doubleTie = "2.4225236177444460228258549250313080847263336181640625";
// Beyond the 767 digits that can tell two doubles apart.
const std::string farDown(1000, '0');

std::vector<Single> singleEntries()
{
    return {
        {"whole number", "2", 2.0F, "64"},
        {"point and fraction", "1.5", 1.5F, "11.3906"},
        {"sign and fraction only", "+.25", 0.25F, "0.000244141"},
        {"fraction only", ".5", 0.5F, "0.015625"},
        {"point without a fraction", "5.", 5.0F, "15625"},
        {"negative", "-2.5", -2.5F, "244.141"},
        {"leading and trailing zeros", "00012.5000", 12.5F, "3.8147e+06"},
        {"small exponent mark", "1e2", 100.0F, "1e+12"},
        {"capital exponent mark", "1E2", 100.0F, "1e+12"},
        {"exponent with a sign", "1e+2", 100.0F, "1e+12"},
        {"capital exponent mark and negative exponent", "2.5E-1", 0.25F, "0.000244141"},
        {"not exact in single precision", "2.78703510761261", 0x1.64bd9p+1F, "468.656"},
        {"fifteen digits are exact", "123456789012345", 0x1.c12218p+46F, "inf"},
        {"sixteen digits are not", "9.007204532623291", 0x1.203b04p+3F, "533998"},
        // Twenty digits and more pass 2^64: those that wrap to a small number show a reader that keeps
        // its significand in 64 bits and trusts it.
        {"twenty digits just below 2^64", "18446744073709551615", 0x1p+64F, "inf"},
        {"twenty digits of 2^64", "+18446744073709551616", 0x1p+64F, "inf"},
        {"2^64 scaled down", "18446744073709551616e-19", 0x1.d83c94p+0F, "39.402"},
        {"2^64 and one scaled down", "18446744073709551617e-20", 0x1.79ca1p-3F, "3.9402e-05"},
        {"twice 2^64 scaled down", "36893488147419103232e-19", 0x1.d83c94p+1F, "2521.73"},
        {"2^64 and five with a point", "1844674407.3709551621", 0x1.b7cdfep+30F, "inf"},
        {"2^63 times a thousand, negative", "-9223372036854775808000e-21", -0x1.2725dep+3F, "615657"},
        {"twenty-five digits of 2^64 times ten to the fifth", "1844674407370955161600000e-22", 0x1.70ef54p+7F,
         "3.9402e+13"},
        {"largest exact power of ten", "1e22", 0x1.0f0cfp+73F, "inf"},
        {"smallest inexact power of ten", "1e23", 0x1.52d02cp+76F, "inf"},
        {"fifteen digits over the largest exact power of ten", "999999999999999e-22", 0x1.ad7f2ap-24F, "1.00053e-42"},
        {"smallest inexact negative power of ten", "1e-23", 0x1.82db34p-77F, "0"},
        {"a tie between doubles goes to the even one", doubleTie + farDown, 0x1.36154p+1F, "202.119"},
        {"a digit far down decides the tie", doubleTie + farDown + "1", 0x1.361542p+1F, "202.12"},
        {"a thousand digits brought back by the exponent", "1" + farDown + "e-1000", 1.0F, "1"},
        {"a thousand leading zeros brought back by the exponent", "0." + farDown + "2e1001", 2.0F, "64"},
        {"exponent beyond 64 bits", "1e18446744073709551615", std::nullopt, "0"},
        {"negative exponent beyond 64 bits", "1e-18446744073709551617", 0.0F, "0"},
        {"exponent of twenty digits", "1e99999999999999999999", std::nullopt, "0"},
        {"largest single-precision number", "3.4028234e38", 0x1.fffffep+127F, "inf"},
        {"rounds up to a single-precision infinity", "3.4028236e38", std::numeric_limits<float>::infinity(), "inf"},
        {"largest double is a single-precision infinity", "1.7976931348623157e308",
         std::numeric_limits<float>::infinity(), "inf"},
        {"negative infinity", "-1e39", -std::numeric_limits<float>::infinity(), "inf"},
        {"beyond double precision fails", "1.8e308", std::nullopt, "0"},
        {"smallest single-precision number", "1e-45", 0x1p-149F, "0"},
        {"below half the smallest single-precision number", "6e-46", 0.0F, "0"},
        {"below the smallest double", "1e-400", 0.0F, "0"},
    };
}

std::string written(float value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// The shortest numeral that reads as `value`.
std::string shortest(float value)
{
    std::array<char, 32> text{};
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
    return {text.data(), end};
}

void expectOutput(const std::string& program, const std::string& input, const std::string& expected)
{
    SCOPED_TRACE(testing::PrintToString(input.size() > 80 ? input.substr(0, 40) + "..." : input));
    const Outcome outcome = runBatch(program, input);
    ASSERT_FALSE(outcome.timedOut) << "did not end in time";
    EXPECT_PRED_FORMAT2(sameBytes, outcome.output, expected);
    EXPECT_PRED_FORMAT2(sameBytes, outcome.errors, "");
    EXPECT_EQ(outcome.exitCode, 0) << "ended by signal " << outcome.signal;
}

TEST(SingleNumberReader, BookavgReadsEveryNumeralOfTheTable)
{
    const std::string price = "Enter book price: ";
    for (const Single& single : singleEntries()) {
        SCOPED_TRACE(single.name);
        if (!single.value) {
            ASSERT_NO_FATAL_FAILURE(
                expectOutput("bookavg", "4 " + single.numeral + " 8 -99\n", repeat(price, 2) + "Price average: 4\n"));
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(expectOutput("bookavg", single.numeral + " -99\n",
                                             repeat(price, 2) + "Price average: " + written(*single.value) + "\n"));
        // The value less its shortest numeral leaves nothing, unless the value is off in its last bit.
        if (std::isfinite(*single.value) && *single.value != 0) {
            ASSERT_NO_FATAL_FAILURE(expectOutput("bookavg", single.numeral + " " + shortest(-*single.value) + " -99\n",
                                                 repeat(price, 3) + "Price average: 0\n"));
        }
    }
}

TEST(SingleNumberReader, SixthpowerReadsEveryNumeralOfTheTable)
{
    for (const Single& single : singleEntries()) {
        SCOPED_TRACE(single.name);
        ASSERT_NO_FATAL_FAILURE(
            expectOutput("sixthpower", single.numeral + "\n", number + "To the 6th power: " + single.sixthPower));
    }
}

// Blanks, tabs, line ends, vertical tabs, form feeds and carriage returns all separate entries.
const std::vector<Case> whiteSpaceCases = {
    {"white space of every kind separates entries", "posavg", "5\t7\n9\v11\f13\r15 -99",
     repeat(number, 7) + "Average of positive numbers: 10\n"},
    {"white space of every kind separates entries", "posproduct", "2\t3\n5\v1\f1\r7 0",
     repeat("Enter a value: ", 7) + "Total product: 210\n"},
    {"white space of every kind separates entries", "bookavg", "1\t2\n3\v4\f5\r6 -99",
     repeat("Enter book price: ", 7) + "Price average: 3.5\n"},
    {"white space of every kind separates entries", "signavg", "10\t10\n10\v10\f10\r10 -40",
     repeat(number, 20) + "Positive Average: 3\nNegative Average: -2\n"},
    {"white space of every kind separates entries", "signcount", "1\t-1\n1\v-1\f1\r-1",
     repeat(number, 20) + "Positive: 17\nNegative: 3\n"},
    {"white space of every kind separates entries", "evencount", "1\t1\n1\v1\f1\r1 1",
     repeat(number, 50) + "Even count: 43\n"},
    {"white space of every kind separates entries", "primecheck", "\t\n\v\f\r 7", number + "It's a prime number\n"},
    {"white space of every kind separates entries", "topdivisor", "\t\n\v\f\r 9", number + "Greatest divisor: 3\n"},
    {"white space of every kind separates entries", "sixthpower", "\t\n\v\f\r 2", number + "To the 6th power: 64"},
    {"white space of every kind separates entries", "fibline", "\t\n\v\f\r 3", number + "2, 3, 5, 8, "},
    {"white space of every kind separates entries", "exprcalc", "\t\n\v\f\r 6*7\r8", "Enter expression: Result: 42\n"},
    {"white space of every kind separates entries", "charkind", "\t\n\v\f\r a\r",
     "Enter a character: It's a letter\nEnter a character: "},
};
INSTANTIATE_TEST_SUITE_P(EveryWhiteSpaceByte, BatchTest, testing::ValuesIn(whiteSpaceCases), caseName);

} // namespace
