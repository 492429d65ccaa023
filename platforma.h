// What differs between Unix and Windows, and nothing else: the streams' mode, whether the input
// is the output, reading a block of standard input and giving back what was not used, writing
// to standard output, and clearing the screen.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <string_view>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX // std::min, not the macros of windows.h; MinGW-w64's C++ headers define it too
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#ifdef _WIN32
// Bytes pass as they are: a newline goes out as one "\n", as on Unix (the console starts a new
// line on it all the same), and a "\r" that comes in is an unknown character, ignored.
inline void strumienie()
{
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
    _setmode(2, _O_BINARY);
}

inline HANDLE uchwyt(int fd)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); // NOLINT: the runtime's own type
}

// Whether standard input and output are one and the same file on a disk: the same volume and
// file ID. Windows older than 8 has no file IDs to ask for, and is never refused.
inline bool wejscie_to_wyjscie()
{
    FILE_ID_INFO in{};
    FILE_ID_INFO out{};
    return GetFileType(uchwyt(0)) == FILE_TYPE_DISK && GetFileType(uchwyt(1)) == FILE_TYPE_DISK &&
           GetFileInformationByHandleEx(uchwyt(0), FileIdInfo, &in, sizeof in) &&
           GetFileInformationByHandleEx(uchwyt(1), FileIdInfo, &out, sizeof out) &&
           in.VolumeSerialNumber == out.VolumeSerialNumber &&
           std::memcmp(&in.FileId, &out.FileId, sizeof in.FileId) == 0;
}

inline bool katalog(int fd)
{
    FILE_STANDARD_INFO info{};
    return GetFileInformationByHandleEx(uchwyt(fd), FileStandardInfo, &info, sizeof info) && info.Directory;
}

// The bytes of the last block read from a Ctrl-Z on, which the calculator never sees; not 0
// once a Ctrl-Z has come.
inline std::size_t za_ctrl_z = 0;

// Reads at most `size` bytes of standard input: their count, 0 at the end, -1 with errno set.
// Ctrl-Z (0x1A) ends the input wherever it comes from, as the runtime's text mode has it.
inline std::ptrdiff_t czytaj(char *buf, std::size_t size)
{
    if (za_ctrl_z > 0)
        return 0;
    const int n = _read(0, buf, static_cast<unsigned>(size));
    if (n < 0 && katalog(0))
        errno = EISDIR; // which the runtime calls an invalid argument
    if (n <= 0)
        return n;
    if (const void *at = std::memchr(buf, 0x1A, static_cast<std::size_t>(n))) {
        const std::ptrdiff_t used = static_cast<const char *>(at) - buf;
        za_ctrl_z = static_cast<std::size_t>(n - used);
        return used;
    }
    return n;
}

// Gives back to a standard input that is a file the `unused` bytes read past the last one
// used, so that whatever reads it next starts right after that one.
inline void oddaj(std::size_t unused)
{
    if (unused + za_ctrl_z > 0 && GetFileType(uchwyt(0)) == FILE_TYPE_DISK)
        _lseeki64(0, -static_cast<long long>(unused + za_ctrl_z), SEEK_CUR);
}

// Writes at most `size` bytes to `fd`: the count written, or -1 with errno set. A pipe whose
// reader has gone is a broken pipe, as on Unix; the runtime calls it an invalid argument.
inline std::ptrdiff_t wyslij(int fd, const char *text, std::size_t size)
{
    const int n = _write(fd, text, static_cast<unsigned>(size));
    if (n < 0 && errno == EINVAL && GetFileType(uchwyt(fd)) == FILE_TYPE_PIPE)
        errno = EPIPE;
    return n;
}

// cls works the console itself, and what it writes into a file or a pipe goes there straight,
// so the calculator sends out what it has written first and `pisz` never gets any of it.
inline void wyczysc_ekran(void (*)(std::string_view))
{
    [[maybe_unused]] const int status = std::system("cls"); // NOLINT(cert-env33-c): it is wanted
}
#else
inline void strumienie() {}

