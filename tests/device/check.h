// The checks of the device programs: no test framework runs on the device runtime, so each
// program counts its own failures, prints each with its line, and exits 1 if there was any.
#ifndef OSTRA_DEVICE_CHECK_H
#define OSTRA_DEVICE_CHECK_H

#include <cstdio>

inline int& checkFailures() {
    static int failures = 0;
    return failures;
}

// Reports a failed condition with the values it compared.
#define CHECK_EQ(actual, expected)                                                                 \
    do {                                                                                           \
        const long long a_ = static_cast<long long>(actual);                                       \
        const long long e_ = static_cast<long long>(expected);                                     \
        if (a_ != e_) {                                                                            \
            std::printf("%s:%d: %s is %lld, expected %s = %lld\n", __FILE__, __LINE__, #actual,    \
                        a_, #expected, e_);                                                        \
            checkFailures()++;                                                                     \
        }                                                                                          \
    } while (0)
#define CHECK(condition)                                                                           \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::printf("%s:%d: %s does not hold\n", __FILE__, __LINE__, #condition);              \
            checkFailures()++;                                                                     \
        }                                                                                          \
    } while (0)

// The program's result: 0 when every check held.
inline int checkResult(const char* name) {
    if (checkFailures()) {
        std::printf("%s: %d check(s) failed\n", name, checkFailures());
        return 1;
    }
    std::printf("%s: every check held\n", name);
    return 0;
}

#endif
