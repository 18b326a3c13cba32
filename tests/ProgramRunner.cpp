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
// itself gets the default action back before it starts, unless a test wants
// to see what it does when SIGPIPE is ignored.
const bool ignoringBrokenPipes = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;

int millisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

void closeIfOpen(int& fd)
{
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

// A child and the ends of its pipes that the test holds; -1 where there is none.
struct Child {
    pid_t pid = -1;
    int toChild = -1;
    int fromChild = -1;
    int errorsFromChild = -1;
};

// Starts the program with its standard streams set up as asked. When it cannot
// be started, nothing is left open and the pid is -1.
Child spawn(const std::string& path, Streams streams)
{
    Child child;
    std::array<int, 2> input{-1, -1};
    std::array<int, 2> output{-1, -1};
    std::array<int, 2> errors{-1, -1};
    const bool inputPipe = streams.input == Source::Pipe;
    const bool readerGoes = streams.output == Sink::ReaderGone || streams.output == Sink::ReaderLeaves;
    const bool outputPipe = streams.output == Sink::Pipe || readerGoes;
    const bool piped = (!inputPipe || pipe2(input.data(), O_CLOEXEC) == 0) &&
                       (!outputPipe || pipe2(output.data(), O_CLOEXEC) == 0) && pipe2(errors.data(), O_CLOEXEC) == 0;
    if (piped) {
        if (streams.output == Sink::ReaderGone) {
            closeIfOpen(output[0]);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        switch (streams.input) {
        case Source::Pipe:
            posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
            break;
        case Source::Directory:
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/", O_RDONLY, 0);
            break;
        case Source::Closed:
            posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
            break;
        case Source::Endless:
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/zero", O_RDONLY, 0);
            break;
        }
        switch (streams.output) {
        case Sink::Pipe:
        case Sink::ReaderGone:
        case Sink::ReaderLeaves:
            posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
            break;
        case Sink::Full:
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
            break;
        case Sink::Closed:
            posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
            break;
        }
        posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        if (!readerGoes) {
            sigaddset(&defaults, SIGPIPE);
        }
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

        // A memory limit is set by util-linux's prlimit, which then starts the program.
        std::string limit = "--as=" + std::to_string(streams.memoryLimit);
        std::array<char*, 4> argv{const_cast<char*>(path.c_str()), nullptr, nullptr, nullptr};
        if (streams.memoryLimit > 0) {
            argv = {const_cast<char*>("prlimit"), limit.data(), const_cast<char*>(path.c_str()), nullptr};
        }
        if (posix_spawnp(&child.pid, argv[0], &actions, &attributes, argv.data(), environ) != 0) {
            child.pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    closeIfOpen(input[0]);
    closeIfOpen(output[1]);
    closeIfOpen(errors[1]);
    if (child.pid < 0) {
        closeIfOpen(input[1]);
        closeIfOpen(output[0]);
        closeIfOpen(errors[0]);
        return child;
    }
    child.toChild = input[1];
    child.fromChild = output[0];
    child.errorsFromChild = errors[0];
    return child;
}

// Waits for the child to end; kills it when the deadline passes. A child that
// cannot be waited for keeps the exit code -1 and fails the test.
void reap(pid_t child, Clock::time_point deadline, Outcome& outcome)
{
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) {
            break;
        }
        if (ended < 0 && errno != EINTR) {
            ADD_FAILURE() << "cannot wait for the program: " << std::generic_category().message(errno);
            return;
        }
        if (Clock::now() >= deadline) {
            outcome.timedOut = true;
            kill(child, SIGKILL);
            if (waitpid(child, &status, 0) != child) {
                ADD_FAILURE() << "cannot wait for the killed program";
                return;
            }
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

// Reads what is there; false at the end of the stream (or EIO from a terminal
// whose last user has gone).
bool drain(int fd, std::string& into)
{
    std::array<char, 65536> chunk{};
    const ssize_t n = read(fd, chunk.data(), chunk.size());
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        return true;
    }
    if (n <= 0) {
        return false;
    }
    into.append(chunk.data(), static_cast<std::size_t>(n));
    return true;
}

} // namespace

std::string programPath(const std::string& program)
{
    return std::string(PROGRAM_DIR) + "/" + program;
}

Outcome runBatch(const std::string& program, const std::string& input, std::chrono::milliseconds timeout,
                 std::size_t outputLimit, Streams streams)
{
    const auto started = Clock::now();
    const auto deadline = started + timeout;
    Outcome outcome;
    Child child = spawn(programPath(program), streams);
    if (child.pid < 0) {
        ADD_FAILURE() << "cannot start " << programPath(program);
        return outcome;
    }
    if (child.toChild >= 0) {
        fcntl(child.toChild, F_SETFL, O_NONBLOCK);
    }
    if (input.empty()) {
        closeIfOpen(child.toChild);
    }

    std::size_t written = 0;
    while (child.fromChild >= 0 || child.errorsFromChild >= 0) {
        std::array<pollfd, 3> watched{pollfd{child.fromChild, POLLIN, 0}, pollfd{child.errorsFromChild, POLLIN, 0},
                                      pollfd{child.toChild, POLLOUT, 0}};
        if (poll(watched.data(), watched.size(), millisecondsUntil(deadline)) <= 0) {
            if (Clock::now() >= deadline) {
                break;
            }
            continue;
        }
        if (watched[2].revents != 0) {
            const ssize_t n = write(child.toChild, input.data() + written, input.size() - written);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
            }
            if ((n < 0 && errno != EAGAIN) || written == input.size()) {
                closeIfOpen(child.toChild);
            }
        }
        if (watched[0].revents != 0 &&
            (!drain(child.fromChild, outcome.output) || streams.output == Sink::ReaderLeaves)) {
            closeIfOpen(child.fromChild);
        }
        if (watched[1].revents != 0 && !drain(child.errorsFromChild, outcome.errors)) {
            closeIfOpen(child.errorsFromChild);
        }
        if (outcome.output.size() > outputLimit) {
            outcome.truncated = true;
            kill(child.pid, SIGKILL);
            break;
        }
    }
    closeIfOpen(child.toChild);
    closeIfOpen(child.fromChild);
    closeIfOpen(child.errorsFromChild);
    reap(child.pid, deadline, outcome);
    if (outcome.truncated) {
        outcome.timedOut = false; // it was killed for its output, not for its time
    }
    outcome.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    return outcome;
}

Session::Session(const std::string& program, Channel channel) : channel_(channel)
{
    const std::string path = programPath(program);
    if (channel == Channel::Pipe) {
        const Child child = spawn(path, {});
        child_ = child.pid;
        toChild_ = child.toChild;
        fromChild_ = child.fromChild;
        errorsFromChild_ = child.errorsFromChild;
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
        if (child_ > 0) {
            toChild_ = terminal;
            fromChild_ = terminal;
        }
    }
    if (child_ < 0) {
        ADD_FAILURE() << "cannot start " << path;
        return;
    }
    // Typing must not block past a test's deadline, should the program stop reading.
    fcntl(toChild_, F_SETFL, O_NONBLOCK);
}

Session::~Session()
{
    if (child_ > 0) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    if (toChild_ != fromChild_) {
        closeIfOpen(toChild_);
    }
    closeIfOpen(fromChild_);
    closeIfOpen(errorsFromChild_);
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
    if (ended_ || fromChild_ < 0) {
        return false;
    }
    pollfd watched{fromChild_, POLLIN, 0};
    if (poll(&watched, 1, millisecondsUntil(deadline)) <= 0) {
        return false;
    }
    if (!drain(fromChild_, received_)) {
        ended_ = true;
        return false;
    }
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

testing::AssertionResult Session::send(const std::string& bytes)
{
    const auto deadline = Clock::now() + 5s;
    std::size_t written = 0;
    while (written < bytes.size() && toChild_ >= 0) {
        pollfd watched{toChild_, POLLOUT, 0};
        if (poll(&watched, 1, millisecondsUntil(deadline)) <= 0) {
            break;
        }
        const ssize_t n = write(toChild_, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            break;
        }
        written += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    if (written < bytes.size()) {
        return testing::AssertionFailure() << "cannot type " << testing::PrintToString(bytes);
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult Session::type(const std::string& entry)
{
    const testing::AssertionResult sent = send(entry);
    return sent && channel_ == Channel::Console ? expect(entry) : sent;
}

testing::AssertionResult Session::endInput()
{
    if (channel_ == Channel::Pipe) {
        closeIfOpen(toChild_);
        return testing::AssertionSuccess();
    }
    return send("\x04"); // the terminal does not echo the end-of-file key
}

testing::AssertionResult Session::interrupt()
{
    const testing::AssertionResult sent = send("\x03");
    return sent ? expect("^C") : sent; // the terminal shows the interrupt key as ^C
}

Outcome Session::finish(std::chrono::milliseconds timeout)
{
    Outcome outcome;
    if (child_ <= 0) {
        ADD_FAILURE() << "no program was started";
        return outcome;
    }
    const auto deadline = Clock::now() + timeout;
    while (readSome(deadline)) {
    }
    outcome.output = received_.substr(seen_);
    seen_ = received_.size();
    reap(child_, deadline, outcome);
    child_ = -1;
    if (errorsFromChild_ >= 0) {
        while (drain(errorsFromChild_, outcome.errors)) {
        }
    }
    return outcome;
}
