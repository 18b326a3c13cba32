// A model of each program, written from the description of what it does (its
// dialogue, its reads, its arithmetic and its output), not from its code: the
// random dialogues compare every program with it.
#pragma once

#include <cstddef>
#include <string>

// Everything `program` writes on standard output for `input`, when it runs to
// its end, up to `outputLimit` bytes (fibline's line can run to gigabytes).
std::string modelOutput(const std::string& program, const std::string& input, std::size_t outputLimit);
