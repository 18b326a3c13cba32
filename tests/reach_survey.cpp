// How often the random dialogues reach each rule of the models, and cross each seam of
// the programs' readers, over many dialogues, and so how likely a run of the default
// size is to fail its reach check on a sound build. Runs the models only, never a
// program:
//
//     build/dev/tests/reach_survey [dialogues per program] [seed]
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Grammar.hpp"
#include "Model.hpp"
#include "Seams.hpp"

namespace {

// The chance that `n` dialogues, each reaching a rule with chance `p`, reach it fewer than
// `least` times: the lower tail of the binomial distribution.
double chanceOfFewer(std::size_t least, std::size_t n, double p)
{
    double sum = 0;
    for (std::size_t k = 0; k < least; ++k) {
        double logTerm = static_cast<double>(k) * std::log(p) + static_cast<double>(n - k) * std::log1p(-p);
        for (std::size_t i = 1; i <= k; ++i) { // the logarithm of n choose k
            logTerm += std::log(static_cast<double>(n - k + i) / static_cast<double>(i));
        }
        sum += std::exp(logTerm);
    }
    return sum;
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t dialogues = argc > 1 ? std::stoull(argv[1]) : 20000;
    const std::uint64_t seed = argc > 2 ? std::stoull(argv[2]) : 1;
    double failing = 0;
    double leastShare = 1;
    for (const std::string program : {"exprcalc", "posavg", "posproduct", "bookavg", "signavg", "signcount",
                                      "evencount", "primecheck", "topdivisor", "sixthpower", "fibline", "charkind"}) {
        Grammar grammar(seed, program);
        std::vector<std::string> rules = modelRules(program);
        for (const std::string& seam : seamsOf(program)) {
            rules.push_back("seam: " + seam);
        }
        std::vector<std::size_t> reached(rules.size());
        for (std::size_t n = 0; n < dialogues; ++n) {
            const Generated dialogue = grammar.dialogue();
            const std::string input = joined(dialogue.pieces);
            std::vector<bool> reaches = rulesReached(program, input, outputLimit);
            const std::vector<bool> crosses =
                seamsCrossed(program, dialogue, input, modelOutput(program, input, outputLimit));
            reaches.insert(reaches.end(), crosses.begin(), crosses.end());
            for (std::size_t r = 0; r < rules.size(); ++r) {
                reached[r] += reaches[r] ? 1U : 0U;
            }
        }
        std::printf("%s\n", program.c_str());
        for (std::size_t r = 0; r < rules.size(); ++r) {
            const double share = static_cast<double>(reached[r]) / static_cast<double>(dialogues);
            // Three standard errors below the share measured, for the chance of a failing run.
            const double low = share - 3 * std::sqrt(share * (1 - share) / static_cast<double>(dialogues));
            const double chance = chanceOfFewer(leastReach, dialoguesByDefault(program), std::max(low, 1e-9));
            failing += chance;
            leastShare = std::min(leastShare, share);
            std::printf("  %6.2f %%   %9.2e   %s\n", 100 * share, chance, rules[r].c_str());
        }
    }
    std::printf("(share of %zu dialogues that reached each rule or crossed each seam; the chance that a run of the "
                "default size, 200 dialogues, 400 for bookavg, reaches it fewer than %zu times)\nleast share %.2f %%; "
                "the chance that a run of the default size fails its reach check for some program: at most %.2e\n",
                dialogues, leastReach, 100 * leastShare, failing);
    return 0;
}
