#include "ProgramRunner.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A child that exits early must not kill the test with SIGPIPE; the child
// itself gets the default action back before it starts.
const bool ignoringBrokenPipes = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;

int millisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

pid_t spawnWithPipes(const std::string& program, int& toChild, int& fromChild)
{
    std::array<int, 2> input{};
    std::array<int, 2> output{};
    if (pipe2(input.data(), O_CLOEXEC) != 0 || pipe2(output.data(), O_CLOEXEC) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    pid_t child = -1;
    std::array<char*, 2> argv{const_cast<char*>(program.c_str()), nullptr};
    if (posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ) != 0) {
        child = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(input[0]);
    close(output[1]);
    toChild = input[1];
    fromChild = output[0];
    return child;
}

// Waits for the child to end; kills it when the deadline passes.
void reap(pid_t child, Clock::time_point deadline, Outcome& outcome)
{
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            outcome.timedOut = true;
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(1ms);
    }
    if (WIFEXITED(status)) {
        outcome.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    }
}

} // namespace

std::string programPath(const std::string& program)
{
    return std::string(PROGRAM_DIR) + "/" + program;
}

Outcome runBatch(const std::string& program, const std::string& input, std::chrono::milliseconds timeout,
                 std::size_t outputLimit)
{
    const auto deadline = Clock::now() + timeout;
    Outcome outcome;
    int toChild = -1;
    int fromChild = -1;
    const pid_t child = spawnWithPipes(programPath(program), toChild, fromChild);
    if (child < 0) {
        ADD_FAILURE() << "cannot start " << programPath(program);
        return outcome;
    }
    fcntl(toChild, F_SETFL, O_NONBLOCK);
    if (input.empty()) {
        close(toChild);
        toChild = -1;
    }

    std::size_t written = 0;
    std::array<char, 65536> chunk{};
    while (fromChild >= 0) {
        std::array<pollfd, 2> watched{pollfd{fromChild, POLLIN, 0}, pollfd{toChild, POLLOUT, 0}};
        const nfds_t count = toChild >= 0 ? 2 : 1;
        if (poll(watched.data(), count, millisecondsUntil(deadline)) <= 0) {
            if (Clock::now() >= deadline) {
                break;
            }
            continue;
        }
        if (toChild >= 0 && watched[1].revents != 0) {
            const ssize_t n = write(toChild, input.data() + written, input.size() - written);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
            }
            if ((n < 0 && errno != EAGAIN) || written == input.size()) {
                close(toChild);
                toChild = -1;
            }
        }
        if (watched[0].revents != 0) {
            const ssize_t n = read(fromChild, chunk.data(), chunk.size());
            if (n <= 0) {
                close(fromChild);
                fromChild = -1;
            } else {
                outcome.output.append(chunk.data(), static_cast<std::size_t>(n));
                if (outcome.output.size() > outputLimit) {
                    outcome.truncated = true;
                    kill(child, SIGKILL);
                    break;
                }
            }
        }
    }
    if (toChild >= 0) {
        close(toChild);
    }
    if (fromChild >= 0) {
        close(fromChild);
    }
    if (outcome.truncated) {
        waitpid(child, nullptr, 0);
    } else {
        reap(child, deadline, outcome);
    }
    return outcome;
}

Session::Session(const std::string& program, Channel channel) : channel_(channel)
{
    const std::string path = programPath(program);
    if (channel == Channel::Pipe) {
        child_ = spawnWithPipes(path, toChild_, fromChild_);
    } else {
        int terminal = -1;
        child_ = forkpty(&terminal, nullptr, nullptr, nullptr);
        if (child_ == 0) {
            if (std::signal(SIGPIPE, SIG_DFL) == SIG_ERR) {
                _exit(127);
            }
            execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        toChild_ = terminal;
        fromChild_ = terminal;
    }
    if (child_ < 0) {
        ADD_FAILURE() << "cannot start " << path;
    }
}

Session::~Session()
{
    if (child_ > 0) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    if (toChild_ >= 0 && toChild_ != fromChild_) {
        close(toChild_);
    }
    if (fromChild_ >= 0) {
        close(fromChild_);
    }
}

std::string Session::onScreen(const std::string& text) const
{
    if (channel_ == Channel::Pipe) {
        return text;
    }
    std::string shown;
    for (const char c : text) {
        shown += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return shown;
}

bool Session::readSome(Clock::time_point deadline)
{
    if (ended_) {
        return false;
    }
    pollfd watched{fromChild_, POLLIN, 0};
    if (poll(&watched, 1, millisecondsUntil(deadline)) <= 0) {
        return false;
    }
    std::array<char, 65536> chunk{};
    const ssize_t n = read(fromChild_, chunk.data(), chunk.size());
    if (n <= 0) { // end of the pipe, or EIO once the terminal's last user is gone
        ended_ = true;
        return false;
    }
    received_.append(chunk.data(), static_cast<std::size_t>(n));
    return true;
}

testing::AssertionResult Session::expect(const std::string& text, std::chrono::milliseconds timeout)
{
    const std::string wanted = onScreen(text);
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const std::string arrived = received_.substr(seen_, wanted.size());
        if (arrived != wanted.substr(0, arrived.size())) {
            return testing::AssertionFailure() << "expected output " << testing::PrintToString(wanted) << " but got "
                                               << testing::PrintToString(arrived);
        }
        if (arrived.size() == wanted.size()) {
            seen_ += wanted.size();
            return testing::AssertionSuccess();
        }
        if (!readSome(deadline)) {
            return testing::AssertionFailure()
                   << "waited for " << testing::PrintToString(wanted) << " but only " << testing::PrintToString(arrived)
                   << " arrived before the program " << (ended_ ? "closed its output" : "stopped writing");
        }
    }
}

testing::AssertionResult Session::type(const std::string& entry)
{
    std::size_t written = 0;
    while (written < entry.size()) {
        const ssize_t n = write(toChild_, entry.data() + written, entry.size() - written);
        if (n <= 0) {
            return testing::AssertionFailure() << "cannot type " << testing::PrintToString(entry);
        }
        written += static_cast<std::size_t>(n);
    }
    // The terminal echoes what is typed, but neither the end-of-file key nor the interrupt key as such.
    const bool echoed = channel_ == Channel::Console && entry != "\x04" && entry != "\x03";
    return echoed ? expect(entry) : testing::AssertionSuccess();
}

testing::AssertionResult Session::endInput()
{
    if (channel_ == Channel::Pipe) {
        close(toChild_);
        toChild_ = -1;
        return testing::AssertionSuccess();
    }
    return type("\x04"); // the end-of-file key is not echoed
}

testing::AssertionResult Session::interrupt()
{
    return type("\x03");
}

Outcome Session::finish(std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (readSome(deadline)) {
    }
    Outcome outcome;
    outcome.output = received_.substr(seen_);
    seen_ = received_.size();
    reap(child_, deadline, outcome);
    child_ = -1;
    return outcome;
}
