#include "Model.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

namespace {

// The rules that can be undone, one at a time. Each comment says what a program that misses the
// rule does instead.
namespace rule {
// Only blanks, tabs and line feeds are white space: \v, \f and \r (of CRLF line ends) are not.
constexpr std::string_view whiteSpace = R"(every white space byte separates entries (\v, \f and \r too))";
// An entry must end at white space: 12abc fails its read.
constexpr std::string_view prefix = "a number is read as far as it goes (12abc reads 12)";
// A whole number beyond the range wraps to its low 32 bits.
constexpr std::string_view range = "a whole number beyond 32 bits fails its read";
// The read after a failed one skips the word that failed it and goes on.
constexpr std::string_view sticky = "a failed read fails every later read";
// An unreadable entry keeps the value of the entry before it (sixthpower: nothing more is written).
constexpr std::string_view failedIsZero = "an unreadable entry counts as 0";
// One entry more than the fixed count is read.
constexpr std::string_view count = "the number of entries is fixed";
// Sums, products and terms are kept in 64 bits.
constexpr std::string_view wrap = "whole-number arithmetic wraps around in 32 bits";
// Division rounds toward minus infinity.
constexpr std::string_view truncation = "division truncates toward zero";
// Only the text of the end value ends the list: -099 and 000 do not.
constexpr std::string_view endValue = "the end value is compared as a number (-099 ends posavg's list)";
// Negative entries (posproduct) or zero (posavg) are taken too.
constexpr std::string_view positiveOnly = "only positive entries are taken";
// 0 counts with the negative entries.
constexpr std::string_view zeroIsPositive = "0 counts with the entries at or above zero";
// A number is even unless its remainder by 2 is 1, so negative odd numbers count as even.
constexpr std::string_view oddNegatives = "a negative odd number is odd";
// Too small a number is answered as the search for divisors leaves it (prime; greatest divisor 1;
// fibline: 2 and N further terms, for any N).
constexpr std::string_view tooSmall = "too small a number gets no answer";
// Divisors are sought below the square root only: the squares of primes seem prime.
constexpr std::string_view squareRoot = "a divisor equal to the square root counts";
// The first operator of the word is the one applied.
constexpr std::string_view lastOperator = "the last operator of the word is applied";
// Each further operator starts the second number afresh.
constexpr std::string_view secondTakesAll = "every digit after the first operator builds the second number";
// A byte's code is taken unsigned: exprcalc's bytes above 127 count 128 more; to charkind, the
// letters of Latin-1 (bytes 192 to 255 but 215 and 247) are letters.
constexpr std::string_view signedBytes = "a byte above 127 has a negative code";
// An exponent mark without digits fails the read, as C++ libraries' >> does.
constexpr std::string_view dangling = "an exponent mark without digits is left unread (1e reads 1)";
// A number beyond single precision fails its read.
constexpr std::string_view singleRange = "beyond single precision a number reads as an infinity";
// A number beyond double precision reads as an infinity.
constexpr std::string_view doubleRange = "beyond double precision a number fails its read";
// The number read is used at double precision.
constexpr std::string_view readRounded = "a number read is rounded to single precision";
// The end value is compared at double precision: -98.999999 is a price.
constexpr std::string_view endInSingle = "the end value is compared in single precision";
// The total is kept at double precision.
constexpr std::string_view sumRounded = "each sum is rounded to single precision";
// The average is written from the quotient at double precision.
constexpr std::string_view averageRounded = "the average is rounded to single precision";
// The power is worked out at double precision and rounded once.
constexpr std::string_view productRounded = "each product is rounded to single precision";
} // namespace rule

const std::map<std::string, std::vector<std::string_view>, std::less<>> rulesOf = {
    {"exprcalc",
     {rule::whiteSpace, rule::lastOperator, rule::secondTakesAll, rule::signedBytes, rule::wrap, rule::truncation}},
    {"posavg", {rule::whiteSpace, rule::prefix, rule::range, rule::endValue, rule::positiveOnly, rule::wrap}},
    {"posproduct", {rule::whiteSpace, rule::prefix, rule::range, rule::endValue, rule::positiveOnly, rule::wrap}},
    {"bookavg",
     {rule::whiteSpace, rule::prefix, rule::dangling, rule::singleRange, rule::doubleRange, rule::readRounded,
      rule::endInSingle, rule::sumRounded, rule::averageRounded}},
    {"signavg",
     {rule::whiteSpace, rule::prefix, rule::range, rule::sticky, rule::failedIsZero, rule::count, rule::wrap,
      rule::truncation}},
    {"signcount",
     {rule::whiteSpace, rule::prefix, rule::range, rule::sticky, rule::failedIsZero, rule::count,
      rule::zeroIsPositive}},
    {"evencount",
     {rule::whiteSpace, rule::prefix, rule::range, rule::sticky, rule::failedIsZero, rule::count, rule::oddNegatives}},
    {"primecheck", {rule::prefix, rule::range, rule::tooSmall, rule::squareRoot}},
    {"topdivisor", {rule::prefix, rule::range, rule::tooSmall, rule::squareRoot}},
    {"sixthpower",
     {rule::prefix, rule::dangling, rule::singleRange, rule::doubleRange, rule::failedIsZero, rule::readRounded,
      rule::productRounded}},
    {"fibline", {rule::prefix, rule::range, rule::tooSmall, rule::wrap}},
    {"charkind", {rule::whiteSpace, rule::signedBytes}},
};

// All the rules of a program but the one undone, if any. A rule is one of the constants above, and is
// told apart by where its text stands, which the static analyser follows far more cheaply than a
// comparison of texts.
class Rules
{
public:
    Rules(const std::string& program, std::string_view undone)
    {
        for (const std::string_view rule : rulesOf.at(program)) {
            if (rule == undone) {
                undone_ = rule.data();
            }
        }
    }
    [[nodiscard]] bool keeps(std::string_view rule) const
    {
        return rule.data() != undone_;
    }

private:
    const char* undone_ = nullptr;
};

// Whole numbers are worked out in 64 bits and then wrapped to 32, as two's complement does.
std::int32_t wrapped(std::int64_t value)
{
    const auto low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) & 0xFFFFFFFFU);
    return low >= 0x80000000U ? static_cast<std::int32_t>(static_cast<std::int64_t>(low) - 0x100000000)
                              : static_cast<std::int32_t>(low);
}

