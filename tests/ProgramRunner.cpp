/*
 * Starts the tested programs as child processes, feeds them input, collects what they write and
 * tells how they ended. runBatch sends a whole input and gathers the output in one poll loop,
 * while a Session keeps a program running so that a test can alternate expect and type before it
 * calls finish. Both take the launcher and the program directory from the environment, and both
 * end in reap, which kills a child that outlives its deadline. A descriptor of -1 means closed or
 * absent, which poll ignores and closeIfOpen skips.
 */
#include "ProgramRunner.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A child that exits early must not kill the test with SIGPIPE. Each program
// starts with SIGPIPE and SIGINT at their default actions and no signal blocked,
// whatever the suite inherited, unless a test asks for SIGPIPE ignored.
const bool ignoringBrokenPipes = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;

// The launcher's words, then the program's path.
std::vector<std::string> commandFor(const std::string& program)
{
    std::vector<std::string> words;
    std::istringstream launcher(fromEnvironment("CONSOLESET_LAUNCHER"));
    for (std::string word; launcher >> word;) {
        words.push_back(word);
    }
    words.push_back(programPath(program));
    return words;
}

// The words as exec takes them; they live as long as `words`.
std::vector<char*> argumentsOf(std::vector<std::string>& words)
{
    // The pointers lead into the strings themselves, so the words must not be changed after this
    // call. exec finds the end of the list by the null pointer.
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    return argv;
}

// Windows programs write CRLF line ends; the tests compare with LF.
std::string withUnixLineEnds(std::string text)
{
    if (!windowsPrograms()) {
        return text;
    }
    std::string mapped;
    mapped.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        // Drops a CR just when an LF follows: "a\r\nb\rc" becomes "a\nb\rc", and a CR at the very
        // end stays. Callers pass the collected text, so a pair split between two reads is still
        // found.
        if (text[at] != '\r' || at + 1 == text.size() || text[at + 1] != '\n') {
            mapped += text[at];
        }
    }
    return mapped;
}

int millisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// Marks the descriptor as closed, so that a second call cannot close an unrelated file that has
// since been given the same number.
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
Child spawn(const std::string& program, Streams streams, const std::string& inputFile = "")
{
    Child child;
    std::array<int, 2> input{-1, -1};
    std::array<int, 2> output{-1, -1};
    std::array<int, 2> errors{-1, -1};
    const bool inputPipe = streams.input == Source::Pipe || streams.input == Source::Held;
    const bool outputPipe =
        streams.output == Sink::Pipe || streams.output == Sink::ReaderGone || streams.output == Sink::ReaderLeaves;
    // O_CLOEXEC keeps the test's own ends out of the child, which would otherwise hold the write
    // end of its own input and never see that input end. The dup2 actions below make copies
    // without the flag.
    const bool piped = (!inputPipe || pipe2(input.data(), O_CLOEXEC) == 0) &&
                       (!outputPipe || pipe2(output.data(), O_CLOEXEC) == 0) && pipe2(errors.data(), O_CLOEXEC) == 0;
    if (piped) {
        // Closed before the program starts, so that its first write meets a broken pipe without a
        // race.
        if (streams.output == Sink::ReaderGone) {
            closeIfOpen(output[0]);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        switch (streams.input) {
        case Source::Pipe:
        case Source::Held:
            posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
            break;
        case Source::File:
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inputFile.c_str(), O_RDONLY, 0);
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
        sigaddset(&defaults, SIGINT);
        // An ignored signal stays ignored across exec, so SIGPIPE, which the suite ignores, must
        // be reset by name. Leaving it out of the set is what makes the program start with it
        // ignored.
        if (!streams.brokenPipeIgnored) {
            sigaddset(&defaults, SIGPIPE);
        }
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        sigset_t unblocked;
        sigemptyset(&unblocked);
        posix_spawnattr_setsigmask(&attributes, &unblocked);
        // Without these flags posix_spawn disregards the two signal sets above.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

        // A limit is set by util-linux's prlimit, which then starts the program.
        std::vector<std::string> words = commandFor(program);
        // Each limit goes in front of the words so far, so a launcher runs under it too. With both
        // set, the command is the CPU prlimit, the memory prlimit, the launcher, then the program.
        if (streams.memoryLimit > 0) {
            words.insert(words.begin(), {"prlimit", "--as=" + std::to_string(streams.memoryLimit)});
        }
        if (streams.cpuLimit > 0) {
            // SIGXCPU at the limit, and SIGKILL a second later, should the program ignore it.
            words.insert(words.begin(), {"prlimit", "--cpu=" + std::to_string(streams.cpuLimit) + ":" +
                                                        std::to_string(streams.cpuLimit + 1)});
        }
        std::vector<char*> argv = argumentsOf(words);
        // The p variant searches PATH, which a bare name such as prlimit needs. A failed call
        // leaves the pid unspecified, hence the reset.
        if (posix_spawnp(&child.pid, argv[0], &actions, &attributes, argv.data(), environ) != 0) {
            child.pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    // The child has its own copies now. If the test kept the write ends of output and errors, its
    // reads would not see the stream end when the program exits.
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
        // WNOHANG gives 0 while the child runs. Asking before the deadline is checked means that a
        // child that has already ended is not reported as timed out, even when reap is called
        // late.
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
    // One read of at most 64 KiB. It blocks on a blocking descriptor that has nothing to read, so
    // callers poll first or mean to wait.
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

std::string fromEnvironment(const char* name)
{
    const char* value = std::getenv(name); // NOLINT(concurrency-mt-unsafe): read before any thread starts
    return value != nullptr ? value : "";
}

std::string programPath(const std::string& program)
{
    const std::string programs = fromEnvironment("CONSOLESET_PROGRAMS");
    std::string path = (programs.empty() ? std::string(PROGRAM_DIR) : programs) + "/" + program;
    for (const char* suffix : {".exe", ".wasm"}) {
        if (std::filesystem::exists(path + suffix)) {
            return path + suffix;
        }
    }
    return path;
}

bool launched()
{
    return !fromEnvironment("CONSOLESET_LAUNCHER").empty();
}

bool windowsPrograms()
{
    // One program stands for the whole directory, and the answer is kept from the first call, so a
    // later change of the environment has no effect.
    static const bool windows = programPath("exprcalc").ends_with(".exe");
    return windows;
}

bool wasiPrograms()
{
    static const bool wasi = programPath("exprcalc").ends_with(".wasm");
    return wasi;
}

Outcome runBatch(const std::string& program, const std::string& input, std::chrono::milliseconds timeout,
                 std::size_t outputLimit, Streams streams)
{
    const auto deadline = Clock::now() + timeout;
    Outcome outcome;
    // A file of the input, gone once the program has it open.
    std::string inputFile;
    if (streams.input == Source::File) {
        inputFile = (std::filesystem::temp_directory_path() / "consoleset-input-XXXXXX").string();
        const int fd = mkstemp(inputFile.data());
        const bool written = fd >= 0 && write(fd, input.data(), input.size()) == static_cast<ssize_t>(input.size());
        if (fd >= 0) {
            close(fd);
        }
        if (!written) {
            ADD_FAILURE() << "cannot write the input to " << inputFile;
            unlink(inputFile.c_str());
            return outcome;
        }
    }
    Child child = spawn(program, streams, inputFile);
    if (!inputFile.empty()) {
        unlink(inputFile.c_str());
    }
    if (child.pid < 0) {
        ADD_FAILURE() << "cannot start " << programPath(program);
        return outcome;
    }
    if (child.toChild >= 0) {
        // A blocking write of a large input could deadlock: the program, stuck on a full output
        // pipe, would stop reading while the test waits to write. A non-blocking write takes what
        // fits and returns to the loop, which drains the output.
        fcntl(child.toChild, F_SETFL, O_NONBLOCK);
    }
    // Held input stays open until the program has ended.
    std::size_t written = 0;
    const auto inputDone = [&] {
        if (streams.input != Source::Held) {
            closeIfOpen(child.toChild);
        }
    };
    // The loop has nothing to write for an empty input, so its end is given here.
    if (input.empty()) {
        inputDone();
    }

    bool paused = streams.pauseAt > 0 && streams.pauseAt < input.size();
    while (child.fromChild >= 0 || child.errorsFromChild >= 0) {
        // When the reader is to leave, only the early input goes before it has; at a pause, only the
        // input before it, until the program has read all of that.
        const bool readerToLeave = streams.output == Sink::ReaderLeaves && child.fromChild >= 0;
        std::size_t writable = readerToLeave ? std::min(streams.earlyInput, input.size()) : input.size();
        if (paused && written == streams.pauseAt && child.toChild >= 0) {
            int unread = 0;
            // FIONREAD counts the bytes still in the pipe, and zero shows that the program has
            // taken them. With pauseAt 4 and 10 bytes of input, 4 are sent, and the other 6 wait
            // for this count to reach zero.
            paused = ioctl(child.toChild, FIONREAD, &unread) != 0 || unread > 0;
        }
        if (paused) {
            writable = std::min(writable, streams.pauseAt);
        }
        const bool writing = child.toChild >= 0 && written < writable;
        std::array<pollfd, 3> watched{pollfd{child.fromChild, POLLIN, 0}, pollfd{child.errorsFromChild, POLLIN, 0},
                                      pollfd{writing ? child.toChild : -1, POLLOUT, 0}};
        // No poll event tells when the program has read the last byte before the pause, so the
        // count is looked up again about every millisecond.
        const int wait = paused && written == streams.pauseAt ? std::min(1, millisecondsUntil(deadline))
                                                              : millisecondsUntil(deadline);
        if (poll(watched.data(), watched.size(), wait) <= 0) {
            if (Clock::now() >= deadline) {
                break;
            }
            continue;
        }
        if (watched[2].revents != 0) {
            const ssize_t n = write(child.toChild, input.data() + written, writable - written);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
            }
            // SIGPIPE is ignored, so a closed reader shows up here as a failed write, and the loop
            // goes on collecting output.
            if (n < 0 && errno != EAGAIN) {
                closeIfOpen(child.toChild); // the program has stopped reading
            } else if (written == input.size()) {
                inputDone();
            }
        }
        // A hang-up can come without POLLIN, so any event leads to a read, which gives the
        // buffered bytes first and then the end. For ReaderLeaves the read end closes once
        // readerLeavesAfter bytes are in, and the program's later writes meet a broken pipe.
        if (watched[0].revents != 0 &&
            (!drain(child.fromChild, outcome.output) ||
             (streams.output == Sink::ReaderLeaves && outcome.output.size() >= streams.readerLeavesAfter))) {
            closeIfOpen(child.fromChild);
        }
        if (watched[1].revents != 0 && !drain(child.errorsFromChild, outcome.errors)) {
            closeIfOpen(child.errorsFromChild);
        }
        // Checked after each read, so the kept output can pass the limit by up to one chunk.
        if (outcome.output.size() > outputLimit) {
            outcome.truncated = true;
            kill(child.pid, SIGKILL);
            break;
        }
    }
    // Closing before reap lets a program that still waits for input, or for room in a full pipe,
    // go on and end instead of sitting there until the deadline.
    closeIfOpen(child.toChild);
    closeIfOpen(child.fromChild);
    closeIfOpen(child.errorsFromChild);
    reap(child.pid, deadline, outcome);
    if (outcome.truncated) {
        outcome.timedOut = false; // it was killed for its output, not for its time
    }
    outcome.output = withUnixLineEnds(std::move(outcome.output));
    outcome.errors = withUnixLineEnds(std::move(outcome.errors));
    return outcome;
}

Session::Session(const std::string& program, Channel channel) : channel_(channel)
{
    if (channel == Channel::Pipe) {
        const Child child = spawn(program, {});
        child_ = child.pid;
        toChild_ = child.toChild;
        fromChild_ = child.fromChild;
        errorsFromChild_ = child.errorsFromChild;
    } else {
        // Built before the fork, because the child of a process with several threads should not
        // allocate memory before it calls exec.
        std::vector<std::string> words = commandFor(program);
        std::vector<char*> argv = argumentsOf(words);
        int terminal = -1;
        child_ = forkpty(&terminal, nullptr, nullptr, nullptr);
        if (child_ == 0) {
            sigset_t unblocked;
            sigemptyset(&unblocked);
            // NOLINTNEXTLINE(concurrency-mt-unsafe): the child of a fork has one thread
            const bool mask = sigprocmask(SIG_SETMASK, &unblocked, nullptr) == 0;
            if (!mask || std::signal(SIGPIPE, SIG_DFL) == SIG_ERR || std::signal(SIGINT, SIG_DFL) == SIG_ERR) {
                _exit(127);
            }
            execvp(argv[0], argv.data());
            // _exit skips the exit handlers and stdio buffers copied from the test. A failed exec
            // reaches the test as exit code 127, not as a failed start.
            _exit(127);
        }
        if (child_ > 0) {
            // The terminal is one descriptor for both directions. Standard error goes to it too,
            // so errors arrive mixed with the output.
            toChild_ = terminal;
            fromChild_ = terminal;
        }
    }
    if (child_ < 0) {
        ADD_FAILURE() << "cannot start " << programPath(program);
        return;
    }
    // Typing must not block past a test's deadline, should the program stop reading.
    fcntl(toChild_, F_SETFL, O_NONBLOCK);
}

Session::~Session()
{
    // finish sets child_ to -1 once it has reaped, so this cannot kill another process that has
    // since been given the same number.
    if (child_ > 0) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    // On a console both members hold the same descriptor, which must be closed once.
    if (toChild_ != fromChild_) {
        closeIfOpen(toChild_);
    }
    closeIfOpen(fromChild_);
    closeIfOpen(errorsFromChild_);
}

std::string Session::onScreen(const std::string& text) const
{
    if (channel_ == Channel::Pipe && !windowsPrograms()) {
        return text;
    }
    // A terminal turns LF into CR LF on output, and Windows programs write CR LF themselves, so
    // "a\n" is looked for as "a\r\n".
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
        // Compares as much as has arrived, so a wrong byte fails at once instead of after the
        // timeout: for "Enter", "Ent" goes on waiting and "Exi" fails. seen_ moves past matched
        // text alone, and what follows stays for the next expect or finish.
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
    // After endInput on a pipe the descriptor is -1, so sending any bytes then fails without a
    // wait.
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
    // The terminal echoes typed text into the output. It must be matched here, or the next expect
    // would find it ahead of the program's answer.
    return sent && channel_ == Channel::Console ? expect(entry) : sent;
}

testing::AssertionResult Session::endInput()
{
    if (channel_ == Channel::Pipe) {
        closeIfOpen(toChild_);
        return testing::AssertionSuccess();
    }
    // At the start of a line this key makes the program's read report end of file; after typed
    // characters it just hands those over.
    return send("\x04"); // the terminal does not echo the end-of-file key
}

testing::AssertionResult Session::interrupt()
{
    // The terminal turns this byte into SIGINT for the foreground program. A pipe would pass it on
    // as plain input with no ^C to match, so this call needs a console.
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
    // Reads to the end or the deadline before reaping, since a program blocked on a full pipe
    // could not exit.
    while (readSome(deadline)) {
    }
    outcome.output = withUnixLineEnds(received_.substr(seen_));
    seen_ = received_.size();
    reap(child_, deadline, outcome);
    child_ = -1;
    if (errorsFromChild_ >= 0) {
        // These reads come after reap, when the program has ended, and run on to the end of the
        // stream.
        while (drain(errorsFromChild_, outcome.errors)) {
        }
    }
    outcome.errors = withUnixLineEnds(std::move(outcome.errors));
    return outcome;
}
