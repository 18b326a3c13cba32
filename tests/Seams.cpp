#include "Seams.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string_view>

#include "Model.hpp"

namespace {

namespace seam {
constexpr std::string_view endValue = "4,096 entries a stretch: a multiple, give or take one, then the end value or "
                                      "an entry that fails";
constexpr std::string_view whiteSpace = "4,096 entries a stretch: a multiple, give or take one, then white space and "
                                        "the end of the input";
constexpr std::string_view inEntry = "4,096 entries a stretch: a multiple, give or take one, the last running into "
                                     "the end of the input";
constexpr std::string_view block = "an entry across a file's block boundary, at byte 65,536";
constexpr std::string_view writes = "an entry across two writes of a pipe";
constexpr std::string_view characters = "characters on both sides of a file's block boundary, at byte 65,536";
constexpr std::string_view characterWrites = "characters on both sides of two writes of a pipe";
constexpr std::string_view farDigit = "a non-zero digit beyond the 800 kept, then zeros, deciding the rounding";
constexpr std::string_view farExponent = "an exponent that moves the point past 800 digits";
constexpr std::string_view wideSignificand = "a significand past 64 bits, whose low 64 bits alone would be written "
                                             "otherwise";
constexpr std::string_view droppedThenMore = "a numeral that drops non-zero digits, then one read the long way "
                                             "that a digit remembered from it would round otherwise";
constexpr std::string_view smallestOperand = "-2147483648 as an operand, against a number other than 0 and -1";
constexpr std::string_view byMinusOne = "a number other than 0 and -2147483648 divided by -1, which negates it";
} // namespace seam

const std::map<std::string, std::vector<std::string_view>, std::less<>> seamsOfProgram = {
    {"exprcalc", {seam::smallestOperand, seam::byMinusOne}},
    {"posavg", {seam::endValue, seam::whiteSpace, seam::inEntry, seam::block, seam::writes}},
    {"posproduct", {seam::endValue, seam::whiteSpace, seam::inEntry, seam::block, seam::writes}},
    {"bookavg",
     {seam::endValue, seam::whiteSpace, seam::inEntry, seam::block, seam::writes, seam::farDigit, seam::farExponent,
      seam::wideSignificand, seam::droppedThenMore}},
    {"sixthpower", {seam::block, seam::writes, seam::farDigit, seam::farExponent, seam::wideSignificand}},
    {"charkind", {seam::characters, seam::characterWrites}},
};

// The seams of `program`, none for a program whose readers have none.
const std::vector<std::string_view>& seamsNamed(const std::string& program)
{
    static const std::vector<std::string_view> none;
    const auto found = seamsOfProgram.find(program);
    return found == seamsOfProgram.end() ? none : found->second;
}

const std::map<std::string, std::string, std::less<>> promptOf = {
    {"posavg", "Enter a number: "}, {"posproduct", "Enter a value: "}, {"bookavg", "Enter book price: "}};

bool isWhiteSpace(char byte)
{
    return std::string_view(" \t\n\v\f\r").find(byte) != std::string_view::npos;
}

bool isDigit(char byte)
{
    return byte >= '0' && byte <= '9';
}

// Whether bytes `at` - 1 and `at` both belong to an entry.
bool entryAcross(const std::string& input, std::size_t at)
{
    return at > 0 && at < input.size() && !isWhiteSpace(input[at - 1]) && !isWhiteSpace(input[at]);
}

// Whether the list took a multiple of 4,096 entries, give or take one, before it ended: one less
// than its prompts.
bool nearStretchBoundary(const std::string& program, const std::string& output)
{
    const std::string& prompt = promptOf.at(program);
    std::size_t prompts = 0;
    for (std::size_t at = output.find(prompt); at != std::string::npos; at = output.find(prompt, at + 1)) {
        ++prompts;
    }
    const std::size_t entries = prompts - 1;
    const std::size_t past = entries % stretchEntries;
    return entries + 1 >= stretchEntries && (past == 0 || past == 1 || past == stretchEntries - 1);
}

// The input with every digit of a numeral beyond its 800th significant digit made a zero.
std::string farDigitsZeroed(std::string input)
{
    std::size_t significant = 0;
    bool inNumeral = false;
    for (char& byte : input) {
        if (isDigit(byte)) {
            if (!inNumeral) {
                inNumeral = true;
                significant = 0;
            }
            if (significant > 0 || byte != '0') {
                ++significant;
            }
            if (significant > keptDigits) {
                byte = '0';
            }
        } else if (byte != '.') {
            inNumeral = false;
        }
    }
    return input;
}

// Whether the input holds a numeral of more than 800 digits whose exponent is above 800.
bool hasFarExponent(const std::string& input)
{
    std::size_t digits = 0;
    for (std::size_t at = 0; at < input.size(); ++at) {
        if (isDigit(input[at]) || input[at] == '.') {
            digits += input[at] == '.' ? 0U : 1U;
            continue;
        }
        if ((input[at] == 'e' || input[at] == 'E') && digits > keptDigits) {
            std::size_t next = at + 1;
            if (next < input.size() && (input[next] == '+' || input[next] == '-')) {
                ++next;
            }
            std::size_t exponent = 0;
            for (; next < input.size() && isDigit(input[next]) && exponent <= keptDigits; ++next) {
                exponent = exponent * 10 + static_cast<std::size_t>(input[next] - '0');
            }
            if (exponent > keptDigits) {
                return true;
            }
        }
        digits = 0;
    }
    return false;
}

// A numeral's mantissa, as a reader of single-precision numbers takes it: where its digits begin
// and end, with at most one point among them, and the power of ten that its digits, read as a whole
// number, are scaled by (its exponent less the digits after the point). Empty when no digits stand
// at `at`.
struct Mantissa {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::int64_t scale = 0;
};
Mantissa mantissaAt(const std::string& input, std::size_t at)
{
    Mantissa m{at, at};
    bool point = false;
    while (m.end < input.size() && (isDigit(input[m.end]) || (input[m.end] == '.' && !point))) {
        point = point || input[m.end] == '.';
        ++m.end;
    }
    if (std::none_of(input.begin() + static_cast<std::ptrdiff_t>(m.begin),
                     input.begin() + static_cast<std::ptrdiff_t>(m.end), isDigit)) {
        m.end = m.begin;
    }
    return m;
}

// The mantissas of the input, one after the other; the digits of an exponent belong to none.
std::vector<Mantissa> mantissas(const std::string& input)
{
    std::vector<Mantissa> found;
    for (std::size_t at = 0; at < input.size();) {
        const Mantissa m = mantissaAt(input, at);
        if (m.end == m.begin) {
            ++at;
            continue;
        }
        at = m.end;
        std::int64_t exponent = 0;
        if (at < input.size() && (input[at] == 'e' || input[at] == 'E')) {
            std::size_t next = at + 1;
            const bool negative = next < input.size() && input[next] == '-';
            if (next < input.size() && (input[next] == '+' || input[next] == '-')) {
                ++next;
            }
            if (next < input.size() && isDigit(input[next])) {
                for (at = next; at < input.size() && isDigit(input[at]); ++at) {
                    exponent = std::min<std::int64_t>(exponent * 10 + (input[at] - '0'), 1000000000);
                }
                exponent = negative ? -exponent : exponent;
            }
        }
        const std::size_t point = std::min(input.find('.', m.begin), m.end);
        found.push_back({m.begin, m.end, exponent - static_cast<std::int64_t>(m.end - std::min(point + 1, m.end))});
    }
    return found;
}

// The positions of a mantissa's significant digits, from its first non-zero one.
std::vector<std::size_t> significantDigits(const std::string& input, const Mantissa& m)
{
    std::vector<std::size_t> positions;
    for (std::size_t at = m.begin; at < m.end; ++at) {
        if (isDigit(input[at]) && (!positions.empty() || input[at] != '0')) {
            positions.push_back(at);
        }
    }
    return positions;
}

// The input with each significand of 20 to 800 digits that passes 2^64 replaced by its low 64 bits,
// written with as many digits.
std::string wideSignificandsWrapped(std::string input)
{
    for (const Mantissa& m : mantissas(input)) {
        const std::vector<std::size_t> positions = significantDigits(input, m);
        if (positions.size() < 20 || positions.size() > keptDigits) {
            continue;
        }
        std::string digits;
        std::uint64_t low = 0; // wraps at 2^64
        for (const std::size_t at : positions) {
            digits += input[at];
            low = low * 10U + static_cast<std::uint64_t>(input[at] - '0');
        }
        if (digits.size() == 20 && digits <= "18446744073709551615") {
            continue;
        }
        std::string wrapped = std::to_string(low);
        wrapped.insert(0, positions.size() - wrapped.size(), '0');
        for (std::size_t n = 0; n < positions.size(); ++n) {
            input[positions[n]] = wrapped[n];
        }
    }
    return input;
}

// The input with a digit 1 added after the last digit of every mantissa that follows one of more than
// 800 significant digits with a non-zero one beyond them, the dropped digit remembered, where a reader
// converts it the long way: of more than 15 significant digits, or scaled by a power of ten beyond 22,
// which is no exact double.
std::string droppedDigitRemembered(std::string input)
{
    const std::vector<Mantissa> found = mantissas(input);
    const auto drops = [&](const Mantissa& m) {
        const std::vector<std::size_t> positions = significantDigits(input, m);
        return positions.size() > keptDigits && std::any_of(positions.begin() + keptDigits, positions.end(),
                                                            [&](std::size_t at) { return input[at] != '0'; });
    };
    const auto first = std::find_if(found.begin(), found.end(), drops);
    for (auto m = found.end(); first != found.end() && m-- != first + 1;) { // from the end: positions before hold
        if (significantDigits(input, *m).size() > 15 || m->scale < -22 || m->scale > 22) {
            const bool hasPoint = input.find('.', m->begin) < m->end;
            input.insert(m->end, hasPoint ? "1" : ".1");
        }
    }
    return input;
}

// exprcalc's word, scanned by its rules: its two operands, as their 32 bits, and its operator.
struct Scanned {
    std::array<std::uint32_t, 2> operands{};
    char opertor = ' ';
};
Scanned scannedWord(const std::string& input)
{
    const std::size_t begin = std::min(input.size(), input.find_first_not_of(" \t\n\v\f\r"));
    const std::string word = input.substr(begin, input.find_first_of(" \t\n\v\f\r", begin) - begin);
    Scanned scanned;
    for (const char byte : word) {
        if (std::string_view("*/+-%").find(byte) != std::string_view::npos) {
            scanned.opertor = byte;
        } else {
            std::uint32_t& operand = scanned.operands.at(scanned.opertor == ' ' ? 0 : 1);
            operand = operand * 10U + static_cast<std::uint32_t>(static_cast<signed char>(byte) - '0');
        }
    }
    return scanned;
}

constexpr std::uint32_t smallest = 0x80000000U;
constexpr std::uint32_t minusOne = 0xFFFFFFFFU;

// Whether exprcalc's word has -2147483648 as an operand of an operation whose other operand is
// neither 0 nor -1.
bool smallestAsOperand(const std::string& input)
{
    const auto [operands, opertor] = scannedWord(input);
    const bool hasSmallest = operands[0] == smallest || operands[1] == smallest;
    const auto usable = [](std::uint32_t other) { return other != 0 && other != minusOne; };
    return opertor != ' ' && hasSmallest && usable(operands[0] == smallest ? operands[1] : operands[0]);
}

// Whether exprcalc's word divides a number other than 0 and -2147483648, the two that are their
// own negation, by -1.
bool dividedByMinusOne(const std::string& input)
{
    const auto [operands, opertor] = scannedWord(input);
    return opertor == '/' && operands[1] == minusOne && operands[0] != 0 && operands[0] != smallest;
}

} // namespace