// 64-bit arithmetic, for when the wrap-around at 32 bits is undone, wraps around at 64 bits.
std::uint64_t bits(std::int64_t value)
{
    return static_cast<std::uint64_t>(value);
}

// Division truncates toward zero, the remainder taking the sign of the dividend.
std::int64_t quotient(std::int64_t a, std::int64_t b, const Rules& rules)
{
    if (b == -1) {
        return static_cast<std::int64_t>(0U - bits(a));
    }
    if (rules.keeps(rule::truncation) || a % b == 0 || (a < 0) == (b < 0)) {
        return a / b;
    }
    return a / b - 1;
}
std::int32_t remainder(std::int32_t a, std::int32_t b)
{
    return wrapped(std::int64_t{a} % std::int64_t{b});
}

// Single precision: each stored result is the exact result rounded once to binary32. A double
// holds the exact sum, product or quotient of two floats, or rounds it innocuously (53 bits are
// more than twice 24 plus 2), so rounding the double to float gives the correctly rounded result.
double single(double exact)
{
    return static_cast<double>(static_cast<float>(exact));
}

// The general notation: at most six significant digits, exponent form outside 1e-4 to 1e6,
// trailing zeros dropped; an infinity or not a number as the C library writes it.
std::string general(double value)
{
    std::array<char, 64> text{};
    const int length = std::snprintf(text.data(), text.size(), "%g", value);
    return {text.data(), static_cast<std::size_t>(length)};
}

// The formatted reads, over the bytes of the whole input. Leading white space is skipped, the
// longest prefix that forms a value is taken, and a failed read fails every later one.
class Reads
{
public:
    Reads(std::string bytes, const Rules& rules) : bytes_(std::move(bytes)), rules_(rules) {}