// Whether standard input and output are one and the same regular file. A terminal or
// /dev/null may be both, and is no file that could grow.
inline bool wejscie_to_wyjscie()
{
    struct stat in = {};
    struct stat out = {};
    return fstat(STDIN_FILENO, &in) == 0 && fstat(STDOUT_FILENO, &out) == 0 && S_ISREG(in.st_mode) &&
           in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

// Whether a read or write that has just failed is worth trying again: it was interrupted, or
// the file is one that another program left non-blocking, and it is ready now.
inline bool again(int fd, short events)
{
    if (errno == EINTR)
        return true;
    if (errno != EAGAIN && errno != EWOULDBLOCK)
        return false;
    // Static, so that the callers this is inlined into need no stack guard for it.
    static pollfd ready;
    ready = {fd, events, 0};
    return poll(&ready, 1, -1) >= 0 || errno == EINTR;
}

// Reads at most `size` bytes of standard input: their count, 0 at the end, -1 with errno set.
inline std::ptrdiff_t czytaj(char *buf, std::size_t size)
{
    ssize_t n = 0;
    do
        n = read(STDIN_FILENO, buf, size);
    while (n < 0 && again(STDIN_FILENO, POLLIN));
    return n;
}

// Gives back to a standard input that is a file the `unused` bytes read past the last one
// used, so that whatever reads it next starts right after that one. A pipe or a terminal
// cannot take them back: the seek fails, and nothing is lost that was not lost already.
inline void oddaj(std::size_t unused)
{
    if (unused > 0)
        static_cast<void>(lseek(STDIN_FILENO, -static_cast<off_t>(unused), SEEK_CUR));
}

// Writes at most `size` bytes to `fd`: the count written, or -1 with errno set.
inline std::ptrdiff_t wyslij(int fd, const char *text, std::size_t size)
{
    ssize_t n = 0;
    do
        n = write(fd, text, size);
    while (n < 0 && again(fd, POLLOUT));
    return n;
}

// `fd` moved to 3 or above, closed on exec: a pipe made while standard input or output is
// closed would otherwise take its place. -1 when it cannot be moved.
inline int wyzej(int fd)
{
    const int moved = fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (fd >= 0)
        close(fd);
    return moved;
}

inline bool bez_czekania(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    return flags != -1 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) != -1;
}

// Runs clear with a pipe as its standard output, and hands what it wrote to `take`, so that
// those bytes go out as the calculator's own do: waited for on a busy output, not at all after
// a failed write. Its end of the pipe does not wait: a clear that writes more than the pipe
// holds loses the rest rather than hang the calculator, which reads only once it has ended.
// Where no pipe can be had, clear writes to standard output itself, as it always did.
inline int wyczysc_przez_rure(void (*take)(std::string_view))
{
    int ends[2] = {-1, -1};
    if (pipe(ends) != 0)
        ends[0] = ends[1] = -1;
    const int from = wyzej(ends[0]);
    const int to = wyzej(ends[1]);
    const int saved = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    const bool closed = saved == -1 && errno == EBADF; // and so it is left
    const bool piped = from != -1 && to != -1 && (saved != -1 || closed) && bez_czekania(from) && bez_czekania(to) &&
                       dup2(to, STDOUT_FILENO) != -1;
    const int status = std::system("clear"); // NOLINT(cert-env33-c): it is wanted
    if (piped)
        static_cast<void>(closed ? close(STDOUT_FILENO) : dup2(saved, STDOUT_FILENO));
    for (const int fd : {to, saved})
        if (fd != -1)
            close(fd);
    // Until the pipe is empty: a program that clear left running cannot keep the calculator waiting.
    char bytes[4096];
    ssize_t n = 0;
    while (piped && ((n = read(from, bytes, sizeof bytes)) > 0 || (n < 0 && errno == EINTR)))
        if (n > 0)
            take({bytes, static_cast<std::size_t>(n)});
    if (from != -1)
        close(from);
    return status;
}

// While the command runs, system() keeps Ctrl-C and Ctrl-\ from the calculator. A clear that
// either of them ended was meant to end the calculator too; unless the calculator was started
// with that signal ignored or blocked, and then the run goes on. With SIGCHLD ignored, as some
// job runners leave it, system() could not collect the clear's status at all; the calculator
// has no other children, so the default costs nothing.
inline void wyczysc_ekran(void (*take)(std::string_view))
{
    static_cast<void>(std::signal(SIGCHLD, SIG_DFL));
    const int status = wyczysc_przez_rure(take);
    if (status != -1 && WIFSIGNALED(status) && (WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGQUIT))
        static_cast<void>(std::raise(WTERMSIG(status)));
}
#endif
