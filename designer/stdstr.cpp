#include "stdstr.h"

#include <cstdio>
#include <cstring>

int32_t compareString(const char* a, const char* b) {
    for (size_t i = 0; a[i] != '\0' && b[i] != '\0'; i++)
        if (a[i] != b[i]) return 0;
    return 1;
}

void toString(char* d, int32_t value) {
    // 12 bytes hold the longest int32 text, "-2147483648", and its NUL.
    std::snprintf(d, 12, "%d", static_cast<int>(value));
}

void addString(char* d, const char* a, const char* b) {
    size_t la = std::strlen(a);
    size_t lb = std::strlen(b);
    // memmove: when d is a the first copy is onto itself.
    std::memmove(d, a, la);
    std::memcpy(d + la, b, lb);
    d[la + lb] = '\0';
}

void clearString(char* d, int32_t n) {
    if (n < 1) return;
    std::memset(d, ' ', static_cast<size_t>(n - 1));
    d[n - 1] = '\0';
}

void putString(char* d, const char* s) {
    size_t length = std::strlen(s);
    if (length == 0) return;
    std::memmove(d, s, length - 1);
    d[length - 1] = '\0';
}
