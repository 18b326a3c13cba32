// An entry of a hundred million bytes is read in little memory, with the
// value it would have if it were held whole.
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "ProgramCases.hpp"
#include "ProgramRunner.hpp"

namespace {

constexpr std::size_t length = 100'000'000;

// What exprcalc makes of a word of sevens: each one more wrapped digit.
std::string sevensWrapped()
{
    std::uint32_t value = 0;
    for (std::size_t n = 0; n < length; ++n) {
        value = value * 10U + 7U;
    }
    return std::to_string(static_cast<std::int32_t>(value + 1U));
}

// Each case is built only when it runs, so that one long entry is held at a time.
const std::vector<std::function<Case()>> cases = {
    [] {
        return Case{"leading zeros of a whole number", "posavg", std::string(length, '0') + "5 -99\n",
                    "Enter a number: Enter a number: Average of positive numbers: 5\n"};
    },
    [] {
        return Case{"digits brought back by the exponent", "bookavg",
                    "1" + std::string(length, '0') + "e-100000000 -99\n",
                    "Enter book price: Enter book price: Price average: 1\n"};
    },
    [] {
        return Case{"zeros after the point brought back by the exponent", "sixthpower",
                    "0." + std::string(length - 1, '0') + "1e100000000\n", "Enter a number: To the 6th power: 1"};
    },
    [] {
        return Case{"a word of sevens", "exprcalc", std::string(length, '7') + "+1\n",
                    "Enter expression: Result: " + sevensWrapped() + "\n"};
    },
};

void expectEachCase(std::size_t memoryLimit)
{
    for (const auto& make : cases) {
        const Case c = make();
        SCOPED_TRACE(c.program + ": " + c.name);
        const Outcome outcome = runBatch(c.program, c.input, 60s, std::size_t{1} << 20U, {.memoryLimit = memoryLimit});
        EXPECT_PRED_FORMAT2(sameBytes, outcome.output, c.output);
        EXPECT_PRED_FORMAT2(sameBytes, outcome.errors, "");
        EXPECT_EQ(outcome.exitCode, 0) << "ended by signal " << outcome.signal;
    }
}

TEST(LongEntries, AreReadWithTheValueTheyHaveWhole)
{
    expectEachCase(0);
}

TEST(LongEntries, AreReadInLittleMemory)
{
    if (launched()) {
        GTEST_SKIP() << "an address-space limit would bind the emulator as well; this runs on the native builds";
    }
    // NOLINTNEXTLINE(concurrency-mt-unsafe): read before any thread starts
    if (std::getenv("CONSOLESET_SANITIZED") != nullptr) {
        GTEST_SKIP() << "the sanitizers reserve far more address space than the limit; this runs on the other builds";
    }
    expectEachCase(std::size_t{64} << 20U);
}

} // namespace
