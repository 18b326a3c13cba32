// A model of each program, written from the description of what it does (its
// dialogue, its reads, its arithmetic and its output), not from its code: the
// random dialogues compare every program with it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Everything `program` writes on standard output for `input`, when it runs to
// its end, up to `outputLimit` bytes (fibline's line can run to gigabytes).
// With `undone` naming one of the program's rules, what a program that misses
// that rule, and only that one, would write instead.
std::string modelOutput(const std::string& program, const std::string& input, std::size_t outputLimit,
                        const std::string& undone = "");

// The rules of the program's description that can change what a user sees, each
// named for what it makes the program do ("a failed read fails every later read").
// A dialogue reaches a rule when undoing the rule changes the program's output:
// only then could the dialogue tell a program that misses the rule from a sound one.
std::vector<std::string> modelRules(const std::string& program);

// For each of modelRules(program), whether `input` reaches it.
std::vector<bool> rulesReached(const std::string& program, const std::string& input, std::size_t outputLimit);
