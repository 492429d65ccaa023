/* Runs a program with a standard input or output that misbehaves, as another program can
 * leave it.
 * Usage: stdio_as nonblock PROGRAM [ARG...]      the input as it is, but non-blocking
 *        stdio_as nonblock-out PROGRAM [ARG...]  the output as it is, but non-blocking
 *        stdio_as eio PROGRAM [ARG...]           a terminal's master side whose other side is
 *                                                closed, so that every read fails with EIO
 *        stdio_as slow-pty FILE PROGRAM [ARG...] a raw terminal, left non-blocking, for both,
 *                                                read as a busy terminal emulator reads: the
 *                                                bytes of FILE are typed at it first, then
 *                                                nothing is read for a second, then what the
 *                                                program writes is read a kilobyte a
 *                                                millisecond and copied to standard output
 *        stdio_as stopped-pty FILE PROGRAM [ARG...]  the same, but with Ctrl-S and Ctrl-Q
 *                                                stopping and starting the output, as they
 *                                                do at a terminal; FILE is typed with a
 *                                                pause of a second before each of them, and
 *                                                what the program writes is read at once
 *        stdio_as dgram PROGRAM [ARG...]         a datagram socket whose send buffer holds
 *                                                4 KiB, so that a larger write fails and a
 *                                                smaller one after it works; what arrives is
 *                                                copied to standard output
 * Exits with 77 when the system cannot make such an input or output; slow-pty exits with the
 * program's status, or 128 + the signal that ended it, and so does dgram. */
#define _XOPEN_SOURCE 600
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

static int cannot(const char *what)
{
    perror(what);
    return 77;
}

static int nonblocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) >= 0;
}

/* A terminal pair: the master side, and the slave side opened as *slave. */
static int terminal(int *slave)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) < 0 || unlockpt(master) < 0)
        return -1;
    const char *name = ptsname(master);
    *slave = name != NULL ? open(name, O_RDWR | O_NOCTTY) : -1;
    return *slave < 0 ? -1 : master;
}

/* Bytes pass the terminal as they are: no echo, no line editing, no signals, no "\r\n"; and
 * Ctrl-S and Ctrl-Q too, unless `flow`, when they stop and start the output. */
static int raw(int fd, int flow)
{
    struct termios t;
    if (tcgetattr(fd, &t) < 0)
        return 0;
    t.c_iflag &= ~(tcflag_t)(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXANY);
    t.c_iflag |= flow ? IXON : 0;
    t.c_oflag &= ~(tcflag_t)OPOST;
    t.c_lflag &= ~(tcflag_t)(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag = (t.c_cflag & ~(tcflag_t)(CSIZE | PARENB)) | CS8;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

static char *slurp(const char *path, size_t *size)
{
    FILE *f = fopen(path, "rb");
    char *text = NULL;
    *size = 0;
    if (f == NULL)
        return NULL;
    for (char buf[65536];;) {
        const size_t n = fread(buf, 1, sizeof buf, f);
        if (n == 0)
            break;
        char *more = realloc(text, *size + n);
        if (more == NULL)
            break;
        text = more;
        memcpy(text + *size, buf, n);
        *size += n;
    }
    fclose(f);
    return text;
}

static void pause_for(time_t seconds)
{
    for (struct timespec left = {seconds, 0}; nanosleep(&left, &left) < 0 && errno == EINTR;)
        ;
}

/* With `flow`, Ctrl-S and Ctrl-Q act, each typed after a pause, and the output is read at once;
 * otherwise every byte is typed at once, and the output read late and slowly. */
static int pty_session(const char *input_path, char **program, int flow)
{
    size_t size, sent = 0;
    char *input = slurp(input_path, &size);
    if (input == NULL && size > 0)
        return cannot(input_path);
    int slave;
    const int master = terminal(&slave);
    if (master < 0)
        return cannot("a terminal");
    if (!raw(slave, flow) || !nonblocking(slave))
        return cannot("a raw, non-blocking terminal");
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        dup2(slave, 0);
        dup2(slave, 1);
        close(slave);
        close(master);
        execvp(program[0], program);
        _exit(127);
    }
    close(slave);
    while (sent < size) {
        const int control = input[sent] == 0x13 || input[sent] == 0x11;
        size_t piece = 1;
        while (sent + piece < size && !(flow && (input[sent + piece] == 0x13 || input[sent + piece] == 0x11)))
            ++piece;
        if (flow && control)
            pause_for(1);
        for (size_t done = 0; done < piece;) {
            const ssize_t n = write(master, input + sent + done, piece - done);
            if (n < 0 && errno != EINTR)
                return cannot("typing at the terminal");
            done += n > 0 ? (size_t)n : 0;
        }
        sent += piece;
    }
    const struct timespec millisecond = {0, 1000000};
    if (!flow)
        pause_for(1);
    for (;;) {
        char buf[1024];
        const ssize_t n = read(master, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; /* EIO: the program has closed its side of the terminal */
        if (write(1, buf, (size_t)n) != n)
            return cannot("standard output");
        if (!flow)
            nanosleep(&millisecond, NULL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

/* Copies every datagram that is there to standard output; 0 once none is left. */
static int copy_datagrams(int fd)
{
    static char buf[1 << 17];
    for (;;) {
        const ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : cannot("recv");
        if (write(1, buf, (size_t)n) != n)
            return cannot("standard output");
    }
}

/* A datagram socket has no end of file: the copying stops when the program has ended. */
static int dgram(char **program)
{
    int pair[2];
    const int size = 4096;
    if (socketpair(AF_UNIX, SOCK_DGRAM, 0, pair) < 0 ||
        setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &size, sizeof size) < 0)
        return cannot("a datagram socket");
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pair[0], 1);
        close(pair[0]);
        close(pair[1]);
        execvp(program[0], program);
        _exit(127);
    }
    close(pair[0]);
    int status = 0;
    for (;;) {
        if (copy_datagrams(pair[1]) != 0)
            return 77;
        if (waitpid(pid, &status, WNOHANG) == pid)
            break;
        const struct timespec pause = {0, 10000000};
        nanosleep(&pause, NULL);
    }
    if (copy_datagrams(pair[1]) != 0)
        return 77;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    if (strcmp(argv[1], "nonblock") == 0) {
        if (!nonblocking(0))
            return cannot("fcntl");
    } else if (strcmp(argv[1], "nonblock-out") == 0) {
        if (!nonblocking(1))
            return cannot("fcntl");
    } else if (strcmp(argv[1], "eio") == 0) {
        int slave;
        const int master = terminal(&slave);
        if (master < 0)
            return cannot("a terminal");
        close(slave);
        char byte;
        if (read(master, &byte, 1) >= 0) {
            fputs("a read of this system's terminal master with no slave does not fail\n", stderr);
            return 77;
        }
        if (dup2(master, 0) < 0)
            return cannot("dup2");
        close(master);
    } else if (strcmp(argv[1], "dgram") == 0) {
        return dgram(argv + 2);
    } else if (strcmp(argv[1], "slow-pty") == 0 && argc >= 4) {
        return pty_session(argv[2], argv + 3, 0);
    } else if (strcmp(argv[1], "stopped-pty") == 0 && argc >= 4) {
        return pty_session(argv[2], argv + 3, 1);
    } else {
        return 2;
    }
    execvp(argv[2], argv + 2);
    perror(argv[2]);
    return 127;
}
