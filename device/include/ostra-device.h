/* Included before anything else in every source of the device build; programs built with the
 * SDK do not need it.
 *
 * newlib's int32_t is long, while glibc's and the old GP2X compilers' is int: the same size, but
 * C++ names differ by it. The kit's calls have C linkage, whose names do not; the objects are
 * still built with int, so that what C++ names remain inside them are those of every compiler.
 * newlib shows its POSIX calls only outside a strict -std, as g++ on Linux does. */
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

/* Every error number of the kernel reaches programs as a newlib number of the same name (see
 * device/errors.c): newlib's names for Linux's errors, and the runtime's own numbers, past
 * newlib's last (143), for the thirteen that newlib does not name. strerror has a text for
 * each. */
#ifndef __LINUX_ERRNO_EXTENSIONS__
#define __LINUX_ERRNO_EXTENSIONS__ 1
#endif
#define ERESTART 144     /* Interrupted system call should be restarted */
#define EUCLEAN 145      /* Structure needs cleaning */
#define ENOTNAM 146      /* Not a XENIX named type file */
#define ENAVAIL 147      /* No XENIX semaphores available */
#define EISNAM 148       /* Is a named type file */
#define EREMOTEIO 149    /* Remote I/O error */
#define EMEDIUMTYPE 150  /* Wrong medium type */
#define ENOKEY 151       /* Required key not available */
#define EKEYEXPIRED 152  /* Key has expired */
#define EKEYREVOKED 153  /* Key has been revoked */
#define EKEYREJECTED 154 /* Key was rejected by service */
#define ERFKILL 155      /* Operation not possible due to RF-kill */
#define EHWPOISON 156    /* Memory page has hardware error */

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
