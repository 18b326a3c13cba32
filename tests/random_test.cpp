// Random dialogues: every program is given inputs generated from a grammar that
// favours what breaks readers and arithmetic, and its output is compared with
// that of a model written from the program's description. The seed is printed;
// CONSOLESET_SEED=<n> repeats a run and CONSOLESET_RANDOM_CASES=<n> sets how many
// dialogues each program gets. A failing input is shrunk before it is shown.
#include <algorithm>
#include <cstdint>
#include <iostream>
#include <random>

#include "Model.hpp"
#include "ProgramCases.hpp"
#include "ProgramRunner.hpp"

namespace {

std::uint64_t seedOfRun()
{
    const std::string given = fromEnvironment("CONSOLESET_SEED");
    if (!given.empty()) {
        return std::stoull(given);
    }
    std::random_device device;
    return std::uint64_t{device()} << 32U | device();
}

std::size_t dialoguesPerProgram()
{
    const std::string given = fromEnvironment("CONSOLESET_RANDOM_CASES");
    return given.empty() ? 200 : std::stoull(given);
}

// The same for every build of the suite, unlike std::hash: FNV-1a.
std::uint64_t hashOf(const std::string& text)
{
    std::uint64_t hash = 14695981039346656037U;
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211U;
    }
    return hash;
}

// An input as its pieces, entries and the white space between them, so that a failing input can
// be shrunk piece by piece.
using Pieces = std::vector<std::string>;

std::string joined(const Pieces& pieces)
{
    std::string input;
    for (const std::string& piece : pieces) {
        input += piece;
    }
    return input;
}

class Grammar
{
public:
    explicit Grammar(std::uint64_t seed) : random_(seed) {}

