/* glibc's names over the device runtime, for programs in the apcs-gnu ABI (the kit's
 * lib/apcs-gnu set and programs built as the old GP2X toolchains build them): those are compiled
 * against glibc's headers, so they call glibc's entry points and pass glibc's values and records
 * (the kernel's O_ flags and fcntl commands, AT_FDCWD -100, glibc's struct stat and struct
 * dirent). Here are those names whose newlib forms take other values or records, and those that
 * newlib lacks. The runtime is built with OSTRA_GLIBC_NAMES, which leaves system.c's newlib
 * forms of fcntl, lstat and readdir out. */
#include <dirent.h>
#include <errno.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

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
int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    int mode = va_arg(args, int);
    va_end(args);
    return (int)__ostra_result(SYS3(SysOpen, path, flags, mode));
}

/* The kernel's 32-bit open takes large files too (O_LARGEFILE is among the flags). */
int open64(const char* path, int flags, ...) __attribute__((alias("open")));

int openat64(int folder, const char* name, int flags, ...) {
    va_list args;
    va_start(args, flags);
    int mode = va_arg(args, int);
    va_end(args);
    return __ostra_openAt(folder, GlibcAtFdcwd, name, flags, mode);
}

/* The commands and struct flock are the kernel's already. */
int fcntl(int fd, int command, ...) {
    va_list args;
    va_start(args, command);
    long argument = va_arg(args, long);
    va_end(args);
    return (int)__ostra_result(SYS3(SysFcntl, fd, command, argument));
}

int fcntl64(int fd, int command, ...) __attribute__((alias("fcntl")));

/* glibc's struct stat in the apcs-gnu layout (88 bytes; its 64-bit members on 4-byte
 * boundaries). */
struct GlibcStat {
    uint32_t dev[2], pad1;
    uint32_t ino, mode, nlink, uid, gid;
    uint32_t rdev[2], pad2;
    int32_t size, blksize, blocks;
    uint32_t atime, atimeNs, mtime, mtimeNs, ctime, ctimeNs, reserved[2];
};

static int toGlibcStat(int result, const struct stat* n, struct GlibcStat* g) {
    if (result != 0) return result;
    memset(g, 0, sizeof *g);
    g->dev[0] = (uint32_t)n->st_dev;
    g->ino = (uint32_t)n->st_ino;
    g->mode = n->st_mode;
    g->nlink = n->st_nlink;
    g->uid = n->st_uid;
    g->gid = n->st_gid;
    g->rdev[0] = (uint32_t)n->st_rdev;
    g->size = (int32_t)n->st_size;
    g->blksize = (int32_t)n->st_blksize;
    g->blocks = (int32_t)n->st_blocks;
    g->atime = (uint32_t)n->st_atime;
    g->mtime = (uint32_t)n->st_mtime;
    g->ctime = (uint32_t)n->st_ctime;
    return 0;
}

extern int _stat(const char* path, struct stat* st);
extern int _fstat(int fd, struct stat* st);

/* newlib's headers declare these names with newlib's records: the definitions take the names
 * as symbols only. */
int glibcStat(const char* path, struct GlibcStat* st) __asm__("stat");
int glibcLstat(const char* path, struct GlibcStat* st) __asm__("lstat");
int glibcFstat(int fd, struct GlibcStat* st) __asm__("fstat");

int glibcStat(const char* path, struct GlibcStat* st) {
    struct stat n;
    return toGlibcStat(_stat(path, &n), &n, st);
}
int glibcLstat(const char* path, struct GlibcStat* st) {
    struct stat n;
    return toGlibcStat(__ostra_lstat(path, &n), &n, st);
}
int glibcFstat(int fd, struct GlibcStat* st) {
    struct stat n;
    return toGlibcStat(_fstat(fd, &n), &n, st);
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

/* glibc's struct dirent in the apcs-gnu layout (268 bytes). */
struct GlibcDirent {
    uint32_t inode;
    int32_t offset;
    uint16_t length;
    uint8_t type;
    char name[256];
    uint8_t pad;
};

struct GlibcDirent* glibcReaddir(DIR* dir) __asm__("readdir");
struct GlibcDirent* glibcReaddir(DIR* dir) {
    static struct GlibcDirent entry;
    struct dirent* e = __ostra_readdir(dir);
    if (!e) return NULL;
    memset(&entry, 0, sizeof entry);
    entry.inode = (uint32_t)e->d_ino;
    entry.length = sizeof entry;
    memcpy(entry.name, e->d_name, sizeof entry.name); /* both hold 256 bytes, NUL-ended */
    return &entry;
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
    struct dirent* e = __ostra_readdir(dir);
    if (!e) return NULL;
    memset(&entry, 0, sizeof entry);
    entry.inode[0] = (uint32_t)e->d_ino;
    entry.length = sizeof entry;
    memcpy(entry.name, e->d_name, sizeof entry.name); /* both hold 256 bytes, NUL-ended */
    return &entry;
}
