/* Included before anything else in every source of the device build.
 *
 * newlib's int32_t is long, while glibc's and the old GP2X compilers' is int: the same size, but
 * C++ names differ by it, so the delivered objects take int, to link with programs of every
 * compiler. newlib shows its POSIX calls only outside a strict -std, as g++ on Linux does. */
#undef __INT32_TYPE__
#define __INT32_TYPE__ int
#undef __UINT32_TYPE__
#define __UINT32_TYPE__ unsigned int
#undef __INT_LEAST32_TYPE__
#define __INT_LEAST32_TYPE__ int
#undef __UINT_LEAST32_TYPE__
#define __UINT_LEAST32_TYPE__ unsigned int
#ifndef _GNU_SOURCE
#define _GNU_SOURCE 1
#endif

/* The runtime has lstat, which newlib's sys/stat.h declares only for other systems. */
#ifndef __ASSEMBLER__
#ifdef __cplusplus
extern "C" {
#endif
struct stat;
int lstat(const char* __restrict path, struct stat* __restrict st);
#ifdef __cplusplus
}
#endif
#endif
