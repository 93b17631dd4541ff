/* glibc's names over the device runtime, for the apcs-gnu object set's test program: those
 * objects are built against glibc's headers, as the old GP2X toolchains' programs are, so they
 * call glibc's entry points and pass glibc's values (the kernel's O_ flags, AT_FDCWD -100, the
 * kernel's struct stat64). Only the names those objects use that newlib lacks are here. */
#include <dirent.h>
#include <errno.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "syscall.h"

enum { GlibcAtFdcwd = -100, GlibcAtSymlinkNofollow = 0x100 };

/* glibc's stderr is a variable; newlib's is a member of its reentrancy record. */
#undef stderr
FILE* stderr;

__attribute__((constructor)) static void pointStderr(void) {
    stderr = _REENT->_stderr;
}

int* __errno_location(void) {
    return &errno;
}

/* The flags are the kernel's already. */
int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    int mode = va_arg(args, int);
    va_end(args);
    return (int)__ostra_result(SYS3(SysOpen, path, flags, mode));
}

int openat64(int folder, const char* name, int flags, ...) {
    va_list args;
    va_start(args, flags);
    int mode = va_arg(args, int);
    va_end(args);
    return __ostra_openAt(folder, GlibcAtFdcwd, name, flags, mode);
}

int fcntl64(int fd, int command, ...) {
    va_list args;
    va_start(args, command);
    long argument = va_arg(args, long);
    va_end(args);
    return (int)__ostra_result(SYS3(SysFcntl, fd, command, argument));
}

/* glibc's struct stat64 on ARM is the kernel's. */
int stat64(const char* path, void* st) {
    return (int)__ostra_result(SYS2(SysStat64, path, st));
}
int lstat64(const char* path, void* st) {
    return (int)__ostra_result(SYS2(SysLstat64, path, st));
}
int fstat64(int fd, void* st) {
    return (int)__ostra_result(SYS2(SysFstat64, fd, st));
}
int fstatat64(int folder, const char* name, void* st, int flags) {
    char path[1024];
    const char* at = __ostra_atPath(folder, GlibcAtFdcwd, name, path, sizeof path);
    if (!at) return -1;
    return flags & GlibcAtSymlinkNofollow ? lstat64(at, st) : stat64(at, st);
}

int mkstemp64(char* pattern) {
    return mkstemp(pattern);
}

/* glibc's struct dirent64 in the apcs-gnu layout (64-bit members on 4-byte boundaries). */
struct GlibcDirent64 {
    uint32_t inode[2];
    uint32_t offset[2];
    uint16_t length;
    uint8_t type;
    char name[256];
};

struct GlibcDirent64* readdir64(DIR* dir) {
    static struct GlibcDirent64 entry;
    struct dirent* e = readdir(dir);
    if (!e) return NULL;
    memset(&entry, 0, sizeof entry);
    entry.inode[0] = (uint32_t)e->d_ino;
    entry.length = sizeof entry;
    memcpy(entry.name, e->d_name, sizeof entry.name); /* both hold 256 bytes, NUL-ended */
    return &entry;
}
