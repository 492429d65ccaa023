// What differs between Unix and Windows, and nothing else: the streams' mode, whether the input
// is the output, reading a block of standard input and giving back what was not used, writing
// to standard output, and clearing the screen.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdio>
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

#include <cstring>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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

// A copy of the standard descriptor `fd` above 2, closed on exec, for `przywroc` to put back
// once clear has ended; `zamkniety` when `fd` is closed, as it is then to be left; -1 when no
// copy can be had.
constexpr int zamkniety = -2;

inline int odloz(int fd)
{
    const int saved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    return saved == -1 && errno == EBADF ? zamkniety : saved;
}

inline void przywroc(int fd, int saved)
{
    if (saved != zamkniety)
        static_cast<void>(dup2(saved, fd));
    close(saved == zamkniety ? fd : saved);
}

// The most of what clear writes that is taken: a thousand times what the system's clear writes
// for any terminal.
constexpr std::size_t najwiecej = 1 << 16;

// Whether `fd` can take the first `najwiecej` bytes that clear writes: the file-size limit lets
// them in, and the disk has room for them. Linux sets the room aside for the file, without
// changing its size; elsewhere the free space is only looked at, and another program could take
// it meanwhile.
inline bool miejsce(int fd)
{
    rlimit size{};
    if (getrlimit(RLIMIT_FSIZE, &size) != 0 || (size.rlim_cur != RLIM_INFINITY && size.rlim_cur < najwiecej))
        return false;
#ifdef RPN_HAVE_FALLOCATE
    return fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, najwiecej) == 0;
#else
    struct statvfs disk {};
    return fstatvfs(fd, &disk) == 0 && disk.f_frsize > 0 &&
           disk.f_bavail >= (najwiecej + disk.f_frsize - 1) / disk.f_frsize;
#endif
}

// An empty file that no other program can open, since it has no name, above 2 and closed on
// exec, with room for what is taken from it; -1 when none can be had.
inline int plik_bez_nazwy()
{
    std::FILE *file = std::tmpfile();
    if (file == nullptr)
        return -1;
    int fd = fcntl(fileno(file), F_DUPFD_CLOEXEC, 3);
    static_cast<void>(std::fclose(file));
    if (fd != -1 && !miejsce(fd)) {
        close(fd);
        fd = -1;
    }
    return fd;
}

// While clear runs, neither it nor a program it leaves running may write more into the file than
// is taken from it, or fill the disk with what nobody reads: they inherit a file-size limit at
// the bound. What the limit was, to be put back once clear has ended.
inline rlimit ogranicz()
{
    rlimit was{};
    if (getrlimit(RLIMIT_FSIZE, &was) == 0) {
        rlimit bound = was;
        bound.rlim_cur = najwiecej;
        static_cast<void>(setrlimit(RLIMIT_FSIZE, &bound));
    }
    return was;
}

// Puts /dev/null in the place of standard input, so that a clear that reads takes none of the
// user's bytes, nor those that a file on standard input keeps for the next program. What
// `przywroc` needs to put the input back, or -1 when it is left as it was.
inline int bez_wejscia()
{
    const int saved = odloz(STDIN_FILENO);
    if (saved == -1)
        return -1;
    close(STDIN_FILENO);
    if (open("/dev/null", O_RDONLY) == STDIN_FILENO) // the lowest descriptor free
        return saved;
    przywroc(STDIN_FILENO, saved);
    return -1;
}

// Runs clear with a file of its own as its standard output, and hands the first 64 KiB it wrote
// to `take` once it has ended, so that those bytes go out as the calculator's own do: waited for
// on a busy output, not at all after a failed write. A write to a file never waits for a reader,
// so no clear can wait on the calculator, and a program that clear leaves running writes on into
// the file, at most up to the bound, while the calculator goes on. Where no file with room can be
// had, clear writes to standard output itself, as it always did.
inline int wyczysc_przez_plik(void (*take)(std::string_view))
{
    // The file first: it takes a descriptor more while it is moved above 2, and then gives it
    // back, so that at a limit of five the output can still be kept aside.
    const int file = plik_bez_nazwy();
    const int out = file == -1 ? -1 : odloz(STDOUT_FILENO);
    if (out == -1 || dup2(file, STDOUT_FILENO) == -1) {
        for (const int fd : {file, out})
            if (fd >= 0)
                close(fd);
        return std::system("clear"); // NOLINT(cert-env33-c): it is wanted
    }
    close(file);
    const int in = bez_wejscia();
    const rlimit limit = ogranicz();
    const int status = std::system("clear"); // NOLINT(cert-env33-c): it is wanted
    static_cast<void>(setrlimit(RLIMIT_FSIZE, &limit));
    if (in != -1)
        przywroc(STDIN_FILENO, in);
    // Read back through clear's standard output, the file, before the calculator's own is put
    // back: one descriptor fewer, for a low limit. Static, as it is large.
    static char bytes[najwiecej];
    std::size_t got = 0;
    ssize_t n = 0;
    while (got < sizeof bytes &&
           ((n = pread(STDOUT_FILENO, bytes + got, sizeof bytes - got, static_cast<off_t>(got))) > 0 ||
            (n < 0 && errno == EINTR)))
        got += n > 0 ? static_cast<std::size_t>(n) : 0;
    przywroc(STDOUT_FILENO, out);
    take({bytes, got});
    return status;
}

// While the command runs, system() keeps Ctrl-C and Ctrl-\ from the calculator. Typed at a
// terminal, either reaches the whole process group, the shell that runs clear too; when it ends
// that shell, it was meant to end the calculator, which ends by it in turn. Unless the calculator
// was started with that signal ignored or blocked, and then the run goes on. A signal that only
// clear, or a program it runs, gets ends the shell with a status, not a signal, and the run goes
// on too. With SIGCHLD ignored, as some job runners leave it, system() could not collect the
// shell's status at all; the calculator has no other children, so the default costs nothing.
inline void wyczysc_ekran(void (*take)(std::string_view))
{
    static_cast<void>(std::signal(SIGCHLD, SIG_DFL));
    const int status = wyczysc_przez_plik(take);
    if (status != -1 && WIFSIGNALED(status) && (WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGQUIT))
        static_cast<void>(std::raise(WTERMSIG(status)));
}
#endif
