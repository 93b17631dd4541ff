/*
 * Exchanges two ints through pointers that must be non-null.
 */
#include "swap.h"

void swap(int* a, int* b) {
    // Saved before *a is overwritten.
    int t = *a;
    *a = *b;
    *b = t;
}