    // An optional sign and decimal digits, within the 32-bit range.
    std::optional<std::int32_t> whole()
    {
        if (!ready()) {
            return std::nullopt;
        }
        const std::size_t start = next_;
        const bool negative = at('-');
        if (at('-') || at('+')) {
            ++next_;
        }
        const std::size_t first = next_;
        while (digitAt(next_)) {
            ++next_;
        }
        if (first == next_ || !endsHere()) {
            return fail();
        }
        std::string digits = bytes_.substr(first, next_ - first);
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
        entry_ = bytes_.substr(start, next_ - start);
        if (digits.size() <= 10) {
            const std::int64_t magnitude = digits.empty() ? 0 : std::stoll(digits);
            const std::int64_t value = negative ? -magnitude : magnitude;
            if (value >= INT32_MIN && value <= INT32_MAX) {
                return static_cast<std::int32_t>(value);
            }
        }
        if (rules_.keeps(rule::range)) {
            return fail();
        }
        std::uint64_t low = 0;
        for (const char digit : digits) {
            low = (low * 10 + static_cast<std::uint64_t>(digit - '0')) & 0xFFFFFFFFU;
        }
        return wrapped(negative ? -static_cast<std::int64_t>(low) : static_cast<std::int64_t>(low));
    }

    // An optional sign, digits with an optional decimal point (at least one digit), and an
    // optional exponent (e or E, an optional sign, digits); converted at double precision by the
    // C library, failing beyond its range. Rounding it to single precision is the caller's.
    std::optional<double> singlePrecision()
    {
        if (!ready()) {
            return std::nullopt;
        }
        const std::size_t start = next_;
        if (at('-') || at('+')) {
            ++next_;
        }
        std::size_t digits = 0;
        for (; digitAt(next_); ++next_) {
            ++digits;
        }
        if (at('.') && (digits > 0 || digitAt(next_ + 1))) {
            ++next_;
            for (; digitAt(next_); ++next_) {
                ++digits;
            }
        }
        if (digits == 0) {
            return fail();
        }
        if (at('e') || at('E')) {
            std::size_t exponent = next_ + 1;
            if (exponent < bytes_.size() && (bytes_[exponent] == '-' || bytes_[exponent] == '+')) {
                ++exponent;
            }
            if (digitAt(exponent)) {
                for (next_ = exponent; digitAt(next_); ++next_) {
                }
            } else if (!rules_.keeps(rule::dangling)) {
                return fail();
            }
        }
        if (!endsHere()) {
            return fail();
        }
        const double value = std::strtod(bytes_.substr(start, next_ - start).c_str(), nullptr);
        if (std::isinf(value) && rules_.keeps(rule::doubleRange)) {
            return fail();
        }
        if (std::isinf(single(value)) && !rules_.keeps(rule::singleRange)) {
            return fail();
        }
        return value;
    }

    // The next byte that is not white space.
    std::optional<char> character()
    {
        if (!ready()) {
            return std::nullopt;
        }
        return bytes_[next_++];
    }

    // The run of bytes up to the next white space; empty at the end of the input.
    std::string word()
    {
        if (!ready()) {
            return "";
        }
        const std::size_t start = next_;
        while (next_ < bytes_.size() && !isWhiteSpace(bytes_[next_])) {
            ++next_;
        }
        return bytes_.substr(start, next_ - start);
    }

    // The text of the last whole number read.
    [[nodiscard]] const std::string& entry() const
    {
        return entry_;
    }

private:
    [[nodiscard]] bool isWhiteSpace(char byte) const
    {
        const bool others = byte == '\v' || byte == '\f' || byte == '\r';
        return byte == ' ' || byte == '\t' || byte == '\n' || (others && rules_.keeps(rule::whiteSpace));
    }
    [[nodiscard]] bool digitAt(std::size_t position) const
    {
        return position < bytes_.size() && bytes_[position] >= '0' && bytes_[position] <= '9';
    }
    [[nodiscard]] bool at(char byte) const
    {
        return next_ < bytes_.size() && bytes_[next_] == byte;
    }
    // Whether the number read so far may end here: anywhere, or only before white space.
    [[nodiscard]] bool endsHere() const
    {
        return rules_.keeps(rule::prefix) || next_ == bytes_.size() || isWhiteSpace(bytes_[next_]);
    }
    // Skips white space; false when the input has failed or ended.
    bool ready()
    {
        while (!failed_ && next_ < bytes_.size() && isWhiteSpace(bytes_[next_])) {
            ++next_;
        }
        if (next_ == bytes_.size()) {
            failed_ = true;
        }
        return !failed_;
    }
    std::nullopt_t fail()
    {
        if (rules_.keeps(rule::sticky)) {
            failed_ = true;
        } else {
            while (next_ < bytes_.size() && !isWhiteSpace(bytes_[next_])) {
                ++next_;
            }
        }
        return std::nullopt;
    }

