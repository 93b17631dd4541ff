/* The device runtime's system layer: what newlib and the handheld modules need of the GP2X's
 * Linux 2.4 kernel. Every call goes to the kernel with the old ARM convention: the call number
 * in the swi instruction (0x900000 + n), the arguments in r0..r5, the result in r0, and a result
 * of -4095..-1 meaning -errno. ARMv4T code only.
 *
 * newlib's own flag, errno, time and stat layouts differ from the kernel's; each call below
 * translates them, so a program sees newlib's headers and the kernel sees its own values. */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/times.h>
#include <time.h>
#include <unistd.h>

#include "syscall.h"

/* The apcs-gnu runtime (OSTRA_GLIBC_NAMES) gives fcntl, lstat and readdir glibc's values and
 * records (glibc.c); the newlib forms stay here under the runtime's own names. */
#ifndef OSTRA_GLIBC_NAMES
#define OSTRA_GLIBC_NAMES 0
#endif

/* ---- files ---- */

/* newlib's O_ flags to the kernel's (ARM Linux octal values). */
static long kernelOpenFlags(int flags) {
    long k = flags & O_ACCMODE;
    if (flags & O_CREAT) k |= 0100;
    if (flags & O_EXCL) k |= 0200;
    if (flags & O_NOCTTY) k |= 0400;
    if (flags & O_TRUNC) k |= 01000;
    if (flags & O_APPEND) k |= 02000;
    if (flags & O_NONBLOCK) k |= 04000;
    if (flags & O_SYNC) k |= 010000;
    if (flags & O_DIRECTORY) k |= 040000;
    if (flags & O_NOFOLLOW) k |= 0100000;
    return k;
}

/* The kernel's O_ flags back to newlib's, for fcntl (F_GETFL). */
static int newlibOpenFlags(long k) {
    int flags = (int)(k & O_ACCMODE);
    if (k & 0100) flags |= O_CREAT;
    if (k & 0200) flags |= O_EXCL;
    if (k & 0400) flags |= O_NOCTTY;
    if (k & 01000) flags |= O_TRUNC;
    if (k & 02000) flags |= O_APPEND;
    if (k & 04000) flags |= O_NONBLOCK;
    if (k & 010000) flags |= O_SYNC;
    if (k & 040000) flags |= O_DIRECTORY;
    if (k & 0100000) flags |= O_NOFOLLOW;
    return flags;
}

int _open(const char* path, int flags, int mode) {
    return (int)__ostra_result(SYS3(SysOpen, path, kernelOpenFlags(flags), mode));
}
int _close(int fd) {
    return (int)__ostra_result(SYS1(SysClose, fd));
}
int _read(int fd, void* buffer, size_t count) {
    return (int)__ostra_result(SYS3(SysRead, fd, buffer, count));
}
int _write(int fd, const void* buffer, size_t count) {
    return (int)__ostra_result(SYS3(SysWrite, fd, buffer, count));
}
off_t _lseek(int fd, off_t offset, int whence) {
    return (off_t)__ostra_result(SYS3(SysLseek, fd, offset, whence));
}
int _unlink(const char* path) {
    return (int)__ostra_result(SYS1(SysUnlink, path));
}
int _link(const char* from, const char* to) {
    return (int)__ostra_result(SYS2(SysLink, from, to));
}
int rename(const char* from, const char* to) {
    return (int)__ostra_result(SYS2(SysRename, from, to));
}
int mkdir(const char* path, mode_t mode) {
    return (int)__ostra_result(SYS2(SysMkdir, path, mode));
}
int chmod(const char* path, mode_t mode) {
    return (int)__ostra_result(SYS2(SysChmod, path, mode));
}
int fchmod(int fd, mode_t mode) {
    return (int)__ostra_result(SYS2(SysFchmod, fd, mode));
}
mode_t umask(mode_t mask) {
    return (mode_t)SYS1(SysUmask, mask);
}
/* The kernel's own check, for the real user: newlib's access would judge the mode bits from
 * stat itself. The mode bits (R_OK 4, W_OK 2, X_OK 1) agree. */
int access(const char* path, int mode) {
    return (int)__ostra_result(SYS2(SysAccess, path, mode));
}
int fsync(int fd) {
    return (int)__ostra_result(SYS1(SysFsync, fd));
}

/* The kernel's struct stat on ARM (little-endian), 64 bytes. */
struct KernelStat {
    uint32_t dev, ino;
    uint16_t mode, nlink, uid, gid;
    uint32_t rdev, size, blksize, blocks;
    uint32_t atime, atimeNs, mtime, mtimeNs, ctime, ctimeNs, unused4, unused5;
};

