/*
 * Checks the three programs that read a fixed number of whole numbers and print a tally: twenty
 * for signavg and signcount, fifty for evencount. Small builders turn an input and the expected
 * figures into a case holding the complete expected output, and the tables of cases go to the
 * batch runs. The dialogues at the end check the prompts step by step as entries are typed.
 */
#include "ProgramCases.hpp"

namespace {

// Must stay above the tables: their initializers call builders that read this string, and
// namespace-scope objects in one file are initialized in order of definition.
const std::string number = "Enter a number: ";

// Every entry ends with a line end, so whatever is appended next starts a new entry.
std::string entries(const std::string& entry, std::size_t times)
{
    return repeat(entry + "\n", times);
}
std::string range(int first, int last)
{
    std::string text;
    for (int n = first; n <= last; ++n) {
        text += std::to_string(n) + " ";
    }
    return text;
}

// All twenty prompts are expected even when input ends early or a read fails, since the remaining
// entries then count as zero.
Case signavg(const std::string& name, const std::string& input, const std::string& positive,
             const std::string& negative)
{
    return {name, "signavg", input,
            repeat(number, 20) + "Positive Average: " + positive + "\nNegative Average: " + negative + "\n"};
}
Case signcount(const std::string& name, const std::string& input, const std::string& positive,
               const std::string& negative)
{
    return {name, "signcount", input, repeat(number, 20) + "Positive: " + positive + "\nNegative: " + negative + "\n"};
}
Case evencount(const std::string& name, const std::string& input, const std::string& count)
{
    return {name, "evencount", input, repeat(number, 50) + "Even count: " + count + "\n"};
}

// Each sum is divided by twenty, not by how many entries had that sign. In the wrapping case,
// 2147483647 + 21 becomes -2147483628 in 32 bits, and a twentieth of that truncates to -107374181,
// still printed as the positive average.
const std::vector<Case> signavgCases = {
    signavg("twenty positive entries", entries("10", 20), "10", "0"),
    signavg("both sums are divided by twenty", entries("10", 10) + entries("-10", 10), "5", "-5"),
    signavg("the positive average truncates", range(1, 20), "10", "0"),
    signavg("a small negative sum truncates to zero", "-15 " + entries("0", 19), "0", "0"),
    signavg("the negative average truncates toward zero", "-39 " + entries("0", 19), "0", "-1"),
    signavg("empty input counts zeros", "", "0", "0"),
    signavg("an unreadable entry counts as zero and so do all after it", entries("20", 5) + "abc\n" + entries("20", 14),
            "5", "0"),
    signavg("an out of range entry counts as zero", "2147483648 " + entries("20", 19), "0", "0"),
    signavg("sums wrap", "2147483647 21 " + entries("0", 18), "-107374181", "0"),
    signavg("only twenty entries are read", entries("20", 25), "20", "0"),
};
PROGRAM_CASES(signavg, signavgCases);

const std::vector<Case> signcountCases = {
    signcount("zero counts as positive", "1 -1 0 " + entries("5", 17), "19", "1"),
    signcount("twenty negative entries", entries("-3", 20), "0", "20"),
    signcount("empty input counts zeros", "", "20", "0"),
    signcount("an unreadable entry counts as zero and so do all after it", "-1 -2 -3 x -4", "17", "3"),
    signcount("an out of range entry fails this and every later read", "-2147483649 " + entries("-1", 19), "20", "0"),
    signcount("smallest entry is negative", "-2147483648 " + entries("1", 19), "19", "1"),
};
PROGRAM_CASES(signcount, signcountCases);

// A failed read leaves zeros, which are even: ten sevens and "?" give 40. 4294967297 is 2^32 + 1,
// so a reader that wrapped it to 1 would give 0 instead of 49.
const std::vector<Case> evencountCases = {
    evencount("half of one to fifty", range(1, 50), "25"),
    evencount("negative odd entries are odd", entries("-3", 50), "0"),
    evencount("negative even entries are even", entries("-4", 50), "50"),
    evencount("empty input counts zeros", "", "50"),
    evencount("an unreadable entry counts as zero and so do all after it", entries("7", 10) + "?", "40"),
    evencount("an out of range entry fails this and every later read", "1 4294967297 " + entries("1", 48), "49"),
    evencount("extremes of the range", "-2147483648 2147483647 " + entries("1", 48), "1"),
};
PROGRAM_CASES(evencount, evencountCases);

// Four prompts appear during the steps, because a line with two entries brings two prompts at
// once; the final text holds the other 16, or 46 for evencount. For signavg, 17 / 20 gives 0 and
// -40 / 20 gives -2.
const std::vector<Dialogue> dialogues = {
    {"typed entries and ended input",
     "signavg",
     {{number, "10\n"}, {number, "-40 7\n"}, {number + number, ""}},
     repeat(number, 16) + "Positive Average: 0\nNegative Average: -2\n"},
    {"typed entries and ended input",
     "signcount",
     {{number, "-1\n"}, {number, "0 -5\n"}, {number + number, ""}},
     repeat(number, 16) + "Positive: 18\nNegative: 2\n"},
    {"typed entries and ended input",
     "evencount",
     {{number, "1\n"}, {number, "3 5\n"}, {number + number, ""}},
     repeat(number, 46) + "Even count: 47\n"},
};
PROGRAM_DIALOGUES(tallies, dialogues);

} // namespace