    std::string bytes_;
    const Rules& rules_;
    std::size_t next_ = 0;
    bool failed_ = false;
    std::string entry_;
};

// Each program's dialogue, writing into `out` until it ends (or `out` is full).
struct Output {
    std::string text;
    std::size_t limit;
    [[nodiscard]] bool full() const
    {
        return text.size() >= limit;
    }
    Output& operator<<(const std::string& more)
    {
        text += more;
        return *this;
    }
    Output& operator<<(std::int64_t value)
    {
        text += std::to_string(value);
        return *this;
    }
};

// Whole-number arithmetic: wrapped to 32 bits, or kept in 64 when that rule is undone.
std::int64_t whole(std::uint64_t exact, const Rules& rules)
{
    const auto value = static_cast<std::int64_t>(exact);
    return rules.keeps(rule::wrap) ? wrapped(value) : value;
}

void exprcalc(Reads& in, Output& out, const Rules& rules)
{
    out << "Enter expression: ";
    const std::string input = in.word();
    std::int64_t firstNumber = 0;
    std::int64_t secondNumber = 0;
    char opertor = ' ';
    for (const char c : input) {
        if (c == '*' || c == '/' || c == '+' || c == '-' || c == '%') {
            if (opertor != ' ' && !rules.keeps(rule::secondTakesAll)) {
                secondNumber = 0;
            }
            if (opertor == ' ' || rules.keeps(rule::lastOperator)) {
                opertor = c;
            }
        } else {
            const int code =
                rules.keeps(rule::signedBytes) ? static_cast<signed char>(c) : static_cast<unsigned char>(c);
            std::int64_t& operand = opertor == ' ' ? firstNumber : secondNumber;
            operand = whole(bits(operand) * 10U + bits(code - 48), rules);
        }
    }
    if (opertor == '*') {
        out << "Result: " << whole(bits(firstNumber) * bits(secondNumber), rules) << "\n";
    } else if (opertor == '/' && secondNumber != 0) {
        out << "Result: " << whole(bits(quotient(firstNumber, secondNumber, rules)), rules) << "\n";
    } else if (opertor == '%' && secondNumber != 0) {
        const std::int64_t times = quotient(firstNumber, secondNumber, rules);
        out << "Result: " << whole(bits(firstNumber) - bits(times) * bits(secondNumber), rules) << "\n";
    } else if (opertor == '+') {
        out << "Result: " << whole(bits(secondNumber) + bits(firstNumber), rules) << "\n";
    } else if (opertor == '-') {
        out << "Result: " << whole(bits(firstNumber) - bits(secondNumber), rules) << "\n";
    } else {
        out << "Error!\n";
    }
}

// posavg, posproduct and bookavg end their list at the end of input or at an entry they cannot
// read, as their end value does.
void posavg(Reads& in, Output& out, const Rules& rules)
{
    std::int64_t positiveCount = 0;
    std::int64_t sum = 0;
    for (;;) {
        out << "Enter a number: ";
        const auto input = in.whole();
        if (!input || (rules.keeps(rule::endValue) ? *input == -99 : in.entry() == "-99")) {
            break;
        }
        if (*input > 0 || (*input == 0 && !rules.keeps(rule::positiveOnly))) {
            positiveCount = whole(bits(positiveCount) + 1U, rules);
            sum = whole(bits(sum) + bits(*input), rules);
        }
    }
    if (positiveCount > 0) {
        out << "Average of positive numbers: " << whole(bits(quotient(sum, positiveCount, rules)), rules) << "\n";
    } else {
        out << "There are no positive numbers.\n";
    }
}

