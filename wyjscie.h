// Standard output, through a buffer of the calculator's own. The C library's streams drop
// the bytes they could not write when a write fails, and take an output that is only busy
// for a failing one; this buffer keeps every byte until it is out.
#pragma once

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platforma.h"

struct wyjscie {
    char buf[1 << 16];
    std::size_t len;
    int write_errno; // why the first failed write failed; 0 while every byte went out
};

inline wyjscie out;

// Sends `size` bytes out, waiting while the output is busy. A failed write keeps its reason,
// and the bytes it could not send are dropped: the output is dead, and the run is about to end.
inline void wyslij_calosc(const char *text, std::size_t size)
{
    while (size > 0) {
        const std::ptrdiff_t n = wyslij(1, text, size);
        if (n <= 0) {
            if (out.write_errno == 0)
                out.write_errno = n < 0 ? errno : EIO;
            return;
        }
        text += n;
        size -= static_cast<std::size_t>(n);
    }
}

inline void wypchnij()
{
    wyslij_calosc(out.buf, out.len);
    out.len = 0;
}

inline void pisz(const char *text, std::size_t size)
{
    if (size > sizeof out.buf - out.len) {
        wypchnij();
        if (size > sizeof out.buf) {
            wyslij_calosc(text, size);
            return;
        }
    }
    std::memcpy(out.buf + out.len, text, size);
    out.len += size;
}

inline void pisz(const char *text)
{
    pisz(text, std::strlen(text));
}

// Writes a number in decimal, as "%d" does.
inline void pisz_liczbe(std::int32_t value)
{
    if (sizeof out.buf - out.len < 11) // "-2147483648"
        wypchnij();
    out.len = static_cast<std::size_t>(std::to_chars(out.buf + out.len, out.buf + sizeof out.buf, value).ptr - out.buf);
}
