#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <iostream>
#include <string_view>
#include <system_error>
#include <unistd.h>

int main()
{
    signed char letter = ' ';

    //// fault report: the same text in every program ////
    // Lost output or unreadable input is reported with the error number taken where the failure
    // was seen, and the program ends with status 1.
    const auto fault = [](const char* kind, int error) {
        std::cerr << "charkind: " << kind << " error: " << std::generic_category().message(error) << '\n';
        return 1;
    };
    //// end of fault report ////

    //// system read: the same text in posavg, posproduct, bookavg, sixthpower and charkind ////
    // The input is taken straight from the system, a block at a time: a read hands over whatever has
    // arrived, up to a block, and waits only when nothing has. The block is in static storage, since
    // some platforms give a program a small stack.
    constexpr unsigned blockSize = 65536; // unsigned int: the count Windows' read takes
    static std::array<char, blockSize> block{};
    // The number of bytes read into the block: 0 at the end of the input, below 0 on an error (errno).
    const auto readBlock = [] {
        auto got = read(STDIN_FILENO, block.data(), blockSize);
        while (got < 0 && errno == EINTR) { // a signal that interrupted the wait is no error
            got = read(STDIN_FILENO, block.data(), blockSize);
        }
        return got;
    };
    //// end of system read ////

    //// block reader: the same text in posavg, posproduct, bookavg, sixthpower and charkind ////
    // Entries are taken byte by byte from the block, and what the program writes is gathered in a
    // block of its own. Before each read from the system, the only place where the program can wait,
    // the gathered output is handed to std::cout and everything is flushed: the prompts are out
    // whenever the program waits, and input that has already arrived, from a file or a pipe, costs
    // neither a system call an entry nor a call through the streams a prompt, which with some C++
    // libraries costs more than reading the entry.
    std::ios::sync_with_stdio(false);
    static std::array<char, 262144> output{}; // charkind writes some forty bytes for each it reads
    // The reader's state: static on WebAssembly, where the passes of the dialogue run apart from main
    // (see passes apart) and reach it directly, not through a pointer; elsewhere locals, which the
    // compiler keeps in registers from one pass to the next.
#if defined(__wasm__)
#define READER_STATE static
#else
#define READER_STATE
#endif
    READER_STATE std::size_t outputHeld = 0;
    READER_STATE std::size_t taken = 0;
    READER_STATE std::size_t held = 0;
    READER_STATE bool inputEnded = false; // once the end of the input is read, no later read waits for more
    READER_STATE int writeError = 0;      // the error number of a failed write, 0 while output is fine
    READER_STATE int readError = 0;       // the error number of a failed read, 0 while input is fine
    // Hands the gathered output to std::cout; false once output is lost.
    const auto handOver = [&] {
        std::cout.write(output.data(), static_cast<std::streamsize>(outputHeld));
        outputHeld = 0;
        return static_cast<bool>(std::cout);
    };
    // Writes `text`. Once output is lost, the error is kept, no read waits for more input, and the
    // program reports it when it ends (allWell, below).
    const auto write = [&](std::string_view text) {
        if (output.size() - outputHeld < text.size() && !handOver() && writeError == 0) {
            writeError = errno;
        }
        outputHeld += text.copy(output.data() + outputHeld, text.size());
    };
    // Reads the next block, once everything is out; false at the end of the input, on a read error,
    // or once output is lost.
    const auto refill = [&] {
        taken = 0;
        held = 0;
        if (!inputEnded && writeError == 0 && readError == 0) {
            if (!handOver() || !std::cout.flush()) {
                writeError = errno;
            } else if (const auto got = readBlock(); got > 0) {
                held = static_cast<std::size_t>(got);
            } else if (got == 0) {
                inputEnded = true;
            } else {
                readError = errno;
            }
        }
        return held > 0;
    };
    // The next byte, left in the input; EOF when there is none. Kept small, so that the compiler
    // puts it inline where each byte is read.
    const auto peek = [&]() -> int {
        if (taken == held) [[unlikely]] {
            if (!refill()) {
                return EOF;
            }
        }
        return static_cast<unsigned char>(block[taken]);
    };
    const auto isWhiteSpace = [](int byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); };
    // Hands over what is still gathered; false, once the fault is reported, when output was lost or
    // input could not be read.
    const auto allWell = [&] {
        if (writeError == 0 && !handOver()) {
            writeError = errno;
        }
        if (writeError != 0) {
            fault("write", writeError);
        } else if (readError != 0) {
            fault("read", readError);
        }
        return writeError == 0 && readError == 0;
    };
    //// end of block reader ////

    //// character reader: charkind's own ////
    // A character: white space skipped, then the next byte, taken as a signed byte whatever the
    // platform's char is. At the end of the input, or when it cannot be read, the read fails and
    // leaves `target` as it was.
    const auto readCharacter = [&](signed char& target) {
        int next = peek();
        while (isWhiteSpace(next)) {
            ++taken;
            next = peek();
        }
        if (next == EOF) {
            return false;
        }
        ++taken;
        target = static_cast<signed char>(next);
        return true;
    };
    //// end of character reader ////

    //// passes apart: the same text in posavg, posproduct, bookavg and charkind ////
    // WebAssembly engines compile a function quickly first and, once it has run a while, again for
    // speed, but only for the calls made after that: a loop in main, which is called once, would run
    // its quick code to the end. There, each pass of the dialogue is a call of its own; elsewhere the
    // compiler puts the pass inline.
#if defined(__wasm__)
#define PASSES_APART __attribute__((noinline))
#else
#define PASSES_APART
#endif
    //// end of passes apart ////

    // A pass of the dialogue: a prompt, a read and an answer; false once the input has ended, where
    // the prompt that was waiting is the last output.
    const auto pass = [&]() PASSES_APART {
        letter = ' ';
        write("Enter a character: ");
        if (!readCharacter(letter)) {
            return false;
        }
        if ((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z')) {
            write("It's a letter\n");
        } else if (letter >= '0' && letter <= '9') {
            write("It's a number\n");
        } else {
            write("It's a special character\n");
        }
        return true;
    };
    while (pass()) {
    }

    if (!allWell()) {
        return 1;
    }
    if (!std::cout.flush()) {
        return fault("write", errno);
    }
    return 0;
}