static void fromKernelStat(const struct KernelStat* k, struct stat* st) {
    memset(st, 0, sizeof *st);
    st->st_dev = k->dev;
    st->st_ino = k->ino;
    st->st_mode = k->mode;
    st->st_nlink = k->nlink;
    st->st_uid = k->uid;
    st->st_gid = k->gid;
    st->st_rdev = k->rdev;
    st->st_size = k->size;
    st->st_blksize = k->blksize;
    st->st_blocks = k->blocks;
    st->st_atime = k->atime;
    st->st_mtime = k->mtime;
    st->st_ctime = k->ctime;
}

/* A stat call's result, its record turned into newlib's when it worked. */
static int statResult(long r, const struct KernelStat* k, struct stat* st) {
    if (__ostra_result(r) < 0) return -1;
    fromKernelStat(k, st);
    return 0;
}

int __ostra_lstat(const char* path, struct stat* st) {
    struct KernelStat k;
    return statResult(SYS2(SysLstat, path, &k), &k, st);
}
#if !OSTRA_GLIBC_NAMES
int lstat(const char* path, struct stat* st) {
    return __ostra_lstat(path, st);
}
#endif
int _fstat(int fd, struct stat* st) {
    struct KernelStat k;
    return statResult(SYS2(SysFstat, fd, &k), &k, st);
}
int _stat(const char* path, struct stat* st) {
    struct KernelStat k;
    return statResult(SYS2(SysStat, path, &k), &k, st);
}

/* The kernel's struct flock on ARM: newlib's has a short l_pid where the kernel's is an int. */
struct KernelFlock {
    int16_t type, whence;
    int32_t start, length;
    int32_t pid;
};

/* newlib's fcntl commands and lock types as the kernel numbers them; -1: the kernel has none. */
static long kernelFcntlCommand(int command) {
    switch (command) {
    case F_DUPFD:
    case F_GETFD:
    case F_SETFD:
    case F_GETFL:
    case F_SETFL:
        return command; /* 0..4 agree */
    case F_GETLK:
        return 5;
    case F_SETLK:
        return 6;
    case F_SETLKW:
        return 7;
    case F_SETOWN:
        return 8;
    case F_GETOWN:
        return 9;
    case F_DUPFD_CLOEXEC:
        return 1030;
    default:
        return -1; /* newlib's remote-lock commands */
    }
}
static int kernelLockType(int type) {
    return type == F_RDLCK ? 0 : type == F_WRLCK ? 1 : type == F_UNLCK ? 2 : -1;
}
static int newlibLockType(int type) {
    return type == 0 ? F_RDLCK : type == 1 ? F_WRLCK : type == 2 ? F_UNLCK : -1;
}

/* A lock command with newlib's struct flock in and out, through the kernel's. */
static int lockCommand(int fd, long command, struct flock* lock) {
    struct KernelFlock k = {(int16_t)kernelLockType(lock->l_type), lock->l_whence,
                            (int32_t)lock->l_start, (int32_t)lock->l_len, lock->l_pid};
    if (k.type < 0) {
        errno = EINVAL;
        return -1;
    }
    if (__ostra_result(SYS3(SysFcntl, fd, command, &k)) < 0) return -1;
    lock->l_type = (short)newlibLockType(k.type);
    lock->l_whence = k.whence;
    lock->l_start = k.start;
    lock->l_len = k.length;
    lock->l_pid = (short)k.pid;
    return 0;
}

int _fcntl(int fd, int command, int argument) {
    long k = kernelFcntlCommand(command);
    if (k < 0) {
        errno = EINVAL;
        return -1;
    }
    if (command == F_GETLK || command == F_SETLK || command == F_SETLKW)
        return lockCommand(fd, k, (struct flock*)argument);
    if (command == F_SETFL) argument = (int)kernelOpenFlags(argument);
    long r = __ostra_result(SYS3(SysFcntl, fd, k, argument));
    return command == F_GETFL && r >= 0 ? newlibOpenFlags(r) : (int)r;
}

#if !OSTRA_GLIBC_NAMES
int fcntl(int fd, int command, ...) {
    va_list args;
    va_start(args, command);
    int argument = va_arg(args, int);
    va_end(args);
    return _fcntl(fd, command, argument);
}
#endif

int flock(int fd, int operation) {
    return (int)__ostra_result(SYS2(SysFlock, fd, operation));
}

ssize_t readlink(const char* path, char* buffer, size_t size) {
    return (ssize_t)__ostra_result(SYS3(SysReadlink, path, buffer, size));
}

