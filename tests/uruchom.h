// Runs the built calculator on given input bytes, with the stand-in clear first on PATH.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

// The two screens, and as they come out with the stand-in clear first on PATH.
inline const std::string start_screen = "\n- - - - - - - - - - - - - - - - - - - - - -\n"
                                        "      Program obliczajacy zapis RPN\n"
                                        "   Podaj notacje oddzielajac dane spacja\n"
                                        "- - - - - - - - - - - - - - - - - - - - - -\n\n";
inline const std::string farewell_screen = "\n\n- - - - - - - - - - - - - - - - - - - - - -\n"
                                           "  Dziekuje za skorzystanie z moich uslug\n"
                                           "- - - - - - - - - - - - - - - - - - - - - -";
inline const std::string start = "<clear>" + start_screen;
inline const std::string farewell = "<clear>" + farewell_screen;

// What a clear writes into the output: the stand-in's mark, or RPN_CLEARS where the calculator
// under test clears the screen in another way, such as rpn.exe with the cls of Windows.
inline std::string clears()
{
    const char *given = std::getenv("RPN_CLEARS");
    return given != nullptr ? given : "<clear>";
}

// The whole output of a run that writes `body` between the screens.
inline std::string session(const std::string &body)
{
    return clears() + start_screen + body + clears() + farewell_screen;
}

// Compares two outputs, and where they differ shows only that part: from a little before the
// first differing byte, the expected bytes first, then those written.
inline testing::AssertionResult same_bytes(const char *, const char *, const std::string &expected,
                                           const std::string &written)
{
    if (expected == written)
        return testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < expected.size() && at < written.size() && expected[at] == written[at])
        ++at;
    const std::size_t from = at > 30 ? at - 30 : 0;
    const auto part = [&](const std::string &s) {
        return (from > 0 ? "..." : "") + testing::PrintToString(s.substr(from, at - from + 30)) +
               (s.size() > at + 30 ? "..." : "");
    };
    return testing::AssertionFailure() << "the output differs from byte " << at << " on (" << expected.size()
                                       << " bytes expected, " << written.size()
                                       << " written)\n  expected: " << part(expected)
                                       << "\n  written:  " << part(written);
}

struct Outcome {
    std::string out;
    int status; // exit status, or 128 + signal
    std::string err;
};

// The status a test expects from a wait status: the exit status, or 128 + the signal.
inline int exit_status(int raw)
{
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

// A new folder of this test's own, so that tests can run in parallel and beside another
// build's; "" when none could be made.
inline std::string temp_dir()
{
    const char *tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/rpn-test-XXXXXX";
    return mkdtemp(path.data()) != nullptr ? path : "";
}

// Moves `fd` to `target` in a child about to exec. The tests may run with standard input
// closed, and then pipe() hands out 0 itself.
inline void move_fd(int fd, int target)
{
    if (fd != target) {
        dup2(fd, target);
        close(fd);
    }
}

inline std::string slurp(const std::string &path)
{
    std::stringstream got;
    got << std::ifstream(path, std::ios::binary).rdbuf();
    return got.str();
}

// The calculator under test: the one built beside the tests, or RPN_BINARY when set, such as
// a build against another C++ standard library.
inline std::string calculator()
{
    const char *given = std::getenv("RPN_BINARY");
    return given != nullptr && *given != '\0' ? given : RPN;
}

// A shell command's prefix that stops it after `seconds`, where the system has timeout(1).
inline std::string time_limit(int seconds)
{
    static const bool have = std::system("command -v timeout >/dev/null 2>&1") == 0;
    return have ? "timeout " + std::to_string(seconds) + " " : "";
}

// `env` holds settings for the calculator's environment, as in "NAME=value NAME=value".
// RPN_WRAPPER, when set, runs the calculator under another program, such as valgrind.
inline Outcome run(const std::string &input, const std::string &args = "", const std::string &env = "")
{
    const std::string dir = temp_dir();
    if (dir.empty())
        return {"no temp folder", -1, ""};
    const std::string in = dir + "/in", out = dir + "/out", err = dir + "/err";
    std::ofstream(in, std::ios::binary) << input;
    const char *wrapper = std::getenv("RPN_WRAPPER");
    const std::string cmd = "PATH='" TESTS_DIR "':\"$PATH\" " + time_limit(300) + "env " + env + " " +
                            (wrapper ? wrapper : "") + " '" + calculator() + "' " + args + " <" + in + " >" + out +
                            " 2>" + err;
    const int raw = std::system(cmd.c_str());
    Outcome r{slurp(out), exit_status(raw), slurp(err)};
    std::filesystem::remove_all(dir);
    return r;
}

// The commands, as the cases of the input loop's switch in notacja.cpp have them: the one list
// of the commands, which the tests take their set from.
inline std::string commands()
{
    std::ifstream source(TESTS_DIR "/../notacja.cpp");
    const std::regex item("^ +case '(.)':");
    std::string found, line;
    std::smatch m;
    while (std::getline(source, line))
        if (std::regex_search(line, m, item))
            found += m[1];
    return found;
}