void posproduct(Reads& in, Output& out, const Rules& rules)
{
    std::int64_t product = 1;
    for (;;) {
        out << "Enter a value: ";
        const auto value = in.whole();
        if (!value || (rules.keeps(rule::endValue) ? *value == 0 : in.entry() == "0")) {
            break;
        }
        if (*value > 0 || !rules.keeps(rule::positiveOnly)) {
            product = whole(bits(product) * bits(*value), rules);
        }
    }
    out << "Total product: " << product << "\n";
}

void bookavg(Reads& in, Output& out, const Rules& rules)
{
    double totalPrice = 0; // single precision, unless that rule is undone
    std::int32_t numberOfBooks = 0;
    for (;;) {
        out << "Enter book price: ";
        const auto entry = in.singlePrecision();
        if (!entry || (rules.keeps(rule::endInSingle) ? single(*entry) : *entry) == -99.0) {
            break;
        }
        const double price = rules.keeps(rule::readRounded) ? single(*entry) : *entry;
        totalPrice = rules.keeps(rule::sumRounded) ? single(totalPrice + price) : totalPrice + price;
        ++numberOfBooks;
    }
    if (numberOfBooks > 0) {
        const double average = totalPrice / numberOfBooks;
        out << "Price average: " << general(rules.keeps(rule::averageRounded) ? single(average) : average) << "\n";
    }
}

// The fixed-count programs count an entry that cannot be read as 0.
std::int32_t fixedCount(std::int32_t count, const Rules& rules)
{
    return rules.keeps(rule::count) ? count : count + 1;
}
std::int32_t nextEntry(Reads& in, std::int32_t last, const Rules& rules)
{
    return in.whole().value_or(rules.keeps(rule::failedIsZero) ? 0 : last);
}

void signavg(Reads& in, Output& out, const Rules& rules)
{
    std::int64_t positiveSum = 0;
    std::int64_t negativeSum = 0;
    std::int32_t input = 0;
    for (int i = 0; i < fixedCount(20, rules); ++i) {
        out << "Enter a number: ";
        input = nextEntry(in, input, rules);
        std::int64_t& sum = input >= 0 ? positiveSum : negativeSum;
        sum = whole(bits(sum) + bits(input), rules);
    }
    out << "Positive Average: " << quotient(positiveSum, 20, rules) << "\n";
    out << "Negative Average: " << quotient(negativeSum, 20, rules) << "\n";
}

void signcount(Reads& in, Output& out, const Rules& rules)
{
    std::int32_t positiveCount = 0;
    std::int32_t input = 0;
    for (int i = 0; i < fixedCount(20, rules); ++i) {
        out << "Enter a number: ";
        input = nextEntry(in, input, rules);
        positiveCount += input > 0 || (input == 0 && rules.keeps(rule::zeroIsPositive)) ? 1 : 0;
    }
    out << "Positive: " << positiveCount << "\n";
    out << "Negative: " << 20 - positiveCount << "\n";
}

void evencount(Reads& in, Output& out, const Rules& rules)
{
    std::int32_t evenCount = 0;
    std::int32_t input = 0;
    for (int i = 0; i < fixedCount(50, rules); ++i) {
        out << "Enter a number: ";
        input = nextEntry(in, input, rules);
        const bool even = rules.keeps(rule::oddNegatives) ? remainder(input, 2) == 0 : remainder(input, 2) != 1;
        evenCount += even ? 1 : 0;
    }
    out << "Even count: " << evenCount << "\n";
}

// The smallest divisor of n above 1 (n itself for a prime), for n of 2 or more.
std::int64_t smallestDivisor(std::int64_t n, const Rules& rules)
{
    for (std::int64_t d = 2; rules.keeps(rule::squareRoot) ? d * d <= n : d * d < n; ++d) {
        if (n % d == 0) {
            return d;
        }
    }
    return n;
}

