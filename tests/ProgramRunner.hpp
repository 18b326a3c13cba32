// Runs a built program as a child process and observes it from outside:
// in one batch, or as a dialogue through a pipe or on a pseudo-terminal.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <sys/types.h>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// A deadline only guards against a hang: a program that behaves ends long before it.
inline constexpr std::chrono::milliseconds defaultTimeout = 20s;

// The value of an environment variable, empty when it is not set.
std::string fromEnvironment(const char* name);

// The programs under test are in the folder that CONSOLESET_PROGRAMS names, by default
// this build's own. CONSOLESET_LAUNCHER, when set, is a command (words separated by
// blanks) that runs each of them, such as an emulator.
std::string programPath(const std::string& program);
// Whether a launcher runs the programs.
bool launched();
// Whether the programs are Windows programs: their line ends are CRLF, which the
// harness maps to LF, and there is no terminal, /dev/full or directory to give them.
bool windowsPrograms();
// Whether the programs are WebAssembly modules for WASI, run by a WebAssembly runtime.
bool wasiPrograms();

struct Outcome {
    std::string output;
    std::string errors;     // all of standard error
    int exitCode = -1;      // the status, when the program ended by itself
    int signal = 0;         // the signal, when one ended it
    bool timedOut = false;  // it was killed because it did not end in time
    bool truncated = false; // it was stopped because its output passed the limit
};

// Where the program's standard input comes from, and where its standard output goes.
// Held is a pipe that stays open, silent, once the input is written, so that a program
// that reads past its input waits for ever. File is a file that holds the input, which
// a read takes a whole block at a time. Endless is /dev/zero. The other sources and
// the sinks other than a pipe each stand for a fault the program must report. The
// reader of the output has gone before the program starts, or leaves once a given
// amount of output has arrived; the rest of the input is written only after that.
enum class Source { Pipe, Held, File, Directory, Closed, Endless };
enum class Sink { Pipe, Full, Closed, ReaderGone, ReaderLeaves };
struct Streams {
    Source input = Source::Pipe;
    Sink output = Sink::Pipe;
    bool brokenPipeIgnored = false;    // the program starts with SIGPIPE ignored, not at its default action
    std::size_t memoryLimit = 0;       // bytes of address space the program may take; 0 for no limit
    unsigned cpuLimit = 0;             // seconds of processor time the program may take, after which SIGXCPU
                                       // ends it; 0 for no limit. Unlike a deadline, it measures the program's
                                       // own work, whatever else keeps the machine busy.
    std::size_t readerLeavesAfter = 1; // bytes of output after which a leaving reader leaves
    std::size_t earlyInput = 0;        // bytes of the input written before it leaves
    std::size_t pauseAt = 0;           // through a pipe, the bytes from here on are written only once the program
                                       // has read all before them; 0 for no pause
};

// Writes `input` to the program's standard input, closes it, and collects all
// of its standard output and standard error and its exit status.
Outcome runBatch(const std::string& program, const std::string& input,
                 std::chrono::milliseconds timeout = defaultTimeout, std::size_t outputLimit = std::size_t{64} << 20U,
                 Streams streams = {});

enum class Channel { Pipe, Console };

// A live dialogue: the test waits for output before it sends the next entry.
// On the console the terminal echoes what is typed and shows each line end as
// "\r\n", just as a person sees it; `expect` and `type` take care of both.
class Session
{
public:
    Session(const std::string& program, Channel channel);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Waits until exactly `text` has arrived after what was already seen.
    testing::AssertionResult expect(const std::string& text, std::chrono::milliseconds timeout = 5s);
    // Types `entry`; on the console also waits for its echo.
    testing::AssertionResult type(const std::string& entry);
    // Ends the input: closes the pipe, or types the end-of-file key.
    testing::AssertionResult endInput();
    // Types the interrupt key of the console.
    testing::AssertionResult interrupt();
    // Waits for the program to end; the output is whatever arrived after the last `expect`.
    Outcome finish(std::chrono::milliseconds timeout = 5s);

private:
    bool readSome(std::chrono::steady_clock::time_point deadline);
    testing::AssertionResult send(const std::string& bytes);
    [[nodiscard]] std::string onScreen(const std::string& text) const;

    Channel channel_;
    pid_t child_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    int errorsFromChild_ = -1;
    std::string received_;
    std::size_t seen_ = 0;
    bool ended_ = false;
};
