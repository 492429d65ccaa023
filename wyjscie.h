// Standard output, through a buffer of the calculator's own. The C library's streams drop
// the bytes they could not write when a write fails, and take an output that is only busy
// for a failing one; this buffer keeps every byte until it is out.
#pragma once

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platforma.h"

struct wyjscie {
    char buf[1 << 16];
    std::size_t len;
    int write_errno; // why the first failed write failed; 0 while every byte went out
};

inline wyjscie out;

// Sends `size` bytes out, waiting while the output is busy. A failed write keeps its reason,
// and from then on nothing more is sent: an output that took a later write would hold a gap
// and then a torn remainder, where what it holds should be the start of the whole.
inline void wyslij_calosc(const char *text, std::size_t size)
{
    while (size > 0 && out.write_errno == 0) {
        const std::ptrdiff_t n = wyslij(1, text, size);
        if (n <= 0) {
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

// Every text written is one of the calculator's own, far shorter than the buffer, or what clear
// wrote, at most as long; its length comes with it, so that none is counted by hand.
inline void pisz(std::string_view text)
{
    if (text.size() > sizeof out.buf - out.len)
        wypchnij();
    std::memcpy(out.buf + out.len, text.data(), text.size());
    out.len += text.size();
}

// Writes a number in decimal, as "%d" does.
inline void pisz_liczbe(std::int32_t value)
{
    if (sizeof out.buf - out.len < 11) // "-2147483648"
        wypchnij();
    out.len = static_cast<std::size_t>(std::to_chars(out.buf + out.len, out.buf + sizeof out.buf, value).ptr - out.buf);
}
