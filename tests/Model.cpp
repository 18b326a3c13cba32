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
#include <utility>

namespace {

// Whole numbers are worked out in 64 bits and then wrapped to 32, as two's complement does.
std::int32_t wrapped(std::int64_t value)
{
    const auto low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) & 0xFFFFFFFFU);
    return low >= 0x80000000U ? static_cast<std::int32_t>(static_cast<std::int64_t>(low) - 0x100000000)
                              : static_cast<std::int32_t>(low);
}

// Division and remainder truncate toward zero, the remainder taking the sign of the dividend.
std::int32_t quotient(std::int32_t a, std::int32_t b)
{
    return wrapped(std::int64_t{a} / std::int64_t{b});
}
std::int32_t remainder(std::int32_t a, std::int32_t b)
{
    return wrapped(std::int64_t{a} % std::int64_t{b});
}

// Single precision: each stored result is the exact result rounded once to binary32. A double
// holds the exact sum, product or quotient of two floats, or rounds it innocuously (53 bits are
// more than twice 24 plus 2), so rounding the double to float gives the correctly rounded result.
float single(double exact)
{
    return static_cast<float>(exact);
}

// The general notation: at most six significant digits, exponent form outside 1e-4 to 1e6,
// trailing zeros dropped; an infinity or not a number as the C library writes it.
std::string general(float value)
{
    std::array<char, 64> text{};
    const int length = std::snprintf(text.data(), text.size(), "%g", static_cast<double>(value));
    return {text.data(), static_cast<std::size_t>(length)};
}

// The formatted reads, over the bytes of the whole input. Leading white space is skipped, the
// longest prefix that forms a value is taken, and a failed read fails every later one.
class Reads
{
public:
    explicit Reads(std::string bytes) : bytes_(std::move(bytes)) {}

    // An optional sign and decimal digits, within the 32-bit range.
    std::optional<std::int32_t> whole()
    {
        if (!ready()) {
            return std::nullopt;
        }
        const bool negative = at('-');
        if (at('-') || at('+')) {
            ++next_;
        }
        const std::size_t first = next_;
        while (digitAt(next_)) {
            ++next_;
        }
        std::string digits = bytes_.substr(first, next_ - first);
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
        if (first == next_ || digits.size() > 10) {
            return fail();
        }
        const std::int64_t magnitude = digits.empty() ? 0 : std::stoll(digits);
        const std::int64_t value = negative ? -magnitude : magnitude;
        if (value < INT32_MIN || value > INT32_MAX) {
            return fail();
        }
        return static_cast<std::int32_t>(value);
    }

    // An optional sign, digits with an optional decimal point (at least one digit), and an
    // optional exponent (e or E, an optional sign, digits); converted at double precision by the
    // C library, failing beyond its range, then rounded to single precision.
    std::optional<float> singlePrecision()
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
            }
        }
        const double value = std::strtod(bytes_.substr(start, next_ - start).c_str(), nullptr);
        if (std::isinf(value)) {
            return fail();
        }
        return single(value);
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

private:
    static bool isWhiteSpace(char byte)
    {
        return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r';
    }
    [[nodiscard]] bool digitAt(std::size_t position) const
    {
        return position < bytes_.size() && bytes_[position] >= '0' && bytes_[position] <= '9';
    }
    [[nodiscard]] bool at(char byte) const
    {
        return next_ < bytes_.size() && bytes_[next_] == byte;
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
        failed_ = true;
        return std::nullopt;
    }

    std::string bytes_;
    std::size_t next_ = 0;
    bool failed_ = false;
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
    Output& operator<<(std::int32_t value)
    {
        text += std::to_string(value);
        return *this;
    }
};

void exprcalc(Reads& in, Output& out)
{
    out << "Enter expression: ";
    const std::string input = in.word();
    std::int32_t firstNumber = 0;
    std::int32_t secondNumber = 0;
    char opertor = ' ';
    for (const char c : input) {
        if (c == '*' || c == '/' || c == '+' || c == '-' || c == '%') {
            opertor = c;
        } else {
            const int digit = static_cast<signed char>(c) - 48;
            std::int32_t& operand = opertor == ' ' ? firstNumber : secondNumber;
            operand = wrapped(std::int64_t{operand} * 10 + digit);
        }
    }
    if (opertor == '*') {
        out << "Result: " << wrapped(std::int64_t{firstNumber} * secondNumber) << "\n";
    } else if (opertor == '/' && secondNumber != 0) {
        out << "Result: " << quotient(firstNumber, secondNumber) << "\n";
    } else if (opertor == '%' && secondNumber != 0) {
        out << "Result: " << remainder(firstNumber, secondNumber) << "\n";
    } else if (opertor == '+') {
        out << "Result: " << wrapped(std::int64_t{secondNumber} + firstNumber) << "\n";
    } else if (opertor == '-') {
        out << "Result: " << wrapped(std::int64_t{firstNumber} - secondNumber) << "\n";
    } else {
        out << "Error!\n";
    }
}

// posavg, posproduct and bookavg end their list at the end of input or at an entry they cannot
// read, as their end value does.
void posavg(Reads& in, Output& out)
{
    std::int32_t positiveCount = 0;
    std::int32_t sum = 0;
    for (;;) {
        out << "Enter a number: ";
        const auto input = in.whole();
        if (!input || *input == -99) {
            break;
        }
        if (*input > 0) {
            positiveCount = wrapped(std::int64_t{positiveCount} + 1);
            sum = wrapped(std::int64_t{sum} + *input);
        }
    }
    if (positiveCount > 0) {
        out << "Average of positive numbers: " << quotient(sum, positiveCount) << "\n";
    } else {
        out << "There are no positive numbers.\n";
    }
}

