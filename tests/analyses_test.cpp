/*
 * Checks four programs that read a single entry, primecheck, topdivisor, sixthpower and fibline,
 * by the text they write in return. One small function per program turns an input and its answer
 * into a Case and puts the shared prompt in front, so the table rows hold only what differs. The
 * first table gives each program its whole input at once; the second holds dialogues, in which the
 * entry follows the prompt. Both also fix what a program writes when its entry cannot be read or
 * is out of range.
 */
#include "ProgramCases.hpp"

namespace {

// These strings are built at start-up in the order they stand, and the tables below copy from
// them. They have to stay above the tables, or a table would be filled from strings that do not
// exist yet.
const std::string number = "Enter a number: ";
const std::string prime = "It's a prime number\n";
const std::string notPrime = "No it's not a prime number\n";

// An empty answer leaves the prompt as the whole output; numbers below 2 and unreadable entries
// expect just that.
Case primecheck(const std::string& name, const std::string& input, const std::string& answer)
{
    return {name, "primecheck", input, number + answer};
}
// An empty divisor means no answer line at all, not a line with nothing after its label: "0"
// expects the prompt alone, "12" the prompt and then "Greatest divisor: 6" with its line end.
Case topdivisor(const std::string& name, const std::string& input, const std::string& divisor)
{
    return {name, "topdivisor", input, number + (divisor.empty() ? "" : "Greatest divisor: " + divisor + "\n")};
}
// The label is expected whatever the input, so a failed read shows as a power of 0 and not as
// silence. No line end follows the figure.
Case sixthpower(const std::string& name, const std::string& input, const std::string& power)
{
    return {name, "sixthpower", input, number + "To the 6th power: " + power};
}
// The terms bring their own separators: a comma and a blank follow each one, the last included,
// and there is no line end.
Case fibline(const std::string& name, const std::string& input, const std::string& terms)
{
    return {name, "fibline", input, number + terms};
}

// The range rows sit on both sides of a limit. In fibline 3 expects four terms from 2 on and 5
// expects six; carried on, 43 ends at 1836311903, which fits 32 bits, while 44 adds 2971215073,
// which wraps to -1323752223. In sixthpower, 66 gives exactly 82653950016, which would print as
// 8.2654e+10, but products rounded one by one end just lower, at 8.26539e+10. An entry of -1e39 is
// taken as an infinity, so its even power is inf, while 1e309 fails and gives 0.
const std::vector<Case> cases = {
    primecheck("two is prime", "2\n", prime),
    primecheck("three is prime", "3\n", prime),
    primecheck("four is not prime", "4\n", notPrime),
    primecheck("nine is not prime", "9\n", notPrime),
    primecheck("ninety one is not prime", "91\n", notPrime),
    primecheck("ninety seven is prime", "97\n", prime),
    primecheck("one gets no answer", "1\n", ""),
    primecheck("zero gets no answer", "0\n", ""),
    primecheck("negative number gets no answer", "-7\n", ""),
    primecheck("empty input gets no answer", "", ""),
    primecheck("a word gets no answer", "abc\n", ""),
    primecheck("an entry out of range gets no answer", "2147483648\n", ""),
    primecheck("largest prime of the range", "2147483647\n", prime),
    primecheck("second largest prime of the range", "2147483629\n", prime),
    primecheck("largest even number of the range", "2147483646\n", notPrime),
    primecheck("square of the largest prime below the square root of the range", "2147117569\n", notPrime),
    primecheck("square of a small prime", "25\n", notPrime),
    primecheck("only one number is read", "9 7\n", notPrime),

    topdivisor("twelve", "12\n", "6"),
    topdivisor("one hundred", "100\n", "50"),
    topdivisor("square of a prime", "49\n", "7"),
    topdivisor("one", "1\n", "1"),
    topdivisor("two", "2\n", "1"),
    topdivisor("a prime", "13\n", "1"),
    topdivisor("zero gets no answer", "0\n", ""),
    topdivisor("negative number gets no answer", "-6\n", ""),
    topdivisor("empty input gets no answer", "", ""),
    topdivisor("an entry out of range gets no answer", "-2147483649\n", ""),
    topdivisor("largest prime of the range", "2147483647\n", "1"),
    topdivisor("second largest prime of the range", "2147483629\n", "1"),
    topdivisor("largest even number of the range", "2147483646\n", "1073741823"),
    topdivisor("square of the largest prime below the square root of the range", "2147117569\n", "46337"),

    sixthpower("two", "2\n", "64"),
    sixthpower("minus two", "-2\n", "64"),
    sixthpower("one and a half keeps six digits", "1.5\n", "11.3906"),
    sixthpower("one half", "0.5\n", "0.015625"),
    sixthpower("three", "3\n", "729"),
    sixthpower("ten in exponent form", "10\n", "1e+06"),
    sixthpower("zero", "0\n", "0"),
    sixthpower("empty input", "", "0"),
    sixthpower("a word", "abc\n", "0"),
    sixthpower("exponent entry", "1e1\n", "1e+06"),
    sixthpower("power just inside the range", "2.6e6\n", "3.08916e+38"),
    sixthpower("power beyond the range", "3e6\n", "inf"),
    sixthpower("entry beyond single precision", "-1e39\n", "inf"),
    sixthpower("entry beyond double precision fails", "1e309\n", "0"),
    sixthpower("power below the smallest number", "1e-8\n", "0"),
    // Rounded to binary32 after each product, these print otherwise than the exact power would.
    sixthpower("each product is rounded to single precision", "66\n", "8.26539e+10"),
    sixthpower("each product of a fraction is rounded to single precision", "7.4\n", "164207"),
    sixthpower("each product below one is rounded to single precision", "0.79\n", "0.243087"),
    sixthpower("each product of a negative number is rounded to single precision", "-99.5\n", "9.70373e+11"),
    sixthpower("an exponent mark without digits is left", "2e\n", "64"),
    sixthpower("an exponent mark and sign without digits are left", "1.5e+\n", "11.3906"),
    sixthpower("digits after the point only", "+.5\n", "0.015625"),
    sixthpower("an infinity written out is no number", "inf\n", "0"),
    sixthpower("not a number written out is no number", "nan\n", "0"),
    sixthpower("hexadecimal is read as far as its leading zero", "0x10\n", "0"),
    sixthpower("a sign alone is no number", "-\n", "0"),

    fibline("three further terms", "3\n", "2, 3, 5, 8, "),
    fibline("five further terms", "5\n", "2, 3, 5, 8, 13, 21, "),
    fibline("two gets no terms", "2\n", ""),
    fibline("one gets no terms", "1\n", ""),
    fibline("zero gets no terms", "0\n", ""),
    fibline("negative number gets no terms", "-4\n", ""),
    fibline("empty input gets no terms", "", ""),
    fibline("an entry out of range gets no terms", "2147483648\n", ""),
    fibline("last term below the limit", "43\n", additiveLine(43)),
    fibline("first wrapped term is negative", "44\n", additiveLine(44)),
};
PROGRAM_CASES(analyses, cases);

TEST(Fibline, ALongLineCrossesManyOutputBlocks)
{
    // The expected line is computed because it is too long to write out: at about twelve
    // characters a term it passes a megabyte. Nearly all of its terms come after the first wrap,
    // and each builds on the two before it, so an early slip would spread through the rest.
    expectBatch(fibline("a hundred thousand terms", "100000\n", additiveLine(100000)));
}

// A row pairs the text to wait for with the entry sent next, and its last string is what is still
// to come after that. The last two rows stop without a line end, so output held back until a line
// is complete would show here as missing.
const std::vector<Dialogue> dialogues = {
    {"prime", "primecheck", {{number, "97\n"}}, prime},
    {"no answer", "primecheck", {{number, "1\n"}}, ""},
    {"divisor", "topdivisor", {{number, "100\n"}}, "Greatest divisor: 50\n"},
    {"power without a line end", "sixthpower", {{number, "1.5\n"}}, "To the 6th power: 11.3906"},
    {"terms without a line end", "fibline", {{number, "5\n"}}, "2, 3, 5, 8, 13, 21, "},
};
PROGRAM_DIALOGUES(analyses, dialogues);

} // namespace
