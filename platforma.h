// What differs between Unix and Windows, and nothing else: the streams' mode, reading a block
// of standard input, the command that clears the screen, and the quickest write of a short text.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstring>
#else
#include <poll.h>
#include <unistd.h>
#endif

#ifdef _WIN32
constexpr const char *polecenie_czyszczenia = "cls";

// Bytes pass as they are: a newline goes out as one "\n", as on Unix (the console starts a new
// line on it all the same), and a "\r" that comes in is an unknown character, ignored.
inline void strumienie()
{
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

// Reads at most `size` bytes of standard input: their count, 0 at the end, -1 with errno set.
// Ctrl-Z (0x1A) ends the input wherever it comes from, as the runtime's text mode has it.
inline std::ptrdiff_t czytaj(char *buf, std::size_t size)
{
    static bool ctrl_z = false;
    if (ctrl_z)
        return 0;
    const int n = _read(_fileno(stdin), buf, static_cast<unsigned>(size));
    if (n <= 0)
        return n;
    if (const void *at = std::memchr(buf, 0x1A, static_cast<std::size_t>(n))) {
        ctrl_z = true;
        return static_cast<const char *>(at) - buf;
    }
    return n;
}
#else
constexpr const char *polecenie_czyszczenia = "clear";

inline void strumienie() {}

// Reads at most `size` bytes of standard input: their count, 0 at the end, -1 with errno set.
// An input that another program left non-blocking is not at its end, only not ready yet.
inline std::ptrdiff_t czytaj(char *buf, std::size_t size)
{
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buf, size);
        if (n >= 0)
            return n;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // Static, so that the callers this is inlined into need no stack guard for it.
            static pollfd ready{STDIN_FILENO, POLLIN, 0};
            if (poll(&ready, 1, -1) < 0 && errno != EINTR)
                return -1;
        } else if (errno != EINTR) {
            return -1;
        }
    }
}
#endif

// Standard output's lock is not needed by a program with one thread; the configure check
// finds the unlocked write where the C library has one.
inline void pisz(const char *text, std::size_t size)
{
#ifdef HAVE_FWRITE_UNLOCKED
    fwrite_unlocked(text, 1, size, stdout);
#else
    std::fwrite(text, 1, size, stdout);
#endif
}
