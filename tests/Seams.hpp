// The seams of the programs' readers and arithmetic: the places where they split their
// work and the model, which reads each input whole and works in 64 bits, does not. The
// bulk readers take a block of input a read and run their lists in stretches of entries;
// the float readers keep a number's first digits, in 64 bits while there are few, and
// remember whether any digit after them was not zero; exprcalc's division and remainder
// set the smallest number apart. A dialogue crosses a seam when it puts an entry, the end
// of a list or an operand right on one.
#pragma once

#include <string>
#include <vector>

#include "Grammar.hpp"

// The seams of `program`'s readers, each named for what a dialogue must do to cross it.
std::vector<std::string> seamsOf(const std::string& program);

// For each of seamsOf(program), whether the dialogue crosses it: `input` as the program
// reads it, and `output` what the model writes for it.
std::vector<bool> seamsCrossed(const std::string& program, const Generated& dialogue, const std::string& input,
                               const std::string& output);
