/* Preloaded into the calculator by the io tests: its writes to standard output misbehave as
 * RPN_FAULT_WRITE says, where a real device would only now and then.
 *   once:N  the Nth write fails with ENOSPC and writes nothing; every other one works, as on
 *           a disk that gets space back
 *   short   each write takes fewer bytes than it is offered where it can: in turn one byte,
 *           all but the last, half, and all */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static ssize_t (*real_write)(int, const void *, size_t);
static unsigned long calls, fail_at;
static int shorten;

__attribute__((constructor)) static void init(void)
{
    const char *mode = getenv("RPN_FAULT_WRITE");
    if (mode != NULL && strncmp(mode, "once:", 5) == 0)
        fail_at = strtoul(mode + 5, NULL, 10);
    shorten = mode != NULL && strcmp(mode, "short") == 0;
    /* clear and its shell write as they are */
    unsetenv("LD_PRELOAD");
    unsetenv("RPN_FAULT_WRITE");
    *(void **)&real_write = dlsym(RTLD_NEXT, "write"); /* as POSIX suggests */
}

ssize_t write(int fd, const void *buf, size_t size)
{
    if (fd != 1 || size == 0)
        return real_write(fd, buf, size);
    ++calls;
    if (calls == fail_at) {
        errno = ENOSPC;
        return -1;
    }
    if (shorten) {
        const size_t take[] = {1, size - 1, size / 2, size};
        size_t n = take[calls % 4];
        return real_write(fd, buf, n > 0 ? n : 1);
    }
    return real_write(fd, buf, size);
}
