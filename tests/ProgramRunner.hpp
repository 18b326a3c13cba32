// Runs a built program as a child process and observes it from outside:
// in one batch, or as a dialogue through a pipe or on a pseudo-terminal.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <sys/types.h>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

inline constexpr std::chrono::milliseconds defaultTimeout = 20s;

// Full path of a program of the set in the build tree.
std::string programPath(const std::string& program);

struct Outcome {
    std::string output;
    std::string errors;     // all of standard error
    int exitCode = -1;      // the status, when the program ended by itself
    int signal = 0;         // the signal, when one ended it
    bool timedOut = false;  // it was killed because it did not end in time
    bool truncated = false; // it was stopped because its output passed the limit
    long peakMemoryKiB = 0; // the most memory it held at once
    std::chrono::milliseconds elapsed{};
};

// Where the program's standard input comes from, and where its standard output goes.
// Apart from the pipes and the endless source, each stands for a fault the program
// must report. For the two whose reader goes, SIGPIPE is left ignored: the reader
// has gone before the program starts, or leaves once the first output has arrived.
enum class Source { Pipe, Directory, Closed, Endless };
enum class Sink { Pipe, Full, Closed, ReaderGone, ReaderLeaves };
struct Streams {
    Source input = Source::Pipe;
    Sink output = Sink::Pipe;
    std::size_t memoryLimit = 0; // bytes of address space the program may take; 0 for no limit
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
