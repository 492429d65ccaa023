/* Runs a program with a standard input that misbehaves, as another program can leave it.
 * Usage: stdin_as nonblock PROGRAM [ARG...]   the input as it is, but non-blocking
 *        stdin_as eio PROGRAM [ARG...]        a terminal's master side whose other side is
 *                                             closed, so that every read fails with EIO
 * Exits with 77 when the system cannot make such an input. */
#define _XOPEN_SOURCE 600
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int cannot(const char *what)
{
    perror(what);
    return 77;
}

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    if (strcmp(argv[1], "nonblock") == 0) {
        const int flags = fcntl(0, F_GETFL);
        if (flags < 0 || fcntl(0, F_SETFL, flags | O_NONBLOCK) < 0)
            return cannot("fcntl");
    } else if (strcmp(argv[1], "eio") == 0) {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) < 0 || unlockpt(master) < 0)
            return cannot("posix_openpt");
        const char *name = ptsname(master);
        const int slave = name != NULL ? open(name, O_RDWR | O_NOCTTY) : -1;
        if (slave < 0)
            return cannot("the terminal's slave side");
        close(slave);
        char byte;
        if (read(master, &byte, 1) >= 0) {
            fputs("a read of this system's terminal master with no slave does not fail\n", stderr);
            return 77;
        }
        if (dup2(master, 0) < 0)
            return cannot("dup2");
        close(master);
    } else {
        return 2;
    }
    execvp(argv[2], argv + 2);
    perror(argv[2]);
    return 127;
}