void primecheck(Reads& in, Output& out, const Rules& rules)
{
    out << "Enter a number: ";
    const std::int32_t number = in.whole().value_or(0);
    if (number <= 1) {
        if (!rules.keeps(rule::tooSmall)) {
            out << "It's a prime number\n";
        }
        return;
    }
    out << (smallestDivisor(number, rules) == number ? "It's a prime number\n" : "No it's not a prime number\n");
}

void topdivisor(Reads& in, Output& out, const Rules& rules)
{
    out << "Enter a number: ";
    const std::int32_t number = in.whole().value_or(0);
    if (number <= 0) {
        if (!rules.keeps(rule::tooSmall)) {
            out << "Greatest divisor: 1\n";
        }
        return;
    }
    const std::int64_t divisor = number == 1 ? 1 : smallestDivisor(number, rules);
    out << "Greatest divisor: " << (divisor == number ? 1 : number / divisor) << "\n";
}

void sixthpower(Reads& in, Output& out, const Rules& rules)
{
    out << "Enter a number: ";
    const auto entry = in.singlePrecision();
    if (!entry && !rules.keeps(rule::failedIsZero)) {
        return;
    }
    const double number = !entry ? 0.0 : rules.keeps(rule::readRounded) ? single(*entry) : *entry;
    double power = 1;
    for (int i = 1; i <= 6; ++i) {
        power = rules.keeps(rule::productRounded) ? single(power * number) : power * number;
    }
    out << "To the 6th power: " << general(single(power));
}

void fibline(Reads& in, Output& out, const Rules& rules)
{
    out << "Enter a number: ";
    std::int32_t number = in.whole().value_or(0);
    if (number <= 2 && rules.keeps(rule::tooSmall)) {
        return;
    }
    std::int64_t previous = 1;
    std::int64_t current = 2;
    out << current << ", ";
    for (; number > 0 && !out.full(); --number) {
        const std::int64_t next = whole(bits(current) + bits(previous), rules);
        out << next << ", ";
        previous = current;
        current = next;
    }
}

// charkind ends at the end of its input, its output ending with the prompt that was waiting.
void charkind(Reads& in, Output& out, const Rules& rules)
{
    for (;;) {
        out << "Enter a character: ";
        const auto letter = in.character();
        if (!letter || out.full()) {
            break;
        }
        const auto code = static_cast<signed char>(*letter); // bytes above 127 are negative codes
        const auto byte = static_cast<unsigned char>(*letter);
        const bool latin1Letter = byte >= 192 && byte != 215 && byte != 247;
        if ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') ||
            (latin1Letter && !rules.keeps(rule::signedBytes))) {
            out << "It's a letter\n";
        } else if (code >= '0' && code <= '9') {
            out << "It's a number\n";
        } else {
            out << "It's a special character\n";
        }
    }
}

const std::map<std::string, std::function<void(Reads&, Output&, const Rules&)>, std::less<>> programs = {
    {"exprcalc", exprcalc},     {"posavg", posavg},         {"posproduct", posproduct}, {"bookavg", bookavg},
    {"signavg", signavg},       {"signcount", signcount},   {"evencount", evencount},   {"primecheck", primecheck},
    {"topdivisor", topdivisor}, {"sixthpower", sixthpower}, {"fibline", fibline},       {"charkind", charkind},
};

} // namespace

std::string modelOutput(const std::string& program, const std::string& input, std::size_t outputLimit,
                        const std::string& undone)
{
    const Rules rules(program, undone);
    Reads in(input, rules);
    Output out{"", outputLimit};
    programs.at(program)(in, out, rules);
    return out.text.substr(0, outputLimit);
}

std::vector<std::string> modelRules(const std::string& program)
{
    const auto& rules = rulesOf.at(program);
    return {rules.begin(), rules.end()};
}

std::vector<bool> rulesReached(const std::string& program, const std::string& input, std::size_t outputLimit)
{
    const std::string expected = modelOutput(program, input, outputLimit);
    std::vector<bool> reached;
    for (const std::string_view rule : rulesOf.at(program)) {
        reached.push_back(modelOutput(program, input, outputLimit, std::string(rule)) != expected);
    }
    return reached;
}
