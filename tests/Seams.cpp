#include "Seams.hpp"

#include <algorithm>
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
} // namespace seam

const std::map<std::string, std::vector<std::string_view>, std::less<>> seamsOfProgram = {
    {"posavg", {seam::endValue, seam::whiteSpace, seam::inEntry, seam::block, seam::writes}},
    {"posproduct", {seam::endValue, seam::whiteSpace, seam::inEntry, seam::block, seam::writes}},
    {"bookavg",
     {seam::endValue, seam::whiteSpace, seam::inEntry, seam::block, seam::writes, seam::farDigit, seam::farExponent}},
    {"sixthpower", {seam::block, seam::writes, seam::farDigit, seam::farExponent}},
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
        } else {
            crossed.push_back(dialogue.farExponent && hasFarExponent(input));
        }
    }
    return crossed;
}
