/*
 * Keeps the number stack as a chain of malloc'd nodes: push links a new node above the top, pop
 * unlinks and frees it, and the walkers go from the top down.
 */
#include "funkcje.h"

#include <cstdlib>

#include "wyjscie.h"

void push(node **top, std::int32_t value)
{
    auto *n = static_cast<node *>(std::malloc(sizeof(node)));
    if (n == nullptr) {
        pisz("Blad: Brak pamieci!\n\n");
        return;
    }
    *n = node{value, *top};
    *top = n;
}

std::int32_t pop(node **top)
{
    node *old = *top;
    std::int32_t value = old->value;
    *top = old->next;
    std::free(old);
    return value;
}

int count(node *const *top, int limit)
{
    int n = 0;
    // With limit 2 on a stack of 1000 numbers, the loop stops after two nodes and returns 2.
    for (const node *p = *top; p != nullptr && n < limit; p = p->next)
        ++n;
    return n;
}

void showall(node *const *top)
{
    for (const node *p = *top; p != nullptr; p = p->next) {
        pisz_liczbe(p->value);
        pisz(" ");
    }
}