std::vector<std::string> seamsOf(const std::string& program)
{
    const std::vector<std::string_view>& seams = seamsNamed(program);
    return {seams.begin(), seams.end()};
}

std::vector<bool> seamsCrossed(const std::string& program, const Generated& dialogue, const std::string& input,
                               const std::string& output)
{
    std::vector<bool> crossed;
    for (const std::string_view s : seamsNamed(program)) {
        if (s == seam::endValue || s == seam::whiteSpace || s == seam::inEntry) {
            const Ending wanted = s == seam::endValue     ? Ending::EndValueOrFailure
                                  : s == seam::whiteSpace ? Ending::WhiteSpace
                                                          : Ending::InEntry;
            crossed.push_back(dialogue.ending == wanted && nearStretchBoundary(program, output));
        } else if (s == seam::block || s == seam::characters) {
            crossed.push_back(dialogue.delivery.fromFile && entryAcross(input, blockBytes));
        } else if (s == seam::writes || s == seam::characterWrites) {
            crossed.push_back(entryAcross(input, dialogue.delivery.pauseAt));
        } else if (s == seam::farDigit) {
            const std::string zeroed = farDigitsZeroed(input);
            crossed.push_back(zeroed != input && modelOutput(program, zeroed, outputLimit) != output);
        } else if (s == seam::farExponent) {
            crossed.push_back(dialogue.farExponent && hasFarExponent(input));
        } else if (s == seam::wideSignificand) {
            const std::string wrapped = wideSignificandsWrapped(input);
            crossed.push_back(wrapped != input && modelOutput(program, wrapped, outputLimit) != output);
        } else if (s == seam::droppedThenMore) {
            const std::string remembered = droppedDigitRemembered(input);
            crossed.push_back(remembered != input && modelOutput(program, remembered, outputLimit) != output);
        } else if (s == seam::byMinusOne) {
            crossed.push_back(dividedByMinusOne(input));
        } else {
            crossed.push_back(smallestAsOperand(input));
        }
    }
    return crossed;
}
