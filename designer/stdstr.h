// stdstr - text helpers on plain NUL-terminated buffers, for the designer.
//
// The caller owns every buffer. No helper allocates or checks a destination's size: each call
// says how much room its destination needs. No state; any thread.
#ifndef STDSTR_H
#define STDSTR_H

#include <cstdint>

// 1 when a and b agree in their first n characters, n the length of the shorter one, else 0.
// Case matters; the empty string matches every string, and "end" matches "e", "en" and
// "endwall.raw".
int32_t compareString(const char* a, const char* b);

// d = value in decimal as "%d" writes it. d needs room for 12 characters.
void toString(char* d, int32_t value);

// d = a followed by b. d needs room for strlen(a) + strlen(b) + 1 characters. d may be a (the
// call then appends b to a); b must not overlap d.
void addString(char* d, const char* a, const char* b);

// d = n - 1 spaces. d needs room for n characters; n below 1 writes nothing.
void clearString(char* d, int32_t n);

// d = s without its last character: a source of length L gives a string of length L - 1. d
// needs room for L characters; an empty source writes nothing.
void putString(char* d, const char* s);

#endif
