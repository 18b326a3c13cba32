// The README's example sessions, each as a batch: what was typed, and every byte the
// program writes. They run on every platform, and on every WebAssembly runtime tried.
#include "ProgramCases.hpp"

namespace {

const std::string number = "Enter a number: ";

std::string lines(int first, int last)
{
    std::string text;
    for (int n = first; n <= last; ++n) {
        text += std::to_string(n) + "\n";
    }
    return text;
}

const std::vector<Case> exampleSessions = {
    {"readme session", "exprcalc", "12+30\n", "Enter expression: Result: 42\n"},
    {"readme session", "posavg", "5\n-3\n10\n-99\n", repeat(number, 4) + "Average of positive numbers: 7\n"},
    {"readme session", "posproduct", "2\n3\n4\n0\n", repeat("Enter a value: ", 4) + "Total product: 24\n"},
    {"readme session", "bookavg", "2.5\n3\n-99\n", repeat("Enter book price: ", 3) + "Price average: 2.75\n"},
    {"readme session", "signavg", repeat("10\n", 10) + repeat("-10\n", 10),
     repeat(number, 20) + "Positive Average: 5\nNegative Average: -5\n"},
    {"readme session", "signcount", "1\n-1\n0\n" + repeat("5\n", 17),
     repeat(number, 20) + "Positive: 19\nNegative: 1\n"},
    {"readme session", "evencount", lines(1, 50), repeat(number, 50) + "Even count: 25\n"},
    {"readme session", "primecheck", "97\n", number + "It's a prime number\n"},
    {"readme session", "topdivisor", "100\n", number + "Greatest divisor: 50\n"},
    {"readme session", "sixthpower", "1.5\n", number + "To the 6th power: 11.3906"},
    {"readme session", "fibline", "5\n", number + "2, 3, 5, 8, 13, 21, "},
    // Ended by the end of the input here, not by the interrupt key.
    {"readme session", "charkind", "a1!\nZ\n",
     "Enter a character: It's a letter\nEnter a character: It's a number\nEnter a character: It's a special "
     "character\nEnter a character: It's a letter\nEnter a character: "},
};
INSTANTIATE_TEST_SUITE_P(ExampleSessions, BatchTest, testing::ValuesIn(exampleSessions), caseName);

} // namespace