void posproduct(Reads& in, Output& out)
{
    std::int32_t product = 1;
    for (;;) {
        out << "Enter a value: ";
        const auto value = in.whole();
        if (!value || *value == 0) {
            break;
        }
        if (*value > 0) {
            product = wrapped(std::int64_t{product} * *value);
        }
    }
    out << "Total product: " << product << "\n";
}

void bookavg(Reads& in, Output& out)
{
    float totalPrice = 0;
    std::int32_t numberOfBooks = 0;
    for (;;) {
        out << "Enter book price: ";
        const auto price = in.singlePrecision();
        if (!price || *price == -99.0F) {
            break;
        }
        totalPrice = single(static_cast<double>(totalPrice) + static_cast<double>(*price));
        ++numberOfBooks;
    }
    if (numberOfBooks > 0) {
        out << "Price average: " << general(single(static_cast<double>(totalPrice) / numberOfBooks)) << "\n";
    }
}

// The fixed-count programs count an entry that cannot be read as 0.
void signavg(Reads& in, Output& out)
{
    std::int32_t positiveSum = 0;
    std::int32_t negativeSum = 0;
    for (int i = 0; i < 20; ++i) {
        out << "Enter a number: ";
        const std::int32_t input = in.whole().value_or(0);
        std::int32_t& sum = input >= 0 ? positiveSum : negativeSum;
        sum = wrapped(std::int64_t{sum} + input);
    }
    out << "Positive Average: " << quotient(positiveSum, 20) << "\n";
    out << "Negative Average: " << quotient(negativeSum, 20) << "\n";
}

void signcount(Reads& in, Output& out)
{
    std::int32_t positiveCount = 0;
    for (int i = 0; i < 20; ++i) {
        out << "Enter a number: ";
        positiveCount += in.whole().value_or(0) >= 0 ? 1 : 0;
    }
    out << "Positive: " << positiveCount << "\n";
    out << "Negative: " << 20 - positiveCount << "\n";
}

void evencount(Reads& in, Output& out)
{
    std::int32_t evenCount = 0;
    for (int i = 0; i < 50; ++i) {
        out << "Enter a number: ";
        evenCount += remainder(in.whole().value_or(0), 2) == 0 ? 1 : 0;
    }
    out << "Even count: " << evenCount << "\n";
}

// The smallest divisor of n above 1 (n itself for a prime), for n of 2 or more.
std::int64_t smallestDivisor(std::int64_t n)
{
    for (std::int64_t d = 2; d * d <= n; ++d) {
        if (n % d == 0) {
            return d;
        }
    }
    return n;
}

void primecheck(Reads& in, Output& out)
{
    out << "Enter a number: ";
    const std::int32_t number = in.whole().value_or(0);
    if (number <= 1) {
        return;
    }
    out << (smallestDivisor(number) == number ? "It's a prime number\n" : "No it's not a prime number\n");
}

void topdivisor(Reads& in, Output& out)
{
    out << "Enter a number: ";
    const std::int32_t number = in.whole().value_or(0);
    if (number <= 0) {
        return;
    }
    const std::int64_t divisor = number == 1 ? 1 : smallestDivisor(number);
    out << "Greatest divisor: " << static_cast<std::int32_t>(divisor == number ? 1 : number / divisor) << "\n";
}

void sixthpower(Reads& in, Output& out)
{
    out << "Enter a number: ";
    const float number = in.singlePrecision().value_or(0.0F);
    float power = 1;
    for (int i = 1; i <= 6; ++i) {
        power = single(static_cast<double>(power) * static_cast<double>(number));
    }
    out << "To the 6th power: " << general(power);
}

void fibline(Reads& in, Output& out)
{
    out << "Enter a number: ";
    std::int32_t number = in.whole().value_or(0);
    if (number <= 2) {
        return;
    }
    std::int32_t previous = 1;
    std::int32_t current = 2;
    out << current << ", ";
    for (; number > 0 && !out.full(); --number) {
        const std::int32_t next = wrapped(std::int64_t{current} + previous);
        out << next << ", ";
        previous = current;
        current = next;
    }
}

// charkind ends at the end of its input, its output ending with the prompt that was waiting.
void charkind(Reads& in, Output& out)
{
    for (;;) {
        out << "Enter a character: ";
        const auto letter = in.character();
        if (!letter || out.full()) {
            break;
        }
        const auto code = static_cast<signed char>(*letter); // bytes above 127 are negative codes
        if ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z')) {
            out << "It's a letter\n";
        } else if (code >= '0' && code <= '9') {
            out << "It's a number\n";
        } else {
            out << "It's a special character\n";
        }
    }
}

const std::map<std::string, std::function<void(Reads&, Output&)>> programs = {
    {"exprcalc", exprcalc},     {"posavg", posavg},         {"posproduct", posproduct}, {"bookavg", bookavg},
    {"signavg", signavg},       {"signcount", signcount},   {"evencount", evencount},   {"primecheck", primecheck},
    {"topdivisor", topdivisor}, {"sixthpower", sixthpower}, {"fibline", fibline},       {"charkind", charkind},
};

} // namespace

std::string modelOutput(const std::string& program, const std::string& input, std::size_t outputLimit)
{
    Reads in(input);
    Output out{"", outputLimit};
    programs.at(program)(in, out);
    return out.text.substr(0, outputLimit);
}
