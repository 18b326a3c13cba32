/*
 * Pins down what exprcalc writes, byte for byte, from plain sums to 32-bit wrapping, odd bytes and
 * input that ends early. Two small helpers turn a name, an input and a value into a full case, so
 * that the wording of the output is kept out of the table's rows. The table is registered as batch
 * cases, and a shorter one as dialogues, where the prompt is matched with the entry that answers
 * it.
 */
#include "ProgramCases.hpp"

namespace {

// Must stay above both tables: objects in one file are initialized in the order of their
// definition, and the tables copy this text while they are being built.
const std::string prompt = "Enter expression: ";

// The value is text, so sign and digits are compared as written. The input is passed on as given,
// with no newline added, which lets "8-1" test a word cut off by the end of input.
Case result(const std::string& name, const std::string& input, const std::string& value)
{
    // Input is not echoed, so the result follows the prompt on the same line.
    return {name, "exprcalc", input, prompt + "Result: " + value + "\n"};
}
// Every failure expects the same line, so a case cannot tell a zero divisor from a missing
// operator.
Case error(const std::string& name, const std::string& input)
{
    return {name, "exprcalc", input, prompt + "Error!\n"};
}

// Each byte adds its code less 48 to ten times the operand, wrapping at 32 bits. Thus '.' (46)
// counts as -2, and ".7" is -2 * 10 + 7 = -13, which divided by 2 gives -6. An empty operand is 0.
// In "1+2*3" the digits 2 and 3 both join the right operand, and the last operator gives 1 * 23.
// The NUL case needs its explicit length of 4, as a plain literal would end at its first byte.
const std::vector<Case> cases = {
    result("addition", "12+30\n", "42"),
    result("subtraction", "100-58\n", "42"),
    result("multiplication", "6*7\n", "42"),
    result("negative difference", "5-9\n", "-4"),
    result("division truncates", "7/2\n", "3"),
    result("remainder", "7%3\n", "1"),
    result("zero divided is fine", "0/5\n", "0"),
    result("division of a negative truncates toward zero", ".7/2\n", "-6"),
    result("remainder takes the sign of the dividend", ".7%2\n", "-1"),
    error("division by zero", "7/0\n"),
    error("remainder by zero", "7%0\n"),
    error("division by an empty operand", "9/\n"),
    result("multiplication by an empty operand is not guarded", "9*\n", "0"),
    error("no operator", "42\n"),
    error("empty input", ""),
    error("only white space", " \t\r\n\n"),
    error("only the first word is read", "2 + 3\n"),
    result("the last operator is in force", "1+2*3\n", "23"),
    result("a leading minus is the operator", "-5\n", "-5"),
    result("a leading plus is the operator", "+5\n", "5"),
    result("a trailing operator leaves zero", "5+\n", "5"),
    result("a letter counts by its code", "a+1\n", "50"),
    result("operand wraps while it is built", "4294967296*1\n", "0"),
    result("operand wraps to the smallest number", "2147483648+0\n", "-2147483648"),
    result("product wraps", "65536*65536\n", "0"),
    // Products of more than 53 bits, whose low 32 bits a product formed in double precision loses.
    result("product of the largest numbers wraps to one", "2147483647*2147483647\n", "1"),
    result("product of more than 53 bits keeps its low bits", "123456789*987654321\n", "-67153019"),
    result("sum wraps", "2147483647+1\n", "-2147483648"),
    result("difference wraps", "0-2147483648\n", "-2147483648"),
    // Divisors that come out as -1 only once wrapped, or from bytes that count as digits: the
    // quotient is the dividend negated, which for the smallest number alone is the dividend again.
    result("division by minus one negates", "7/4294967295\n", "-7"),
    result("division of a negative by minus one", ".7/4294967295\n", "13"),
    result("largest number divided by minus one", "2147483647/4294967295\n", "-2147483647"),
    result("division by a minus one wrapped twice", "7/12884901887\n", "-7"),
    result("division by a minus one made of bytes below and above the digits", "7/.C\n", "-7"),
    result("remainder by minus one is zero", ".7%4294967295\n", "0"),
    result("smallest number divided by minus one wraps", "2147483648/4294967295\n", "-2147483648"),
    result("smallest number remainder minus one is zero", "2147483648%4294967295\n", "0"),
    // -2147483648 against divisors other than -1 and 0, as 2147483648 and as a wrap of 3 times 2^31.
    result("smallest number times three wraps to itself", "2147483648*3\n", "-2147483648"),
    result("smallest number divided by three", "2147483648/3\n", "-715827882"),
    result("smallest number remainder three takes its sign", "2147483648%3\n", "-2"),
    result("smallest number remainder minus three", "2147483648%4294967293\n", "-2"),
    result("smallest number plus seven", "2147483648+7\n", "-2147483641"),
    result("smallest number minus one wraps", "2147483648-1\n", "2147483647"),
    result("wrapped smallest number remainder ten", "6442450944%10\n", "-8"),
    result("wrapped smallest number divided by ten", "6442450944/10\n", "-214748364"),
    result("smallest number by itself", "2147483648/6442450944\n", "1"),
    result("smallest number remainder itself", "6442450944%2147483648\n", "0"),
    result("divided by the smallest number", "7/2147483648\n", "0"),
    result("remainder by the smallest number", "7%2147483648\n", "7"),
    result("minus two remainder the smallest number", "4294967294%2147483648\n", "-2"),
    result("three times the smallest number", "3*2147483648\n", "-2147483648"),
    result("seven plus the smallest number", "7+2147483648\n", "-2147483641"),
    result("seven minus the smallest number wraps", "7-2147483648\n", "-2147483641"),
    result("bytes above 127 count as negative codes", "\xff+0\n", "-49"),
    result("byte 128 is the most negative code", "\x80+0\n", "-176"),
    result("NUL byte counts by its code", std::string("\0+0\n", 4), "-48"),
    result("leading white space is skipped and CR ends the word", "\r\n  \t8-1\r\n", "7"),
    result("word at the very end of input", "8-1", "7"),
    result("text after the word stays unread", "3*3 and more\nlines\n", "9"),
};

PROGRAM_CASES(exprcalc, cases);

// The last field leaves out the prompt, which the pair already holds. An empty entry stands for
// input that ends at the prompt.
const std::vector<Dialogue> dialogues = {
    {"one expression", "exprcalc", {{prompt, "12+30\n"}}, "Result: 42\n"},
    {"error", "exprcalc", {{prompt, "7/0\n"}}, "Error!\n"},
    {"ended input", "exprcalc", {{prompt, ""}}, "Error!\n"},
};

// These three inputs are also in the batch table, but their closing lines are spelled out here: a
// change of wording in the helpers must be repeated in the dialogues.
PROGRAM_DIALOGUES(exprcalc, dialogues);

} // namespace
