// The grammar of the random dialogues: inputs that favour what breaks readers and
// arithmetic, drawn from a seed, so that a seed repeats a run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

// Each program gets this many random dialogues unless told otherwise.
inline constexpr std::size_t dialoguesByDefault = 200;
// In that many, every rule of a program's model must be reached at least this often.
inline constexpr std::size_t leastReach = 1;
// Output is compared up to this many bytes (fibline's line can run to gigabytes).
inline constexpr std::size_t outputLimit = std::size_t{256} << 10U;

// An input as its pieces, entries and the white space between them, so that a failing input can
// be shrunk piece by piece.
using Pieces = std::vector<std::string>;

std::string joined(const Pieces& pieces);

class Grammar
{
    enum class Edge { DanglingExponent, BeyondSingle, BeyondDouble, FollowedByMore };

public:
    // The inputs of `program` in a run of `seed`: each program draws its own from the seed.
    Grammar(std::uint64_t seed, std::string program);

    // The next input.
    Pieces dialogue();

private:
    std::size_t below(std::size_t bound);
    bool chance(std::size_t percent);
    std::string pick(const std::vector<std::string>& options);
    std::string digits(std::size_t count);
    std::string bytes(std::size_t count);
    std::string sign();
    std::string separator();
    void add(const std::string& entry);
    void addApart(const std::string& entry);
    void endEarly();
    void prices();
    std::string edgePrice(Edge edge);
    std::string junk();
    std::string whole();
    std::string listedWhole();
    std::string failingWhole();
    std::string primeSquare();
    std::string onSixthPowerBoundary();
    std::string shopPrice();
    std::string ordinaryPrice();
    std::string price();
    std::string expression();

    std::string program_;
    std::mt19937_64 random_;
    Pieces pieces_;
};
