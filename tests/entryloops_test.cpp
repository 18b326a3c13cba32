#include "ProgramCases.hpp"
#include "ProgramRunner.hpp"

namespace {

const std::string number = "Enter a number: ";
const std::string value = "Enter a value: ";
const std::string price = "Enter book price: ";
const std::string noPositive = "There are no positive numbers.\n";

// The prompts count reads, not entries: the read that meets the end value, the end of the input or
// something unreadable has one too. "6 x 8 -99" thus expects 2, one for the 6 and one for the
// failed read, and nothing for what follows.
Case posavg(const std::string& name, const std::string& input, std::size_t prompts, const std::string& result)
{
    return {name, "posavg", input, repeat(number, prompts) + result};
}
std::string average(const std::string& figure)
{
    return "Average of positive numbers: " + figure + "\n";
}

// The result line is expected even when nothing was multiplied; the product is then 1, its
// starting value.
Case posproduct(const std::string& name, const std::string& input, std::size_t prompts, const std::string& figure)
{
    return {name, "posproduct", input, repeat(value, prompts) + "Total product: " + figure + "\n"};
}

// An empty figure means that nothing follows the prompts, as when no price came before the end.
// This differs from posavg, which has a sentence for that case.
Case bookavg(const std::string& name, const std::string& input, std::size_t prompts, const std::string& figure)
{
    return {name, "bookavg", input, repeat(price, prompts) + (figure.empty() ? "" : "Price average: " + figure + "\n")};
}

// Sums are kept in 32 bits and the quotient loses its fraction: 5 and 10 give 15 / 2 = 7, and
// 2147483647 plus 1 wraps to -2147483648, whose half is -1073741824. An entry outside the range is
// not clamped to it but ends the list, so 6 stays the average.
const std::vector<Case> posavgCases = {
    posavg("positive entries are averaged and truncated", "5\n-3\n10\n-99\n", 4, average("7")),
    posavg("average of three and four", "3\n4\n-99\n", 3, average("3")),
    posavg("end value first", "-99\n", 1, noPositive),
    posavg("zero is not positive", "0\n-98\n-100\n-99\n", 4, noPositive),
    posavg("entries side by side on one line", "5 10 -99\n", 3, average("7")),
    posavg("nothing is read after the end value", "4 -99 8 -99\n", 2, average("4")),
    posavg("ended input ends the list", "6 8", 3, average("7")),
    posavg("empty input", "", 1, noPositive),
    posavg("unreadable entry ends the list", "6 x 8 -99\n", 2, average("6")),
    posavg("entry out of range ends the list uncounted", "6 2147483648 -99\n", 2, average("6")),
    posavg("entry below range ends the list uncounted", "6 -2147483649 -99\n", 2, average("6")),
    posavg("largest entry", "2147483647 -99\n", 2, average("2147483647")),
    posavg("sum wraps", "2147483647 1 -99\n", 3, average("-1073741824")),
    posavg("CRLF line ends", "5\r\n10\r\n-99\r\n", 3, average("7")),
    posavg("a number stops at the first other byte", "12abc\n", 2, average("12")),
};
PROGRAM_CASES(posavg, posavgCases);

const std::vector<Case> posproductCases = {
    posproduct("product of positive entries", "2\n3\n4\n0\n", 4, "24"),
    posproduct("end value first", "0\n", 1, "1"),
    posproduct("negative entries are ignored", "-5\n0\n", 2, "1"),
    posproduct("negative entry among positive ones", "2 -3 5 0\n", 4, "10"),
    posproduct("product wraps", "100000 100000 0\n", 3, "1410065408"),
    posproduct("product wraps to zero", "65536 65536 0\n", 3, "0"),
    posproduct("product wraps negative", "2147483647 2 0\n", 3, "-2"),
    // Products of more than 53 bits, whose low 32 bits a product formed in double precision loses.
    posproduct("product of the largest entries wraps to one", "2147483647 2147483647 0\n", 3, "1"),
    posproduct("product of more than 53 bits keeps its low bits", "123456789 987654321 0\n", 3, "-67153019"),
    posproduct("ended input ends the list", "2 3", 3, "6"),
    posproduct("empty input", "", 1, "1"),
    posproduct("unreadable entry ends the list", "7 - 3 0\n", 2, "7"),
    posproduct("entry out of range ends the list uncounted", "7 99999999999 0\n", 2, "7"),
};
PROGRAM_CASES(posproduct, posproductCases);

const std::vector<Case> bookavgCases = {
    bookavg("average of whole prices", "10\n20\n-99\n", 3, "15"),
    bookavg("fractional average", "2.5 3 -99\n", 3, "2.75"),
    bookavg("six significant digits", "1 2 2 -99\n", 4, "1.66667"),
    bookavg("end value first writes nothing more", "-99\n", 1, ""),
    bookavg("end value written with a point", "4 -99.0\n", 2, "4"),
    bookavg("end value written with an exponent", "4 -9.9e1\n", 2, "4"),
    bookavg("a price close to the end value", "-99.5 -99\n", 2, "-99.5"),
    bookavg("entry that rounds to the end value ends the list", "4 -98.999999 8 -99\n", 2, "4"),
    bookavg("entry just apart from the end value is a price", "-98.99999 -99\n", 2, "-99"),
    bookavg("price keeps its digits", "19.99 -99\n", 2, "19.99"),
    bookavg("negative prices count", "-5 5 -99\n", 3, "0"),
    bookavg("large average in exponent form", "1000000 -99\n", 2, "1e+06"),
    bookavg("small average in exponent form", "0.00001 -99\n", 2, "1e-05"),
    bookavg("sum in single precision", "16777216 1 -99\n", 3, "8.38861e+06"),
    bookavg("entry beyond single precision is an infinity", "1e39 -99\n", 2, "inf"),
    bookavg("negative infinity", "-1e39 -99\n", 2, "-inf"),
    bookavg("entry beyond double precision ends the list", "4 1e309 8 -99\n", 2, "4"),
    bookavg("ended input ends the list", "1.5 2.5", 3, "2"),
    bookavg("empty input", "", 1, ""),
    bookavg("unreadable entry ends the list", "3 abc -99\n", 2, "3"),
    bookavg("a price stops at the first other byte", "3.5$ -99\n", 2, "3.5"),
    bookavg("an exponent mark without digits is left, and the next read fails there", "2 1e 5 -99\n", 3, "1.5"),
    bookavg("an exponent mark and sign without digits are left", "2 1.5e+ 5 -99\n", 3, "1.75"),
    bookavg("a capital exponent mark and sign without digits are left", "2 2E- 5 -99\n", 3, "2"),
    bookavg("a sign and a point are no number", "4 -. 8 -99\n", 2, "4"),
    bookavg("a sign alone is no number", "4 + 8 -99\n", 2, "4"),
    bookavg("a second point starts the next entry", "1.2.3 -99\n", 3, "0.75"),
    bookavg("hexadecimal is read as far as its leading zero", "0x10 -99\n", 2, "0"),
    bookavg("an infinity written out is no number", "4 inf -99\n", 2, "4"),
    bookavg("not a number written out is no number", "4 nan -99\n", 2, "4"),
    bookavg("a digit dropped from one price is not remembered for the next",
            "1" + std::string(799, '0') + "1e-800 5e30 1e23 -99\n", 4, "1.66667e+30"),
};
PROGRAM_CASES(bookavg, bookavgCases);

// Not a number is written as the platform writes it: the sign of the one that
// infinities of both signs make is the processor's own.
TEST(Bookavg, InfinitiesOfBothSignsGiveNotANumber)
{
    const Outcome outcome = runBatch("bookavg", "1e39 -1e39 -99\n");
    const std::string prompts = repeat(price, 3);
    const std::string output = outcome.output;
    EXPECT_TRUE(output == prompts + "Price average: nan\n" || output == prompts + "Price average: -nan\n") << output;
    EXPECT_PRED_FORMAT2(sameBytes, outcome.errors, "");
    EXPECT_EQ(outcome.exitCode, 0);
}

TEST(EntryLoops, TakeBulkInputAcrossManyInputBlocks)
{
    // The end value is the last thing in the input, without a line end, so the reader must finish
    // a number at the very end of its data. The 100001 prompts are one for each 7 and one for -99.
    expectBatch(posavg("entries", repeat("7\r\n  ", 100000) + "-99", 100001, average("7")));
    // The 3 comes after all the ones, so a product of 3 shows that the list was followed to its
    // end.
    expectBatch(posproduct("entries", repeat("1\t", 100000) + "3 0", 100002, "3"));
    // Halves up to a sum of 50000 are exact in single precision, so this average carries no
    // rounding, however many prices are added.
    expectBatch(bookavg("prices", repeat("0.5\t", 100000) + "-99\n", 100001, "0.5"));
}

// What a program writes is gathered in a block of 262,144 bytes, handed over before each read from
// the system and whenever the next text would not fit. From a file, whose first read takes all of
// this input, the first prompt goes out at that read; the next 16,384 of posavg's 16-byte prompts
// fill the block to its last byte, and the one after them is the first that does not fit.
// (posproduct's 15-byte and bookavg's 18-byte prompts never end on the block's last byte: 262,144
// is a multiple of neither.)
TEST(Posavg, GathersPromptsThatFillTheOutputBlockToItsLastByte)
{
    expectBatch(posavg("entries", repeat("1\n", 20000) + "-99\n", 20001, average("1")), {.input = Source::File});
}

// Entries typed ahead on one line are read without a pause, so "5 10" is followed by two prompts
// in a row, one before the 10 and one before the next read. An empty entry ends the input in place
// of an end value.
const std::vector<Dialogue> dialogues = {
    {"one entry a line",
     "posavg",
     {{number, "5\n"}, {number, "-3\n"}, {number, "10\n"}, {number, "-99\n"}},
     average("7")},
    {"entries typed ahead on one line", "posavg", {{number, "5 10\n"}, {number + number, "-99\n"}}, average("7")},
    {"ended input", "posavg", {{number, "5\n"}, {number, ""}}, average("5")},
    {"one entry a line",
     "posproduct",
     {{value, "2\n"}, {value, "3 4\n"}, {value + value, "0\n"}},
     "Total product: 24\n"},
    {"ended input", "posproduct", {{value, "6\n"}, {value, ""}}, "Total product: 6\n"},
    {"one entry a line", "bookavg", {{price, "2.5\n"}, {price, "3\n"}, {price, "-99\n"}}, "Price average: 2.75\n"},
    {"ended input", "bookavg", {{price, "19.99\n"}, {price, ""}}, "Price average: 19.99\n"},
};
PROGRAM_DIALOGUES(entryloops, dialogues);

// A client sends "5 1" and waits. The 1 may go on, so the program waits for
// more input there, and by then both prompts must be out.
struct Loop {
    std::string program;
    std::string prompt;
    std::string end;
    // Everything that follows the last prompt, line end included.
    std::string result;
};
// Each result is for the entries 5 and 1: 6 / 2 = 3 for the two averages and 5 for the product.
const std::vector<Loop> loops = {
    {"posavg", number, "-99", average("3")},
    {"posproduct", value, "0", "Total product: 5\n"},
    {"bookavg", price, "-99", "Price average: 3\n"},
};

TEST(EntryLoops, ThroughAPipeBothPromptsArriveWhileAnEntryMayGoOn)
{
    for (const Loop& loop : loops) {
        SCOPED_TRACE(loop.program);
        Session session(loop.program, Channel::Pipe);
        ASSERT_TRUE(session.expect(loop.prompt));
        ASSERT_TRUE(session.type("5 1"));
        ASSERT_TRUE(session.expect(loop.prompt));
        ASSERT_TRUE(session.type(" " + loop.end + "\n"));
        ASSERT_TRUE(session.expect(loop.prompt + loop.result));
        const Outcome outcome = session.finish();
        EXPECT_PRED_FORMAT2(sameBytes, outcome.output, "");
        EXPECT_PRED_FORMAT2(sameBytes, outcome.errors, "");
        EXPECT_EQ(outcome.exitCode, 0);
    }
}

// At a console the end-of-file key sends "5 1" without a line end; pressed
// again on the empty rest of the line, it ends the input, and no later read
// waits for more: the last prompt and the result follow at once. The same when
// the 1 is typed on a line after the 5.
TEST(EntryLoops, OnAConsoleBothPromptsArriveWhenALineIsSentWithoutItsEnd)
{
    if (windowsPrograms()) {
        GTEST_SKIP() << "Windows has no pseudo-terminal";
    }
    for (const Loop& loop : loops) {
        for (const std::string typed : {"5 1", "5\n1"}) {
            SCOPED_TRACE(loop.program + " given " + testing::PrintToString(typed));
            Session session(loop.program, Channel::Console);
            ASSERT_TRUE(session.expect(loop.prompt));
            ASSERT_TRUE(session.type(typed));
            ASSERT_TRUE(session.endInput());
            ASSERT_TRUE(session.expect(loop.prompt));
            ASSERT_TRUE(session.endInput());
            ASSERT_TRUE(session.expect(loop.prompt + loop.result));
            const Outcome outcome = session.finish();
            EXPECT_PRED_FORMAT2(sameBytes, outcome.output, "");
            EXPECT_EQ(outcome.exitCode, 0);
        }
    }
}

} // namespace
