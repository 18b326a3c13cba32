// What differs between the platforms the programs run on.
#include "ProgramCases.hpp"
#include "ProgramRunner.hpp"

namespace {

// On Windows byte 0x1A (Ctrl-Z) ends text input; elsewhere it is a byte like
// any other, which exprcalc counts as the digit 26 - 48.
TEST(Platforms, ByteOneAEndsTheInputOnlyOnWindows)
{
    expectBatch({"byte 0x1A", "exprcalc",
                 "1+2\x1a"
                 "3\n",
                 "Enter expression: Result: " + std::string(windowsPrograms() ? "3" : "-16") + "\n"});
}

} // namespace
