// Random dialogues: every program is given inputs generated from a grammar that
// favours what breaks readers and arithmetic, and its output is compared with
// that of a model written from the program's description. The seed is printed;
// CONSOLESET_SEED=<n> repeats a run and CONSOLESET_RANDOM_CASES=<n> sets how many
// dialogues each program gets. A failing input is shrunk before it is shown.
#include <algorithm>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <random>

#include "Grammar.hpp"
#include "Model.hpp"
#include "ProgramCases.hpp"
#include "ProgramRunner.hpp"
#include "Seams.hpp"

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

std::size_t dialoguesPerProgram(const std::string& program)
{
    const std::string given = fromEnvironment("CONSOLESET_RANDOM_CASES");
    return given.empty() ? dialoguesByDefault(program) : std::stoull(given);
}

// Windows programs read text: byte 0x1A ends their input.
std::string asRead(const std::string& input)
{
    return windowsPrograms() ? input.substr(0, input.find('\x1a')) : input;
}

// Programs write not a number with or without a sign, as their processor makes it.
std::string withUnsignedNotANumber(std::string text)
{
    for (std::size_t at = text.find("-nan"); at != std::string::npos; at = text.find("-nan", at)) {
        text.erase(at, 1);
    }
    return text;
}

struct Comparison {
    Outcome outcome;
    std::string expected;
    bool same = false;
};

Comparison compare(const std::string& program, const std::string& input, const Delivery& delivery)
{
    Comparison c;
    c.outcome = runBatch(program, input, defaultTimeout, outputLimit,
                         {.input = delivery.fromFile ? Source::File : Source::Pipe, .pauseAt = delivery.pauseAt});
    c.expected = modelOutput(program, asRead(input), outputLimit);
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
Pieces shrunk(const std::string& program, Pieces pieces, const Delivery& delivery)
{
    std::size_t runsLeft = 400;
    const auto stillFails = [&](const Pieces& candidate) {
        if (runsLeft == 0) {
            return false;
        }
        --runsLeft;
        return !compare(program, joined(candidate), delivery).same;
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
    const std::size_t dialogues = dialoguesPerProgram(program);
    std::cout << "random dialogues of " << program << ": " << dialogues << " from seed " << seed
              << " (CONSOLESET_SEED=" << seed << " repeats them)" << std::endl;
    Grammar grammar(seed, program);
    const std::vector<std::string> rules = modelRules(program);
    std::vector<std::size_t> reached(rules.size());
    const std::vector<std::string> seams = seamsOf(program);
    std::vector<std::size_t> crossed(seams.size());
    for (std::size_t n = 0; n < dialogues; ++n) {
        const Generated dialogue = grammar.dialogue();
        const Pieces& pieces = dialogue.pieces;
        const std::string input = joined(pieces);
        const std::string read = asRead(input);
        const std::vector<bool> reaches = rulesReached(program, read, outputLimit);
        for (std::size_t r = 0; r < rules.size(); ++r) {
            reached[r] += reaches[r] ? 1U : 0U;
        }
        const Comparison first = compare(program, input, dialogue.delivery);
        const std::vector<bool> crosses = seamsCrossed(program, dialogue, read, first.expected);
        for (std::size_t s = 0; s < seams.size(); ++s) {
            crossed[s] += crosses[s] ? 1U : 0U;
        }
        if (first.same) {
            continue;
        }
        // The smallest input that still fails is shown with its run; a failure that does not come
        // again (a run out of time on a busy machine, say) is shown as it was first seen.
        const std::string smallest = joined(shrunk(program, pieces, dialogue.delivery));
        const Comparison again = compare(program, smallest, dialogue.delivery);
        const bool failsAgain = !again.same;
        const Comparison& c = failsAgain ? again : first;
        // Inputs and outputs can run to megabytes: each is shown as far as its first 4,000 bytes.
        const auto shown = [](const std::string& text) { return excerpt(text, 0, 4000); };
        ADD_FAILURE() << "dialogue " << n << " of seed " << seed << " differs from the model"
                      << (failsAgain ? "; the smallest input found,\n" : ", and did not when run again,\n")
                      << (dialogue.delivery.fromFile ? "  (given from a file)\n" : "")
                      << (dialogue.delivery.pauseAt > 0
                              ? "  (through a pipe, the rest written once byte " +
                                    std::to_string(dialogue.delivery.pauseAt) + " was reached and read)\n"
                              : "")
                      << "  input:   " << shown(failsAgain ? smallest : input) << "\n"
                      << "  program: " << shown(c.outcome.output) << "\n"
                      << "  model:   " << shown(c.expected) << "\n"
                      << "  standard error " << shown(c.outcome.errors) << ", status " << c.outcome.exitCode
                      << ", signal " << c.outcome.signal << (c.outcome.timedOut ? ", did not end in time" : "")
                      << (c.outcome.truncated ? ", output cut at its limit" : "")
                      << (failsAgain ? "\n  first input, before shrinking: " + shown(input) : "");
        return;
    }
    // Only a dialogue that reaches a rule could tell a program that misses it from a sound one.
    std::cout << "dialogues of " << dialogues << " that reached each rule of " << program << "'s model:\n";
    for (std::size_t r = 0; r < rules.size(); ++r) {
        std::cout << std::setw(8) << reached[r] << "  " << rules[r] << "\n";
    }
    if (!seams.empty()) {
        std::cout << "and that crossed each seam of its readers and arithmetic:\n";
        for (std::size_t s = 0; s < seams.size(); ++s) {
            std::cout << std::setw(8) << crossed[s] << "  " << seams[s] << "\n";
        }
    }
    std::cout << std::flush;
    if (dialogues < dialoguesByDefault(program)) {
        std::cout << "(too few dialogues to require that every rule is reached)" << std::endl;
        return;
    }
    for (std::size_t r = 0; r < rules.size(); ++r) {
        EXPECT_GE(reached[r], leastReach)
            << "the rule \"" << rules[r] << "\" of " << program << " was reached by " << reached[r] << " of "
            << dialogues << " dialogues of seed " << seed << ": a program that misses it could pass";
    }
    for (std::size_t s = 0; s < seams.size(); ++s) {
        EXPECT_GE(crossed[s], leastReach)
            << "the seam \"" << seams[s] << "\" of " << program << " was crossed by " << crossed[s] << " of "
            << dialogues << " dialogues of seed " << seed << ": a program that slips there could pass";
    }
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, RandomDialogue,
                         testing::Values("exprcalc", "posavg", "posproduct", "bookavg", "signavg", "signcount",
                                         "evencount", "primecheck", "topdivisor", "sixthpower", "fibline", "charkind"),
                         [](const testing::TestParamInfo<std::string>& param) { return param.param; });

} // namespace
