// The calculator as one end of a pipe, and when its input or output fails.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "uruchom.h"

namespace {

struct Step {
    std::string send;   // a line sent while the input stays open
    std::string answer; // what must come back before anything more is sent
};

// Reads from `fd` until `want` bytes came or `seconds` passed without them.
std::string receive(int fd, std::size_t want, int seconds)
{
    std::string got;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (got.size() < want) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buf[4096];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

// A program driving the calculator line by line: every answer arrives while the input is
// still open, and so does the start screen before anything is sent.
TEST(Pipe, AnswerBeforeNextLine)
{
    const Step steps[] = {
        {"", start},
        {"2 3 +\n", "Wynik rownania: 5\n\n"},
        {"+\n", "Blad: Za malo liczb na stosie!\n\n"},
        {"7 ?\n", "Zawartosc stosu: 7 5 \n\n"},
        {"8 0 /\n", "Blad: Nie mozna dzielic przez zero!\n\n"},
        {"# # * s w\n", "Wynik rownania: 35\n\nZawartosc zapisanego stosu: 35 \n\n"},
        {"99999999999\n", "Blad: Liczba poza zakresem!\n\n"},
    };
    int to[2], from[2];
    ASSERT_EQ(pipe(to), 0);
    ASSERT_EQ(pipe(from), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        move_fd(to[0], 0);
        move_fd(from[1], 1);
        close(to[1]);
        close(from[0]);
        setenv("PATH", (std::string(TESTS_DIR ":") + std::getenv("PATH")).c_str(), 1);
        const std::string rpn = calculator();
        execl(rpn.c_str(), rpn.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    close(to[0]);
    close(from[1]);
    const auto old = signal(SIGPIPE, SIG_IGN); // a calculator that died shows in its status
    for (const Step &s : steps) {
        SCOPED_TRACE("after sending " + testing::PrintToString(s.send));
        ASSERT_EQ(write(to[1], s.send.data(), s.send.size()), static_cast<ssize_t>(s.send.size()));
        EXPECT_EQ(receive(from[0], s.answer.size(), 10), s.answer);
    }
    close(to[1]);
    EXPECT_EQ(receive(from[0], farewell.size() + 1, 10), farewell);
    int raw = 0;
    waitpid(pid, &raw, 0);
    close(from[0]);
    signal(SIGPIPE, old);
    EXPECT_EQ(exit_status(raw), 0);
}

// What reaches the file "out": the text, where "<clear>" stands for what clear writes, as far
// as `size` bytes.
struct Written {
    std::string text;
    std::size_t size = std::string::npos;
    Written(const char *t) : text(t) {}            // NOLINT: a whole text is the usual case
    Written(std::string t) : text(std::move(t)) {} // NOLINT
    Written(std::size_t n, std::string t) : text(std::move(t)), size(n) {}
};

// The fault matrix: each row runs the calculator, as $RPN, under one failure of the world
// around it, most with an endless producer of input. Every run must end within seconds. Each
// row runs twice: with a clear that writes nothing, and with the system's own clear, which
// writes its escape codes.
struct Failure {
    const char *name;
    const char *needs; // a shell command that fails where the row cannot run, or nullptr
    std::string input; // what the calculator reads, or the start of it where a program feeds it
    std::string shell; // runs the calculator as $RPN, with the input in the file "in"
    Written out;       // what reaches the file "out", where the case writes there
    std::string err;
    int status;
    int within = 10;    // seconds the run may take
    bool waits = false; // whether it waits for its input or output, and must not spin while it does
    bool alone = true;  // whether "out" holds only what the calculator wrote
};

std::string screens_only(const std::string &between)
{
    return "<clear>" + start_screen + between + "<clear>" + farewell_screen;
}

std::string repeat(const std::string &text, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += text;
    return s;
}

std::string ones(int n)
{
    return repeat("1 ", n);
}

const std::string listing = "Zawartosc stosu: " + ones(1000) + "\n\n";

// Deep listings, each far larger than any buffer, in a single block of input.
const std::string listings = ones(20000) + std::string(20000, '?');
// More than a block of input after a "q".
const std::string rest = " is left for the next program\n" + repeat("0123456789abcdef", 8192);

// A stand-in clear that takes its time, the first time it runs, and a signal sent to the
// calculator's whole process group while it runs, as Ctrl-C or Ctrl-\ at a terminal does.
#define DURING_CLEAR(signal, seconds)                                                                                  \
    "ulimit -c 0; rm clear; printf '#!/bin/sh\\n[ -e clearing ] && exit\\ntouch clearing\\nexec sleep " seconds        \
    "\\n' >clear;"                                                                                                     \
    " chmod +x clear; set -m; $RPN <in >out 2>err & until [ -e clearing ]; do sleep 0.05; done; kill -" signal         \
    " -$!; wait $!"
// $RPN started with SIGINT blocked, as a careless parent may leave it.
#define INT_BLOCKED                                                                                                    \
    "blocked() { perl -MPOSIX -e 'sigprocmask(SIG_BLOCK, POSIX::SigSet->new(SIGINT)) or die; exec @ARGV' -- \"$@\"; "  \
    "};"                                                                                                               \
    " RPN=\"blocked $RPN\"; "

// With the start screen, exactly the kilobyte that ulimit -f 1 allows, so that only the
// farewell's write fails.
const std::string kilobyte_listing = "Zawartosc stosu: " + ones(419) + "\n\n";

// The first `size` bytes that an endless "1 2 + #" writes: the start screen, then answers.
Written answers(std::size_t size)
{
    std::string s = "<clear>" + start_screen;
    while (s.size() < size + 100)
        s += "Wynik rownania: 3\n\n";
    return {size, s};
}

// The message for a failed write or read, with the system's own words for its reason.
std::string failed(const char *what, int errnum)
{
    return std::string("rpn: ") + what + ": " + std::strerror(errnum) + "\n";
}

// The calculator fed "1 2 + #" for ever, answering each line; $1 is its status.
#define ENDLESS(redirections) "yes \"1 2 + #\" 2>/dev/null | $RPN " redirections "; exit ${PIPESTATUS[1]}"
// The start of what yes feeds it there, longer than any of those rows takes.
const std::string endless = repeat("1 2 + #\n", 20000);

// The write to preload: the one built beside the tests, or RPN_FAILWRITE when the calculator
// under test was built for another CPU and needs one built for that CPU too.
std::string failwrite()
{
    const char *given = std::getenv("RPN_FAILWRITE");
    return given != nullptr && *given != '\0' ? given : FAILWRITE;
}

// The calculator with its writes to standard output made to misbehave (see failwrite.c).
#define FAULTY_WRITES(mode) "RPN_FAULT_WRITE=" mode " LD_PRELOAD=$FAILWRITE ASAN_OPTIONS=verify_asan_link_order=0 $RPN"
// Where preloading works, the first write fails and the run ends with status 1.
constexpr const char *preloads = FAULTY_WRITES("once:1") " </dev/null >/dev/null 2>&1; test $? = 1";

// Output that takes many buffers' worth of each kind of text: messages, results, a listing.
const std::string mixed = ones(30000) + "?" + std::string(40000, '#') + repeat("1 2 + #\n", 5000);
const std::string mixed_answers = "Zawartosc stosu: " + ones(30000) + "\n\n" +
                                  repeat("Blad: Stos jest pusty!\n\n", 10000) + repeat("Wynik rownania: 3\n\n", 5000);

const std::string input_is_output = "rpn: plik wejsciowy jest plikiem wyjsciowym\n";
const std::string nothing_saved = "Blad: Stos do zapisywania jest pusty!\n\n";

const Failure failures[] = {
    // The output fails: the run ends at the first failed write, and nothing more is written,
    // not even the farewell, so that what arrives is the start of the whole.
    {"FullDevice", "test -w /dev/full", "2 3 + q", "$RPN <in >/dev/full 2>err", "", failed("blad zapisu", ENOSPC), 1},
    {"FullDeviceAtEndOfInput", "test -w /dev/full", "2 3 +", "$RPN <in >/dev/full 2>err", "",
     failed("blad zapisu", ENOSPC), 1},
    {"FullDeviceEndless", "test -w /dev/full", endless, ENDLESS(">/dev/full 2>err"), "", failed("blad zapisu", ENOSPC),
     1},
    // An input that stays open and idle: the run does not wait for it once a write has failed.
    {"FullDeviceIdleInput", "test -w /dev/full", "", "$RPN >/dev/full 2>err < <(sleep 10)", "",
     failed("blad zapisu", ENOSPC), 1, 1},
    // a file system of one page fills up after some answers
    {"DeviceFillingUpEndless", "unshare -Urm true", endless,
     "mkdir full && unshare -Urm bash -c 'mount -t tmpfs -o size=4k rpn full || exit 99;"
     " yes \"1 2 + #\" 2>/dev/null | $RPN >full/out 2>err; s=${PIPESTATUS[1]}; cp full/out out; exit $s'",
     answers(4096), failed("blad zapisu", ENOSPC), 1},
    {"ClosedOutputEndless", nullptr, endless, ENDLESS(">&- 2>err"), "", failed("blad zapisu", EBADF), 1},
    // The first kilobyte is written, everything after it fails.
    {"WriteFailingMidRun", nullptr, ones(1000) + "? q", "trap '' XFSZ; ulimit -f 1; $RPN <in >out 2>err",
     Written(1024, screens_only(listing)), failed("blad zapisu", EFBIG), 1},
    {"FileLimitEndless", nullptr, endless, "trap '' XFSZ; ulimit -f 1; " ENDLESS(">out 2>err"), answers(1024),
     failed("blad zapisu", EFBIG), 1},
    {"OnlyTheFarewellFails", nullptr, ones(419) + "? q", "trap '' XFSZ; ulimit -f 1; $RPN <in >out 2>err",
     Written(1024, screens_only(kilobyte_listing)), failed("blad zapisu", EFBIG), 1},
    // A reader that goes away ends the calculator by SIGPIPE, as it ends other tools; where
    // SIGPIPE is ignored, the failed write ends it.
    {"ReaderGoneEndless", nullptr, endless, ENDLESS("2>err | head -c 10 >out"), Written(10, start), "", 128 + SIGPIPE},
    {"SigpipeIgnoredEndless", nullptr, endless, "trap '' PIPE; " ENDLESS("2>err | head -c 10 >out"), Written(10, start),
     failed("blad zapisu", EPIPE), 1},
    // the input: not ready yet is waited for, a failure ends the run
    {"NonBlockingInputLate", "$STDIO_AS nonblock true", "2 3 +\n4 *",
     "{ sleep 1; printf '2 3 +\\n'; sleep 1; printf '4 *'; } | $STDIO_AS nonblock $RPN >out 2>err",
     screens_only("Wynik rownania: 5\n\nWynik rownania: 20\n\n"), "", 0, 10, true},
    {"DirectoryAsInput", nullptr, "", "$RPN <. >out 2>err", screens_only(""), failed("blad odczytu", EISDIR), 1},
    {"ClosedInput", nullptr, "", "$RPN <&- >out 2>err", screens_only(""), failed("blad odczytu", EBADF), 1},
    {"InputFailingWithEIO", "$STDIO_AS eio true", "", "$STDIO_AS eio $RPN >out 2>err", screens_only(""),
     failed("blad odczytu", EIO), 1},
    // An output that another program left non-blocking is only busy: every byte arrives, and the
    // session goes on. On a terminal, O_NONBLOCK set for the input holds for the output too.
    {"NonBlockingTerminalReadSlowly", "$STDIO_AS slow-pty /dev/null true", ones(100000) + "?\nw q",
     "$STDIO_AS slow-pty in $RPN >out 2>err",
     screens_only("Zawartosc stosu: " + ones(100000) + "\n\nBlad: Stos do zapisywania jest pusty!\n\n"), "", 0, 20,
     true},
    {"NonBlockingPipeReadLate", "$STDIO_AS nonblock-out true", repeat("1 2 + #\n", 50000),
     "$STDIO_AS nonblock-out $RPN <in 2>err | { sleep 1; cat >out; }; exit ${PIPESTATUS[0]}",
     screens_only(repeat("Wynik rownania: 3\n\n", 50000)), "", 0, 10, true},
    // With the system's clear, a pipe exactly full (64 KiB) when the final clear runs: what the
    // clear writes waits like any other byte.
    {"NonBlockingPipeFullAtTheFinalClear", "$STDIO_AS nonblock-out true", "w" + ones(32650) + "? q",
     "$STDIO_AS nonblock-out $RPN <in 2>err | { sleep 1; cat >out; }; exit ${PIPESTATUS[0]}",
     screens_only(nothing_saved + "Zawartosc stosu: " + ones(32650) + "\n\n"), "", 0, 10, true},
    // The same at a limit of five descriptors, where the file that the clear writes into, and the
    // output kept aside while it runs, take the two left once the three standard ones are open.
    // Whatever else the test runner left open is closed first. A calculator that a script starts,
    // such as one for another CPU under its emulator, may not start at all at such a limit.
    {"NonBlockingPipeFullAtTheFinalClearFiveFiles",
     "test -d /proc/self/fd && $STDIO_AS nonblock-out true && bash -c 'ulimit -n 5; exec \"$@\"' - $RPN </dev/null",
     "w" + ones(32650) + "? q",
     "$STDIO_AS nonblock-out bash -c 'for fd in /proc/$$/fd/*; do fd=${fd##*/}; [ $fd -le 2 ] || eval \"exec $fd>&-\";"
     " done; ulimit -n 5; exec \"$@\"' - $RPN <in 2>err | { sleep 1; cat >out; }; exit ${PIPESTATUS[0]}",
     screens_only(nothing_saved + "Zawartosc stosu: " + ones(32650) + "\n\n"), "", 0, 10, true},
    // Every process's first write to the output finds it busy (EAGAIN), the clear's included.
    // LeakSanitizer, where built in, cannot work under ptrace.
    {"FirstWriteOfEachBusy", "strace -o /dev/null true", "2 3 + q",
     "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o /dev/null -P \"$PWD/out\" -e trace=write"
     " -e inject=write:error=EAGAIN:when=1 $RPN <in >out 2>err",
     screens_only("Wynik rownania: 5\n\n"), "", 0},
    // A non-blocking terminal stopped with Ctrl-S after an answer, and then q, and started again
    // with Ctrl-Q a second later: the final clear waits for it like the farewell.
    {"StoppedTerminalAroundQ", "$STDIO_AS stopped-pty /dev/null true", "2 3 +\n\x13q\x11",
     "$STDIO_AS stopped-pty in $RPN >out 2>err", screens_only("Wynik rownania: 5\n\n"), "", 0, 10, true},
    // The first failed write ends the run before the next command, however much of the block
    // of input is left, and however long each command would take.
    {"FileLimitAmidListings", nullptr, listings, "trap '' XFSZ; ulimit -f 1; $RPN <in >out 2>err",
     Written(1024, screens_only("Zawartosc stosu: " + ones(20000))), failed("blad zapisu", EFBIG), 1, 2},
    {"SigpipeIgnoredAmidListings", nullptr, listings,
     "trap '' PIPE; $RPN <in 2>err | head -c 10 >out; exit ${PIPESTATUS[0]}", Written(10, start),
     failed("blad zapisu", EPIPE), 1, 2},
    // At "q" a file is left just past it, for the next program; a pipe cannot be, and is left alone.
    {"RestOfFileLeftAfterQ", nullptr, "2 3 + q" + rest, "{ $RPN; cat; } <in >out 2>err",
     screens_only("Wynik rownania: 5\n\n") + rest, "", 0, 10, false, false},
    {"RestOfPipeNotTouched", nullptr, "2 3 + q and more", "cat in | { $RPN; cat; } >out 2>err",
     screens_only("Wynik rownania: 5\n\n"), "", 0},
    // The keys that end a clear end the calculator, which system() kept them from.
    {"CtrlCDuringClear", nullptr, "2 3 +", DURING_CLEAR("INT", "5"), "", "", 128 + SIGINT},
    {"QuitKeyDuringClear", nullptr, "2 3 +", DURING_CLEAR("QUIT", "5"), "", "", 128 + SIGQUIT},
    // Started with SIGCHLD ignored, as some job runners leave it, the clear's end is seen all the same.
    {"CtrlCDuringClearChildrenIgnored", nullptr, "2 3 +", "trap '' CHLD; " DURING_CLEAR("INT", "5"), "", "",
     128 + SIGINT},
    {"QuitKeyDuringClearChildrenIgnored", nullptr, "2 3 +", "trap '' CHLD; " DURING_CLEAR("QUIT", "5"), "", "",
     128 + SIGQUIT},
    // Started with SIGINT ignored or blocked, Ctrl-C ends neither the clear, which inherits that,
    // nor the run.
    {"CtrlCDuringClearIgnored", nullptr, "2 3 +", "trap '' INT; " DURING_CLEAR("INT", "1"),
     screens_only("Wynik rownania: 5\n\n"), "", 0},
    {"CtrlCDuringClearBlocked", "perl -MPOSIX -e 1", "2 3 +", INT_BLOCKED DURING_CLEAR("INT", "1"),
     screens_only("Wynik rownania: 5\n\n"), "", 0},
    // A write that fails once, where the next would work: nothing follows the gap.
    {"AnswerFailsOnce", preloads, "2 3 +", FAULTY_WRITES("once:2") " <in >out 2>err", start,
     failed("blad zapisu", ENOSPC), 1},
    {"BufferFailsOnce", preloads, repeat("1 2 + #\n", 5000) + "q", FAULTY_WRITES("once:2") " <in >out 2>err", start,
     failed("blad zapisu", ENOSPC), 1},
    // Writes that take part of what they are offered, down to one byte: every byte arrives once.
    {"ShortWrites", preloads, mixed, FAULTY_WRITES("short") " <in >out 2>err", screens_only(mixed_answers), "", 0},
    {"ShortWritesToTheFarewell", preloads, "2 3 +", FAULTY_WRITES("short") " <in >out 2>err",
     screens_only("Wynik rownania: 5\n\n"), "", 0},
    // A datagram socket takes a small write after refusing a large one.
    {"DatagramAnswers", "$STDIO_AS dgram true", repeat("1 2 + #", 5000) + "q", "$STDIO_AS dgram $RPN <in >out 2>err",
     start, failed("blad zapisu", EMSGSIZE), 1},
    {"DatagramListing", "$STDIO_AS dgram true", ones(100000) + "? q", "$STDIO_AS dgram $RPN <in >out 2>err", start,
     failed("blad zapisu", EMSGSIZE), 1},
    // A file that is both the input and the output would be read back and answered until the
    // disk is full; it is refused before anything is written, and left as the shell left it.
    // The file limit stops a calculator that does not refuse it.
    {"InputIsOutputAppended", nullptr, "2 3 +\n",
     "trap '' XFSZ; ulimit -f 1024; $RPN <in >>in 2>err; s=$?; cp in out; exit $s", "2 3 +\n", input_is_output, 1, 2,
     false, false},
    {"InputIsOutputTruncated", nullptr, "2 3 +\n",
     "trap '' XFSZ; ulimit -f 1024; $RPN <in >in 2>err; s=$?; cp in out; exit $s", "", input_is_output, 1, 2, false,
     false},
    {"InputIsOutputOneFile", nullptr, "2 3 +\n",
     "trap '' XFSZ; ulimit -f 1024; $RPN 1<>in <&1 2>err; s=$?; cp in out; exit $s", "2 3 +\n", input_is_output, 1, 2,
     false, false},
    // Both ways the same, but no file that could grow.
    {"NullBothWays", nullptr, "", "$RPN </dev/null >/dev/null 2>err", "", "", 0},
    // The lowest descriptors free are 0 and 1, and the clear's file must not take either: the
    // output stays closed, and its write fails, not the input's read.
    {"InputAndOutputClosed", nullptr, "", "$RPN <&- >&- 2>err", "", failed("blad zapisu", EBADF), 1},
    // A clear that reads takes none of the input where the output is closed either.
    {"ReadingClearOutputClosed", nullptr, "2 3 + q and the rest",
     "mkdir c && printf '#!/bin/sh\\nhead -c 3 >/dev/null\\n' >c/clear && chmod +x c/clear && PATH=\"$PWD/c:$PATH\";"
     " { $RPN >&- 2>/dev/null; cat; } <in >out",
     "2 3 + q and the rest", "", 0, 10, false, false},
    // A /tmp without room for what clear writes, and a file-size limit below it: clear writes to
    // the output itself, as where no file can be made, and every byte arrives. Over /tmp, the
    // folder of the row is left to relative paths, with a copy of the calculator.
    {"FullTmp",
     "cp \"$RPN\" under-test && unshare -Urm bash -c 'mount -t tmpfs -o size=64k rpn /tmp && ./under-test </dev/null'",
     "2 3 + q",
     "cp \"$RPN\" under-test && unshare -Urm bash -c 'mount -t tmpfs -o size=64k rpn /tmp || exit 99;"
     " cat /dev/zero >/tmp/fill 2>/dev/null; PATH=.:$PATH ./under-test <in >out 2>err'",
     screens_only("Wynik rownania: 5\n\n"), "", 0},
    {"NoFileSizeAllowed", nullptr, "2 3 + q", "(ulimit -f 0; exec $RPN <in 2>err) | cat >out; exit ${PIPESTATUS[0]}",
     screens_only("Wynik rownania: 5\n\n"), "", 0},
};

#undef DURING_CLEAR
#undef INT_BLOCKED
#undef FAULTY_WRITES

#undef ENDLESS

// Standard error without the lines that running the calculator for another CPU under qemu-user
// adds: the emulator's own when a signal that dumps core ends it, and the host's loader's when
// it cannot load the write preloaded for that CPU (qemu's loader for the calculator does).
// Every other byte stays as it was written.
std::string calculators_own(std::string err)
{
    for (const std::string &note :
         {std::string("qemu: uncaught target signal"), "ERROR: ld.so: object '" + failwrite() + "'"}) {
        for (std::size_t at = err.find(note); at != std::string::npos; at = err.find(note, at)) {
            if (at > 0 && err[at - 1] != '\n') {
                at += note.size();
                continue;
            }
            const std::size_t end = err.find('\n', at);
            err.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
        }
    }
    return err;
}

// The user and system time of the processes this one has waited for, in seconds.
double cpu_of_children()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    const auto seconds = [](const timeval &t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

// The system's clear, as the tests' PATH finds it, and what it writes for an xterm; "" where
// it is not installed.
const std::string &system_clear()
{
    static const std::string path = [] {
        std::string found;
        if (FILE *p = popen("command -v clear 2>/dev/null", "r")) {
            char line[4096];
            if (std::fgets(line, sizeof line, p) != nullptr)
                found = line;
            pclose(p);
        }
        return found.substr(0, found.find('\n'));
    }();
    return path;
}

const std::string &system_clears()
{
    static const std::string bytes = [] {
        std::string written;
        if (FILE *p = popen(("TERM=xterm '" + system_clear() + "'").c_str(), "r")) {
            for (int ch = 0; (ch = std::fgetc(p)) != EOF;)
                written += static_cast<char>(ch);
            pclose(p);
        }
        return written;
    }();
    return bytes;
}

// The written text with each "<clear>" replaced by what the clear wrote.
std::string with_clears(const Written &w, const std::string &clears)
{
    std::string text = w.text;
    for (std::size_t at = 0; (at = text.find("<clear>", at)) != std::string::npos; at += clears.size())
        text.replace(at, 7, clears);
    return text.substr(0, w.size);
}

struct FaultRun {
    const Failure *row;
    bool system_clear; // with the system's clear for an xterm, else with one that writes nothing
};

void PrintTo(const FaultRun &r, std::ostream *os)
{
    *os << r.row->shell;
}

// Every row with a clear that writes nothing, and again with the system's clear, but for the
// rows that write a clear of their own.
std::vector<FaultRun> fault_runs()
{
    std::vector<FaultRun> runs;
    for (const Failure &f : failures) {
        runs.push_back({&f, false});
        if (f.shell.find("rm clear;") == std::string::npos)
            runs.push_back({&f, true});
    }
    return runs;
}

class Fault : public testing::TestWithParam<FaultRun> {};

TEST_P(Fault, Row)
{
    const Failure &c = *GetParam().row;
    const bool real = GetParam().system_clear;
    if (real && system_clear().empty())
        GTEST_SKIP() << "the system has no clear (Debian: apt-get install ncurses-bin)";
    const std::string clear = real ? system_clear() : "/bin/true";
    signal(SIGPIPE, SIG_DFL); // as a shell starts it, whatever the test runner set
    const std::string d = temp_dir();
    ASSERT_NE(d, "");
    const std::string env = "cd '" + d + "' && export PATH=\"$PWD:$PATH\" TERM=xterm RPN='" + calculator() +
                            "' STDIO_AS='" STDIO_AS "' FAILWRITE='" + failwrite() + "' && ";
    if (c.needs != nullptr && std::system((env + c.needs + " >/dev/null 2>&1").c_str()) != 0) {
        std::filesystem::remove_all(d);
        GTEST_SKIP() << "this system cannot run the row: " << c.needs << " fails";
    }
    std::filesystem::create_symlink(clear, d + "/clear");
    std::ofstream(d + "/in", std::ios::binary) << c.input;
    std::ofstream(d + "/run.sh") << c.shell;
    const auto began = std::chrono::steady_clock::now();
    const double cpu_before = cpu_of_children();
    const int status = exit_status(std::system((env + time_limit(c.within + 10) + "bash run.sh").c_str()));
    const double cpu = cpu_of_children() - cpu_before;
    const auto took = std::chrono::steady_clock::now() - began;
    const std::string out = slurp(d + "/out"), err = calculators_own(slurp(d + "/err"));
    // The CPU that the same input costs without waiting: under an emulator, or on a busy
    // machine, the work itself takes a good part of a second.
    double work = 0;
    if (c.waits) {
        const double before = cpu_of_children();
        EXPECT_EQ(std::system((env + "$RPN <in >/dev/null 2>&1").c_str()), 0) << "without a fault";
        work = cpu_of_children() - before;
    }
    // What the same input makes without a fault, as far as the row wrote: all that a fault may
    // leave is its start. The row may have replaced the clear, so this run has one of its own.
    if (c.alone) {
        std::filesystem::create_directory(d + "/fault-free");
        std::filesystem::create_symlink(clear, d + "/fault-free/clear");
        const std::string fault_free = env + "cd fault-free && PATH=\"$PWD:$PATH\" $RPN <../in 2>/dev/null | head -c " +
                                       std::to_string(out.size()) + " >whole";
        EXPECT_EQ(std::system(fault_free.c_str()), 0);
        EXPECT_PRED_FORMAT2(same_bytes, slurp(d + "/fault-free/whole"), out)
            << "not the start of the fault-free output";
    }
    std::filesystem::remove_all(d);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(err, c.err);
    EXPECT_PRED_FORMAT2(same_bytes, with_clears(c.out, real ? system_clears() : ""), out);
    EXPECT_LT(took, std::chrono::seconds(c.within)) << "the run did not end soon after the fault";
    // A wait that polls and returns at once would spin through all the time the row waits: what
    // the row costs beyond the work itself is the waiting.
    if (c.waits) {
        EXPECT_LT(cpu - work, 0.25 * std::chrono::duration<double>(took).count())
            << "seconds of CPU while waiting, beyond the " << work << " that the input costs without a wait";
    }
}

// Each kind of text the calculator writes, many times the writer's 64 KiB buffer, so that
// every kind lands across the buffer's end somewhere: what arrives is exactly what was written.
TEST(Writer, CrossesItsBuffer)
{
    const struct {
        const char *kind;
        std::string input, body;
    } cases[] = {
        {"messages", std::string(10000, '#'), repeat("Blad: Stos jest pusty!\n\n", 10000)},
        {"results", repeat("1 2 + #\n", 10000), repeat("Wynik rownania: 3\n\n", 10000)},
        {"a listing", ones(50000) + "?", "Zawartosc stosu: " + ones(50000) + "\n\n"},
        {"the widest numbers", repeat("-2147483648 s # ", 10000) + "w",
         "Zawartosc zapisanego stosu: " + repeat("-2147483648 ", 10000) + "\n\n"},
        {"all of them", mixed, mixed_answers},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const Outcome r = run(c.input);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_PRED_FORMAT2(same_bytes, session(c.body), r.out);
    }
}

// Whether `s` is `unit` once or more, and nothing else.
bool only(const std::string &s, const std::string &unit)
{
    return !s.empty() && s.size() % unit.size() == 0 && repeat(unit, static_cast<int>(s.size() / unit.size())) == s;
}

// A clear that does more than clear the screen cannot hang the calculator, which goes on once
// the clear has ended, whatever is left running: what the clear writes is never waited for,
// and the first 64 KiB of it are taken, which arrive where the clear was. Each clear writes "y\n"
// alone, the writers it leaves too. Nothing that the clear starts can write more than those
// 64 KiB into the file, which would fill the disk with what nobody reads: it meets a file-size
// limit there. A writer left running is ended by the test.
TEST(Clear, OddOnes)
{
    if (std::system("perl -e 1 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no perl, for the clears that do as a program may";
    // A writer that makes its standard output blocking, as a program may take it to be, and then
    // writes `pairs` times "y\n", `times` times, a hundredth of a second apart.
    const auto blocking = [](int times, int pairs) {
        return "perl -e 'use Fcntl; fcntl(STDOUT, F_SETFL, fcntl(STDOUT, F_GETFL, 0) & ~O_NONBLOCK); for (1.." +
               std::to_string(times) + ") { syswrite STDOUT, \"y\\n\" x " + std::to_string(pairs) +
               "; select undef, undef, undef, 0.01 }'";
    };
    const std::string slowly = " | perl -e '$| = 1; while (sysread STDIN, $b, 4096) { print $b; select undef, undef,"
                               " undef, 0.001 }'";
    // The calculator with its reads of the clear's file each slowed down, where strace can.
    const std::string slow_reads = "env ASAN_OPTIONS=detect_leaks=0 strace -o /dev/null -e trace=pread64"
                                   " -e inject=pread64:delay_exit=100000 ";
    const bool have_strace = std::system("strace -o /dev/null true >/dev/null 2>&1") == 0;
    const struct {
        const char *kind;
        std::string script;
        std::string reader = ""; // what the calculator's output goes through on its way to "out"
        int runs = 1;
        std::size_t most = 1 << 16; // of what the clear wrote, the most that may arrive
        std::size_t least = 1;      // and the least
        std::string logged = "";    // what the clear's file "log" must hold
        std::string before = "";    // what the calculator runs under
    } cases[] = {
        {"writes without end", "exec yes"},
        // The limit holds for the clear's programs, which may take its signal for an error.
        {"writes 400 KB, taking a full file for an error",
         "trap '' XFSZ\nyes | dd bs=4096 count=100 iflag=fullblock 2>log", "", 1, 1 << 16, 1 << 16, "65536 bytes"},
        {"writes 64 KiB", "yes | head -c 65536", "", 1, 1 << 16, 1 << 16},
        {"leaves a program that holds its output", "sleep 5 &\necho y"},
        // Were it given the calculator's input, it would take "2 3" of it and write it; reading
        // anything but /dev/null, it would write the reason.
        {"reads its input", "head -c 3 2>&1\necho y"},
        {"reopens its output, blocking, to write 100,000 bytes", "yes | head -c 100000 >/dev/stdout"},
        {"makes its output blocking to write 100,000 bytes", blocking(1, 50000)},
        // 64 KiB each hundredth of a second, for some seconds, and the clear ends once it has
        // begun; a reader of the calculator's output takes 4 KiB each millisecond. Were the
        // calculator to take what the writer writes for as long as there is some, the run would
        // last as long as the writer.
        {"leaves a program writing, to a slow reader", blocking(800, 1) + " &\necho $! >>writers\nsleep 0.2\necho y",
         slowly, 3},
        // The end of a shell that is not the calculator's to take.
        {"ends its own shell", "echo y\nkill -TERM $PPID"},
        // A writer that lifts the limit and appends to the file while the calculator reads it
        // back: more arrives than was there at the first read, and only 64 KiB are taken.
        {"leaves a program appending while the file is read",
         "ulimit -f unlimited\nyes | head -c 40000\n(while :; do sleep 0.02; yes | head -c 40000; done) &\n"
         "echo $! >>writers",
         "", have_strace ? 1 : 0, 1 << 16, 1, "", slow_reads},
    };
    const std::string body = "Wynik rownania: 5\n\n";
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("a clear that ") + c.kind);
        // A lambda, so that a run whose output lacks a screen still lets the others run.
        for (int i = 0; i < c.runs; ++i)
            [&] {
                const std::string d = temp_dir();
                ASSERT_NE(d, "");
                std::ofstream(d + "/clear") << "#!/bin/sh\n" << c.script << "\n";
                std::filesystem::permissions(d + "/clear", std::filesystem::perms::owner_all);
                std::ofstream(d + "/in") << "2 3 + q";
                const auto began = std::chrono::steady_clock::now();
                const int status =
                    exit_status(std::system(("cd '" + d + "' && PATH=\"$PWD:$PATH\" " + time_limit(10) + c.before +
                                             "'" + calculator() + "' <in 2>err" + c.reader + " >out")
                                                .c_str()));
                const auto took = std::chrono::steady_clock::now() - began;
                // Still there to be ended: the run did not wait for them.
                std::ifstream writers(d + "/writers");
                for (pid_t pid = 0; writers >> pid;)
                    EXPECT_EQ(kill(pid, SIGTERM), 0) << "a writer that the clear left had ended before the run";
                const std::string out = slurp(d + "/out"), err = slurp(d + "/err"), log = slurp(d + "/log");
                std::filesystem::remove_all(d);
                EXPECT_EQ(status, 0);
                EXPECT_LT(took, std::chrono::seconds(3));
                EXPECT_NE(log.find(c.logged), std::string::npos) << log;
                EXPECT_EQ(err.find("rpn:"), std::string::npos) << err;
                const std::size_t at = out.find(start_screen);
                ASSERT_NE(at, std::string::npos) << "no start screen";
                const std::size_t end = out.size() - farewell_screen.size();
                ASSERT_TRUE(out.size() > at + start_screen.size() + body.size() + farewell_screen.size() &&
                            out.compare(end, std::string::npos, farewell_screen) == 0)
                    << "no farewell at the end";
                EXPECT_TRUE(only(out.substr(0, at), "y\n")) << "the first clear wrote something else";
                EXPECT_LE(at, c.most);
                EXPECT_GE(at, c.least);
                EXPECT_EQ(out.substr(at + start_screen.size(), body.size()), body);
                const std::size_t second = at + start_screen.size() + body.size();
                EXPECT_TRUE(only(out.substr(second, end - second), "y\n")) << "the second clear wrote something else";
                EXPECT_LE(end - second, c.most);
                EXPECT_GE(end - second, c.least);
            }();
    }
}

// Otherwise OnlyTheFarewellFails would test a write failing before the farewell, with the clear
// that writes nothing; with the system's, the listing's write fails.
TEST(Fixture, KilobyteListingFillsTheLimit)
{
    EXPECT_EQ(with_clears(screens_only(kilobyte_listing), "").find(farewell_screen), 1024u);
}

INSTANTIATE_TEST_SUITE_P(, Fault, testing::ValuesIn(fault_runs()), [](const testing::TestParamInfo<FaultRun> &info) {
    return info.param.row->name + std::string(info.param.system_clear ? "_SystemClear" : "");
});

} // namespace