    Pieces dialogue(const std::string& program)
    {
        pieces_.clear();
        if (program == "exprcalc") {
            add(chance(20) ? bytes(1 + below(24)) : expression());
            if (chance(30)) {
                add(expression());
            }
        } else if (program == "posavg" || program == "posproduct") {
            const std::string endValue =
                program == "posavg" ? pick({"-99", "-099", "-0000099"}) : pick({"0", "-0", "000"});
            for (std::size_t n = chance(10) ? below(300) : below(30); n > 0; --n) {
                add(chance(3) ? endValue : whole());
            }
            if (chance(80)) {
                add(endValue);
            }
            if (chance(30)) {
                add(whole());
            }
        } else if (program == "bookavg") {
            const bool longList = chance(30);
            // After a price of hundreds of millions, whose single-precision neighbours lie 8 to 64
            // apart, prices below 4 leave the total as it was, however many there are.
            const bool smallAfterLarge = longList && chance(50);
            if (smallAfterLarge) {
                add(std::to_string(1 + below(9)) + digits(8) + "." + digits(2));
            }
            for (std::size_t n = longList ? 300 + below(1700) : below(40); n > 0; --n) {
                if (smallAfterLarge) {
                    add(std::to_string(below(4)) + "." + digits(2));
                } else {
                    add(!longList ? price() : chance(80) ? shopPrice() : ordinaryPrice());
                }
            }
            if (chance(80)) {
                add(pick({"-99", "-99.0", "-9.9e1", "-98.999999", "-99.00000001", "-0099"}));
            }
            if (chance(30)) {
                add(price());
            }
        } else if (program == "signavg" || program == "signcount" || program == "evencount") {
            const std::size_t count = program == "evencount" ? 50 : 20;
            for (std::size_t n = count - 5 + below(10); n > 0; --n) {
                add(whole());
            }
        } else if (program == "primecheck" || program == "topdivisor" || program == "fibline") {
            add(chance(30) && program != "fibline" ? std::to_string(1 + below(2147483647)) : whole());
            if (chance(20)) {
                add(whole());
            }
        } else if (program == "sixthpower") {
            add(price());
            if (chance(20)) {
                add(price());
            }
        } else if (program == "charkind") {
            for (std::size_t n = below(40); n > 0; --n) {
                pieces_.push_back(bytes(1 + below(8)));
            }
        }
        endEarly();
        return pieces_;
    }

private:
    std::size_t below(std::size_t bound)
    {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_);
    }
    bool chance(std::size_t percent)
    {
        return below(100) < percent;
    }
    std::string pick(const std::vector<std::string>& options)
    {
        return options[below(options.size())];
    }
    std::string digits(std::size_t count)
    {
        std::string text;
        for (std::size_t n = 0; n < count; ++n) {
            text += static_cast<char>('0' + below(10));
        }
        return text;
    }
    std::string bytes(std::size_t count)
    {
        std::string text;
        for (std::size_t n = 0; n < count; ++n) {
            text += static_cast<char>(below(256));
        }
        return text;
    }
    std::string sign()
    {
        return pick({"", "", "", "-", "+"});
    }
    std::string separator()
    {
        return pick({" ", " ", "\n", "\n", "\t", "\r\n", "\v", "\f", "\r", "  ", "\n\n", " \t ", ""});
    }
    void add(const std::string& entry)
    {
        pieces_.push_back(entry);
        pieces_.push_back(separator());
    }
    // The input may end anywhere: after an entry without a line end, or inside an entry.
    void endEarly()
    {
        if (!pieces_.empty() && chance(25)) {
            pieces_.pop_back();
        }
        if (!pieces_.empty() && chance(15)) {
            const std::size_t last = below(pieces_.size());
            pieces_.resize(last + 1);
            pieces_[last].resize(pieces_[last].empty() ? 0 : below(pieces_[last].size()));
        }
    }

    std::string junk()
    {
        if (chance(30)) {
            return bytes(1 + below(5));
        }
        return pick({"x", "abc", "inf",   "nan",  "0x10", ".",        "e5",
                     "-", "+",   "1,5",   "\xff", "\x80", "\xc3\xa9", std::string(1, '\0'),
                     "*", "%",   "12+30", "+-5",  "--5",  "-.",       "+.e1"});
    }
    std::string whole()
    {
        switch (below(10)) {
        case 0:
            return pick({"2147483647", "2147483648", "-2147483648", "-2147483649", "4294967295", "4294967296",
                         "-4294967296", "99999999999", "65536", "46341", "-99", "99", "0", "-0", "+0", "1", "2"});
        case 1:
            return sign() + digits(1 + below(10));
        case 2:
            return sign() + digits(11 + below(30));
        case 3:
            return sign() + std::string(1 + below(30), '0') + digits(below(11));
        case 4:
            return junk();
        case 5:
            return std::to_string(static_cast<std::int64_t>(below(2001)) - 1000) + pick({".5", "e3", "x", "-7"});
        default:
            return std::to_string(static_cast<std::int64_t>(below(201)) - 100);
        }
    }
    // A price in a shop: a few digits, a point and two more.
    std::string shopPrice()
    {
        return std::to_string(below(1000)) + "." + digits(2);
    }
    // Digits with a point somewhere, maybe an exponent: prices over many orders of magnitude.
    std::string ordinaryPrice()
    {
        std::string mantissa = digits(1 + below(7));
        mantissa.insert(below(mantissa.size() + 1), ".");
        if (mantissa == ".") {
            mantissa = "0.5";
        }
        const std::string exponent =
            chance(40) ? pick({"e", "E"}) + std::to_string(static_cast<int>(below(61)) - 30) : "";
        return (chance(10) ? "-" : "") + mantissa + exponent;
    }
    std::string price()
    {
        switch (below(12)) {
        case 0:
            return pick({"-99", "-99.0", "-9.9e1", "-98.999999", "-98.99999", "-99.0000001", "-99.000001", "-99.5",
                         "-990e-1", "-99.00000000000000000001", "-98.9999999999999999999"});
        case 1:
            return pick(
                {"3.4028234e38", "3.4028235e38", "3.4028236e38", "1e39",   "-1e39",           "1.7976931348623157e308",
                 "1e308",        "1e309",        "-1e309",       "2e308",  "1e-45",           "7e-46",
                 "7.1e-46",      "1.4e-45",      "1e-320",       "1e-400", "2.64e6",          "2.65e6",
                 "3e6",          "-2.65e6",      "1e22",         "1e23",   "9007199254740993"});
        case 2: {
            std::string run = digits(16 + below(120));
            run.insert(below(run.size() + 1), ".");
            return sign() + run + (chance(50) ? "e" + std::to_string(static_cast<int>(below(101)) - 50) : "");
        }
        case 3:
            return sign() + digits(1 + below(3)) + pick({"e", "E", "e+", "E-", "e-x", "e+-1", "."});
        case 4:
            return sign() + std::string(1 + below(40), '0') + ordinaryPrice();
        case 5:
            return junk();
        case 6:
            return sign() + digits(1 + below(3)) + pick({"e", "E"}) + sign() + digits(1 + below(25));
        default:
            return ordinaryPrice();
        }
    }
    std::string expression()
    {
        const std::string operators = "*/+-%";
        std::string word = chance(20) ? pick({"-", "+", "."}) : "";
        word += digits(below(12));
        for (std::size_t n = 1 + below(2); n > 0; --n) {
            word += operators[below(operators.size())];
            word += chance(10) ? pick({"-1", "0", "a", ".", "\xff"}) : digits(below(12));
        }
        return word;
    }

    std::mt19937_64 random_;
    Pieces pieces_;
};

