// The calculator console: start and farewell screens, the input loop and its commands.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "funkcje.h"
#include "platforma.h"
#include "wejscie.h"
#include "wyjscie.h"

namespace {

constexpr std::string_view kreska = "\n- - - - - - - - - - - - - - - - - - - - - -";
constexpr std::string_view poza_zakresem = "Blad: Liczba poza zakresem!\n";
constexpr std::string_view za_malo = "Blad: Za malo liczb na stosie!\n";
constexpr std::string_view przez_zero = "Blad: Nie mozna dzielic przez zero!\n";
constexpr std::string_view pusty = "Blad: Stos jest pusty!\n";
constexpr std::string_view bez_duplikacji = "Blad: Nie mozna wykonac duplikacji, stos jest pusty!\n";
constexpr std::string_view za_duzo = "Blad: Za duzo liczb na stosie! Nie wiem ktora wybrac\n";
constexpr std::string_view nic_zapisanego = "Blad: Stos do zapisywania jest pusty!\n";
constexpr std::string_view sam_w_sobie = "rpn: plik wejsciowy jest plikiem wyjsciowym\n";

// Clears the screen. What clear writes comes back to be written like the calculator's own
// bytes; where it writes to the output itself (cls), what was written before goes out first,
// so that the bytes arrive in the order a terminal shows them. After a failed write the clear
// is left out like every other byte.
void wyczysc()
{
    wypchnij();
    if (out.write_errno == 0)
        wyczysc_ekran(pisz);
}

// Writes a text and a newline, as puts does.
void powiedz(std::string_view text)
{
    pisz(text);
    pisz("\n");
}

// One line on standard error, such as "rpn: blad zapisu: No space left on device".
void blad_io(const char *what, int errnum)
{
    char line[256];
    const int len = std::snprintf(line, sizeof line, "rpn: %s: %s\n", what, std::strerror(errnum));
    if (len > 0)
        wyslij(2, line, std::min(static_cast<std::size_t>(len), sizeof line - 1));
}

// Ends the run. Only a run whose reads and writes all worked ends with status 0. At "q", a
// file given as standard input is left just past the "q", for whatever reads it next.
[[noreturn]] void koniec(konsola &k)
{
    oddaj(k.len - k.pos);
    wyczysc();
    pisz("\n");
    pisz(kreska);
    pisz("\n  Dziekuje za skorzystanie z moich uslug");
    pisz(kreska);
    wypchnij();
    if (k.read_errno != 0)
        blad_io("blad odczytu", k.read_errno);
    if (out.write_errno != 0)
        blad_io("blad zapisu", out.write_errno);
    std::exit(k.read_errno != 0 || out.write_errno != 0 ? 1 : 0);
}

bool cyfra(int ch)
{
    return ch >= '0' && ch <= '9';
}

// Reads a digit run that begins with `first` and pushes its value, negated when `minus`.
// The character that ends the run is dropped. Past the 32-bit range only the fact is kept,
// so a run of any length costs no memory.
void liczba(node **stack, konsola &k, int first, bool minus)
{
    constexpr std::int64_t limit = 2147483648;
    std::int64_t value = 0;
    for (int ch = first; cyfra(ch); ch = znak(k))
        if (value <= limit)
            value = value * 10 + (ch - '0');
    if (minus)
        value = -value;
    if (value < INT32_MIN || value > INT32_MAX) {
        powiedz(poza_zakresem);
        return;
    }
    push(stack, static_cast<std::int32_t>(value));
}

// The arithmetic wraps as 32-bit two's complement: unsigned arithmetic wraps by definition,
// and the conversion back to signed is modular.
std::uint32_t bits(std::int32_t v)
{
    return static_cast<std::uint32_t>(v);
}

std::int32_t wrap(std::uint32_t v)
{
    return static_cast<std::int32_t>(v);
}

std::int32_t dodaj(std::int32_t b, std::int32_t a)
{
    return wrap(bits(b) + bits(a));
}

std::int32_t odejmij(std::int32_t b, std::int32_t a)
{
    return wrap(bits(b) - bits(a));
}

std::int32_t mnoz(std::int32_t b, std::int32_t a)
{
    return wrap(bits(b) * bits(a));
}

// Truncates toward zero; the smallest value divided by -1 wraps to itself instead of trapping.
std::int32_t iloraz(std::int32_t b, std::int32_t a)
{
    return a == -1 ? wrap(0u - bits(b)) : b / a;
}

// Computes `b` op `a` with `a` the top number. The result goes into the node below the top,
// which leaves the same stack as pop, pop, push, but needs no memory and so cannot fail halfway.
// The operation is a template argument, so that each command compiles to its own few lines.
template <std::int32_t (*op)(std::int32_t, std::int32_t)> bool dwa(node **stack)
{
    if (count(stack, 2) < 2) {
        powiedz(za_malo);
        return false;
    }
    std::int32_t a = pop(stack);
    (*stack)->value = op((*stack)->value, a);
    return true;
}

bool dziel(node **stack)
{
    if (count(stack, 2) == 2 && (*stack)->value == 0) {
        powiedz(przez_zero);
        return false;
    }
    return dwa<iloraz>(stack);
}

bool kwadrat(node **stack)
{
    if (*stack == nullptr) {
        powiedz(za_malo);
        return false;
    }
    (*stack)->value = mnoz((*stack)->value, (*stack)->value);
    return true;
}

void usun(node **stack)
{
    if (*stack == nullptr)
        powiedz(pusty);
    else
        pop(stack);
}

// Swaps the values in place: no node is freed or allocated, so nothing can fail halfway.
void zamien(node **stack)
{
    if (count(stack, 2) < 2) {
        powiedz(za_malo);
        return;
    }
    node *top = *stack;
    std::int32_t a = top->value;
    top->value = top->next->value;
    top->next->value = a;
}

// Pushes a copy of the top; if the copy cannot be stored, the stack stays as it was.
void powiel(node **stack)
{
    if (*stack == nullptr)
        powiedz(bez_duplikacji);
    else
        push(stack, (*stack)->value);
}

void pokaz(node **stack, std::string_view heading, std::string_view when_empty)
{
    if (*stack == nullptr) {
        powiedz(when_empty);
        return;
    }
    pisz(heading);
    showall(stack);
    pisz("\n\n");
}

// Copies the single number of the working stack onto the saved stack; the working stack keeps it.
void zapisz(node **stack, node **saved)
{
    switch (count(stack, 2)) {
    case 0:
        powiedz(pusty);
        break;
    case 1:
        push(saved, (*stack)->value);
        break;
    default:
        powiedz(za_duzo);
    }
}

void wynik(std::int32_t value)
{
    pisz("Wynik rownania: ");
    pisz_liczbe(value);
    pisz("\n\n");
}

// Acts on each character as it arrives; ends only through koniec, on "q" or at end of input.
[[noreturn]] void oblicz(node **stack, node **saved)
{
    konsola k;
    for (;;) {
        if (out.write_errno != 0) // no answer could arrive any more
            koniec(k);
        int ch = znak(k);
        if (ch == EOF)
            koniec(k);
        if (ch == '\n')
            continue;
        if (cyfra(ch)) {
            liczba(stack, k, ch, false);
            continue;
        }
        // Set only by an arithmetic command that has just put its result on the stack.
        bool result_ready = false;
        switch (ch) {
        case '+':
            result_ready = dwa<dodaj>(stack);
            break;
        case '-': {
            int next = znak(k);
            if (cyfra(next)) {
                liczba(stack, k, next, true);
                continue;
            }
            result_ready = dwa<odejmij>(stack);
            break;
        }
        case '*':
            result_ready = dwa<mnoz>(stack);
            break;
        case '/':
            result_ready = dziel(stack);
            break;
        case '^':
            result_ready = kwadrat(stack);
            break;
        case '#':
            usun(stack);
            break;
        case '$':
            zamien(stack);
            break;
        case '&':
            powiel(stack);
            break;
        case '?':
            pokaz(stack, "Zawartosc stosu: ", pusty);
            break;
        case 's':
            zapisz(stack, saved);
            break;
        case 'w':
            pokaz(saved, "Zawartosc zapisanego stosu: ", nic_zapisanego);
            break;
        case 'q':
            koniec(k);
        default:
            break;
        }
        if (result_ready && count(stack, 2) == 1)
            wynik((*stack)->value);
    }
}

} // namespace

int main()
{
    node *stack = nullptr;
    node *saved = nullptr;
    strumienie();
    // The calculator writes before it reads, so it would read its own screens back, answer
    // them and fill the disk. Nothing is written, not even by clear.
    if (wejscie_to_wyjscie()) {
        wyslij(2, sam_w_sobie.data(), sam_w_sobie.size());
        return 1;
    }
    wyczysc();
    pisz(kreska);
    pisz("\n      Program obliczajacy zapis RPN");
    pisz("\n   Podaj notacje oddzielajac dane spacja");
    pisz(kreska);
    pisz("\n\n");
    oblicz(&stack, &saved);
}
