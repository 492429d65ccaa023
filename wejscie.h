// Standard input, through a block of the calculator's own: the byte source of the input loop,
// as wyjscie.h is its sink. A key that a terminal sends as a sequence arrives as one ESC.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platforma.h"
#include "wyjscie.h"

// Internal linkage, as notacja.cpp, which alone includes this, gives its own functions: only
// then does the compiler inline the byte source whole into the input loop, at a thirtieth fewer
// instructions on mixed input.
namespace { // NOLINT(cert-dcl59-cpp)

// Standard input, read in blocks, and why a read failed.
struct konsola {
    char buf[1 << 16];
    std::size_t pos = 0, len = 0;
    bool ended = false; // at the end of input, or after a failed read or write
    int read_errno = 0;
};

// Reads the next block of input after the bytes not yet taken, sending out everything written
// so far first: a program that sends a line and waits gets its answer, and on bulk input that
// is once a block, not once an answer. False from the end of input on, and from the first
// failed write on, since no answer could arrive any more and reading on would only waste the
// user's time.
bool dolej(konsola &k)
{
    if (k.ended)
        return false;
    wypchnij();
    k.len -= k.pos;
    std::memmove(k.buf, k.buf + k.pos, k.len);
    k.pos = 0;
    const std::ptrdiff_t n = out.write_errno == 0 ? czytaj(k.buf + k.len, sizeof k.buf - k.len) : 0;
    if (n <= 0) {
        k.ended = true;
        k.read_errno = n < 0 ? errno : 0;
        return false;
    }
    k.len += static_cast<std::size_t>(n);
    return true;
}

// The next input byte, or EOF.
int bajt(konsola &k)
{
    if (k.pos == k.len && !dolej(k))
        return EOF;
    return static_cast<unsigned char>(k.buf[k.pos++]);
}

// The byte `ahead` places after the next one, without taking any; EOF if the input ends first.
int podglad(konsola &k, std::size_t ahead)
{
    while (k.pos + ahead >= k.len)
        if (!dolej(k))
            return EOF;
    return static_cast<unsigned char>(k.buf[k.pos + ahead]);
}

bool miedzy(int ch, int lo, int hi)
{
    return ch >= lo && ch <= hi;
}

// Takes the next byte only if it lies between `lo` and `hi`; any other is left to be read next.
bool bierz(konsola &k, int lo, int hi)
{
    if (!miedzy(podglad(k, 0), lo, hi))
        return false;
    ++k.pos;
    return true;
}

constexpr int esc = 27;

// After ESC O, the parameters and the final byte of a key such as Shift+F1, ESC O 2 P or
// ESC O 1 ; 2 P. They are taken only when the final byte comes, within a few bytes: without it
// there is no key, and the bytes after ESC O are read as they are.
void ss3(konsola &k)
{
    constexpr std::size_t longest = 16;
    std::size_t n = 0;
    while (n < longest && miedzy(podglad(k, n), 0x30, 0x3F))
        ++n;
    if (miedzy(podglad(k, n), 0x40, 0x7E))
        k.pos += n + 1;
}

// The next character. A key that a terminal sends as a sequence (Delete is ESC [ 3 ~, F5 is
// ESC [ 1 5 ~, Home may be ESC O H) arrives whole as one ESC, which no command knows, so the
// digits inside it never become numbers.
int znak(konsola &k)
{
    const int ch = bajt(k);
    if (ch != esc)
        return ch;
    if (bierz(k, '[', '[')) {
        while (bierz(k, 0x30, 0x3F)) // parameters: digits and : ; < = > ?
            ;
        while (bierz(k, 0x20, 0x2F)) // intermediates: space to /
            ;
        bierz(k, 0x40, 0x7E); // the final byte
    } else if (bierz(k, 'O', 'O')) {
        ss3(k);
    }
    return esc;
}

} // namespace