// Programs write not a number with or without a sign, as their processor makes it.
std::string withUnsignedNotANumber(std::string text)
{
    for (std::size_t at = text.find("-nan"); at != std::string::npos; at = text.find("-nan", at)) {
        text.erase(at, 1);
    }
    return text;
}

constexpr std::size_t outputLimit = std::size_t{256} << 10U;

struct Comparison {
    Outcome outcome;
    std::string expected;
    bool same = false;
};

Comparison compare(const std::string& program, const std::string& input)
{
    Comparison c;
    c.outcome = runBatch(program, input, defaultTimeout, outputLimit);
    // Windows programs read text: byte 0x1A ends their input.
    c.expected = modelOutput(program, windowsPrograms() ? input.substr(0, input.find('\x1a')) : input, outputLimit);
    const Outcome& o = c.outcome;
    if (o.timedOut || !o.errors.empty()) {
        return c;
    }
    if (o.truncated) {
        // Only the start of an endless line is compared; the model's goes on as long.
        const std::size_t compared = std::min(o.output.size(), outputLimit);
        c.same = c.expected.size() == outputLimit && c.expected.compare(0, compared, o.output, 0, compared) == 0;
    } else {
        c.same = o.exitCode == 0 && withUnsignedNotANumber(o.output) == withUnsignedNotANumber(c.expected);
    }
    return c;
}

// The smallest input found, by dropping pieces and bytes of pieces, that still gives another
// output than the model's.
Pieces shrunk(const std::string& program, Pieces pieces)
{
    std::size_t runsLeft = 400;
    const auto stillFails = [&](const Pieces& candidate) {
        if (runsLeft == 0) {
            return false;
        }
        --runsLeft;
        return !compare(program, joined(candidate)).same;
    };
    for (bool progress = true; progress && runsLeft > 0;) {
        progress = false;
        for (std::size_t i = pieces.size(); i-- > 0;) {
            Pieces candidate = pieces;
            candidate.erase(candidate.begin() + static_cast<std::ptrdiff_t>(i));
            if (stillFails(candidate)) {
                pieces = candidate;
                progress = true;
            }
        }
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            for (std::size_t at = pieces[i].size(); at-- > 0;) {
                Pieces candidate = pieces;
                candidate[i].erase(at, 1);
                if (stillFails(candidate)) {
                    pieces = candidate;
                    progress = true;
                }
            }
        }
    }
    return pieces;
}

class RandomDialogue : public testing::TestWithParam<std::string>
{
};

TEST_P(RandomDialogue, GivesTheOutputOfTheModel)
{
    const std::string& program = GetParam();
    const std::uint64_t seed = seedOfRun();
    const std::size_t dialogues = dialoguesPerProgram();
    std::cout << "random dialogues of " << program << ": " << dialogues << " from seed " << seed
              << " (CONSOLESET_SEED=" << seed << " repeats them)" << std::endl;
    Grammar grammar(seed ^ hashOf(program));
    for (std::size_t n = 0; n < dialogues; ++n) {
        const Pieces pieces = grammar.dialogue(program);
        if (compare(program, joined(pieces)).same) {
            continue;
        }
        const std::string input = joined(shrunk(program, pieces));
        const Comparison c = compare(program, input);
        const auto shown = [](const std::string& text) { return testing::PrintToString(text.substr(0, 4000)); };
        ADD_FAILURE() << "dialogue " << n << " of seed " << seed
                      << " differs from the model; the smallest input found,\n"
                      << "  input:   " << testing::PrintToString(input) << "\n"
                      << "  program: " << shown(c.outcome.output) << "\n"
                      << "  model:   " << shown(c.expected) << "\n"
                      << "  standard error " << testing::PrintToString(c.outcome.errors) << ", status "
                      << c.outcome.exitCode << ", signal " << c.outcome.signal
                      << (c.outcome.timedOut ? ", did not end in time" : "")
                      << (c.outcome.truncated ? ", output cut at its limit" : "")
                      << "\n  first input, before shrinking: " << testing::PrintToString(joined(pieces));
        return;
    }
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, RandomDialogue,
                         testing::Values("exprcalc", "posavg", "posproduct", "bookavg", "signavg", "signcount",
                                         "evencount", "primecheck", "topdivisor", "sixthpower", "fibline", "charkind"),
                         [](const testing::TestParamInfo<std::string>& param) { return param.param; });

} // namespace
