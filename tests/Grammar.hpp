// The grammar of the random dialogues: inputs that favour what breaks readers and
// arithmetic, drawn from a seed, so that a seed repeats a run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

// Each program gets this many random dialogues unless told otherwise: bookavg twice as many, since
// half of its dialogues are built for the seams of its readers, and the rest must still reach each
// rule of its model.
inline std::size_t dialoguesByDefault(const std::string& program)
{
    return program == "bookavg" ? 400 : 200;
}
// In that many, every rule of a program's model must be reached at least this often.
inline constexpr std::size_t leastReach = 1;
// Output is compared up to this many bytes (fibline's line can run to gigabytes).
inline constexpr std::size_t outputLimit = std::size_t{256} << 10U;

// An input as its pieces, entries and the white space between them, so that a failing input can
// be shrunk piece by piece.
using Pieces = std::vector<std::string>;

std::string joined(const Pieces& pieces);

// The programs that read in blocks take 65,536 bytes at most a read, and those with a list of
// entries run it in stretches of 4,096; the float readers keep 800 significant digits.
inline constexpr std::size_t blockBytes = 65536;
inline constexpr std::size_t stretchEntries = 4096;
inline constexpr std::size_t keptDigits = 800;

// How a dialogue's input reaches the program: through a pipe, written as fast as the program
// reads; from a file, a whole block a read; or through a pipe in two writes, the second only once
// the program has read the first, which ends before byte `pauseAt`.
struct Delivery {
    bool fromFile = false;
    std::size_t pauseAt = 0; // 0: no pause
};

// How a long list of entries ends, after a multiple of 4,096 entries give or take one.
enum class Ending { None, EndValueOrFailure, WhiteSpace, InEntry };

struct Generated {
    Pieces pieces;
    Delivery delivery;
    Ending ending = Ending::None;
    bool farExponent = false; // a numeral of more digits than are kept, its exponent moving the point past them
};

class Grammar
{
    enum class Edge { DanglingExponent, BeyondSingle, BeyondDouble, FollowedByMore };

public:
    // The inputs of `program` in a run of `seed`: each program draws its own from the seed.
    Grammar(std::uint64_t seed, std::string program);

    // The next input, and how it is given.
    Generated dialogue();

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
    std::string wordSeparator();
    std::string listEntry(const std::string& program);
    std::string splitEntry(const std::string& program, std::size_t& at);
    void longList(const std::string& program, const std::string& endValue, const std::string& failing);
    void acrossBlock(const std::string& entry, std::size_t at);
    void pauseAt(std::size_t at);
    std::string tieNumeral(const std::string& program);
    std::string farExponentNumeral();
    std::string wideNumeral();
    void afterDroppedDigits();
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
    std::string smallestOperand();
    std::string minusOneDivisor();
    std::string expression();

    std::string program_;
    std::mt19937_64 random_;
    Pieces pieces_;
    Generated dialogue_;
};