/* The 16-bit user and group calls, which every 2.4 kernel has. */
uid_t geteuid(void) {
    return (uid_t)SYS0(SysGeteuid);
}
gid_t getegid(void) {
    return (gid_t)SYS0(SysGetegid);
}
int fchown(int fd, uid_t owner, gid_t group) {
    return (int)__ostra_result(SYS3(SysFchown, fd, owner, group));
}

/* The kernel has no calls relative to a folder's descriptor before 2.6.16: a relative name is
 * reached through the descriptor's entry in /proc/self/fd. */
const char* __ostra_atPath(int folder, int cwd, const char* name, char* path, size_t size) {
    if (folder == cwd || name[0] == '/') return name;
    if ((size_t)snprintf(path, size, "/proc/self/fd/%d/%s", folder, name) >= size) {
        errno = ENAMETOOLONG;
        return NULL;
    }
    return path;
}

int __ostra_openAt(int folder, int cwd, const char* name, long kernelFlags, int mode) {
    char path[1024];
    const char* at = __ostra_atPath(folder, cwd, name, path, sizeof path);
    return at ? (int)__ostra_result(SYS3(SysOpen, at, kernelFlags, mode)) : -1;
}

int openat(int folder, const char* name, int flags, ...) {
    va_list args;
    va_start(args, flags);
    int mode = va_arg(args, int);
    va_end(args);
    return __ostra_openAt(folder, AT_FDCWD, name, kernelOpenFlags(flags), mode);
}

int fstatat(int folder, const char* name, struct stat* st, int flags) {
    char path[1024];
    const char* at = __ostra_atPath(folder, AT_FDCWD, name, path, sizeof path);
    if (!at) return -1;
    return flags & AT_SYMLINK_NOFOLLOW ? __ostra_lstat(at, st) : _stat(at, st);
}

int unlinkat(int folder, const char* name, int flags) {
    char path[1024];
    const char* at = __ostra_atPath(folder, AT_FDCWD, name, path, sizeof path);
    if (!at) return -1;
    if (flags) {
        errno = EINVAL;
        return -1;
    }
    return _unlink(at);
}

DIR* opendir(const char* path) {
    int fd = _open(path, O_RDONLY | O_DIRECTORY, 0);
    if (fd < 0) return NULL;
    DIR* dir = (DIR*)malloc(sizeof(DIR));
    if (!dir) {
        _close(fd);
        errno = ENOMEM;
        return NULL;
    }
    dir->fd = fd;
    dir->next = dir->end = 0;
    return dir;
}

/* The kernel's entries: inode, offset, record length, then the name. */
struct dirent* __ostra_readdir(DIR* dir) {
    if (dir->next >= dir->end) {
        long n = __ostra_result(SYS3(SysGetdents, dir->fd, dir->buffer, sizeof dir->buffer));
        if (n <= 0) return NULL;
        dir->next = 0;
        dir->end = (int)n;
    }
    const char* record = dir->buffer + dir->next;
    uint32_t inode;
    uint16_t length;
    memcpy(&inode, record, 4);
    memcpy(&length, record + 8, 2);
    dir->next += length;
    dir->entry.d_ino = inode;
    strncpy(dir->entry.d_name, record + 10, sizeof dir->entry.d_name - 1);
    dir->entry.d_name[sizeof dir->entry.d_name - 1] = '\0';
    return &dir->entry;
}
#if !OSTRA_GLIBC_NAMES
struct dirent* readdir(DIR* dir) {
    return __ostra_readdir(dir);
}
#endif

int closedir(DIR* dir) {
    int r = _close(dir->fd);
    free(dir);
    return r;
}

int dirfd(DIR* dir) {
    return dir->fd;
}

int ioctl(int fd, unsigned long request, ...) {
    va_list args;
    va_start(args, request);
    void* argument = va_arg(args, void*);
    va_end(args);
    return (int)__ostra_result(SYS3(SysIoctl, fd, request, argument));
}

int _isatty(int fd) {
    uint32_t termios[15]; /* the kernel's struct termios: 60 bytes */
    if (SYS3(SysIoctl, fd, 0x5401 /* TCGETS */, termios) == 0) return 1;
    errno = ENOTTY;
    return 0;
}

int chdir(const char* path) {
    return (int)__ostra_result(SYS1(SysChdir, path));
}

/* ---- memory ---- */

void* mmap64(void* address, size_t length, int prot, int flags, int fd, off64_t offset) {
    /* The kernel takes the offset in 4096-byte pages, which reaches past 4 GB. */
    if (offset < 0 || (offset & 4095) != 0 || (offset >> 12) > 0xFFFFFFFFll) {
        errno = EINVAL;
        return MAP_FAILED;
    }
    long r = __ostra_result(SYS6(SysMmap2, address, length, prot, flags, fd, (long)(offset >> 12)));
    return r == -1 ? MAP_FAILED : (void*)r;
}
/* The 32-bit offset is taken unsigned, as the device's own C library takes it: the register
 * block at 0xC0000000 lies beyond what a signed off_t holds. */
void* mmap(void* address, size_t length, int prot, int flags, int fd, off_t offset) {
    return mmap64(address, length, prot, flags, fd, (off64_t)(unsigned long)offset);
}
int munmap(void* address, size_t length) {
    return (int)__ostra_result(SYS2(SysMunmap, address, length));
}

/* The heap grows from the end of the program's data, moved with brk. */
static char* heapEnd;

void* _sbrk(ptrdiff_t increment) {
    if (!heapEnd) heapEnd = (char*)SYS1(SysBrk, 0);
    char* old = heapEnd;
    if (increment == 0) return old;
    char* wanted = old + increment;
    char* got = (char*)SYS1(SysBrk, wanted);
    if (got != wanted) {
        errno = ENOMEM;
        return (void*)-1;
    }
    heapEnd = got;
    return old;
}

/* ---- processes ---- */

void _exit(int status) {
    for (;;) SYS1(SysExit, status);
}
int _getpid(void) {
    return (int)SYS0(SysGetpid);
}
int _kill(int pid, int signal) {
    return (int)__ostra_result(SYS2(SysKill, pid, signal));
}
int _fork(void) {
    return (int)__ostra_result(SYS0(SysFork));
}
int _wait(int* status) {
    return (int)__ostra_result(SYS4(SysWait4, -1, status, 0, 0));
}
int _execve(const char* path, char* const argv[], char* const envp[]) {
    return (int)__ostra_result(SYS3(SysExecve, path, argv, envp));
}

extern char** environ;

int execl(const char* path, const char* arg, ...) {
    enum { MostArguments = 64 };
    const char* argv[MostArguments + 1];
    int count = 0;
    va_list args;
    va_start(args, arg);
    for (const char* a = arg; a; a = va_arg(args, const char*)) {
        if (count == MostArguments) {
            va_end(args);
            errno = E2BIG;
            return -1;
        }
        argv[count++] = a;
    }
    va_end(args);
    argv[count] = NULL;
    return execve(path, (char* const*)argv, environ);
}

/* ---- time ---- */

struct KernelTimeval {
    int32_t seconds, microseconds;
};

int _gettimeofday(struct timeval* tv, void* zone) {
    struct KernelTimeval k;
    if (__ostra_result(SYS2(SysGettimeofday, &k, zone)) < 0) return -1;
    if (tv) {
        tv->tv_sec = k.seconds;
        tv->tv_usec = k.microseconds;
    }
    return 0;
}

int nanosleep(const struct timespec* request, struct timespec* remaining) {
    int32_t k[2] = {(int32_t)request->tv_sec, (int32_t)request->tv_nsec};
    int32_t left[2] = {0, 0};
    int r = (int)__ostra_result(SYS2(SysNanosleep, k, left));
    if (remaining) {
        remaining->tv_sec = left[0];
        remaining->tv_nsec = left[1];
    }
    return r;
}

clock_t _times(struct tms* t) {
    return (clock_t)__ostra_result(SYS1(SysTimes, t));
}

/* The handheld modules take clock() as 1,000,000 ticks per second, like the device's own C
 * library, and busy-wait on it; the kernel's process times tick only 100 times a second, so
 * clock() counts microseconds of the clock since the program started. For a program that
 * never sleeps that is its processor time. */
static struct KernelTimeval started;

clock_t clock(void) {
    struct KernelTimeval now;
    SYS2(SysGettimeofday, &now, 0);
    int64_t us = (int64_t)(now.seconds - started.seconds) * 1000000 +
                 (now.microseconds - started.microseconds);
    return (clock_t)us;
}

/* ---- start and end ---- */

extern int main(int argc, char** argv, char** envp);
extern void __libc_init_array(void);
extern void __libc_fini_array(void);

/* No crti/crtn: the constructors and destructors come only from .init_array and .fini_array. */
void _init(void) {}
void _fini(void) {}

void __ostra_start(int argc, char** argv, char** envp) __attribute__((noreturn));
void __ostra_start(int argc, char** argv, char** envp) {
    environ = envp;
    SYS2(SysGettimeofday, &started, 0);
    atexit(__libc_fini_array);
    __libc_init_array();
    exit(main(argc, argv, envp));
}
