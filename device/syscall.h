/* The device runtime's own kernel calls, for its sources (system.c, glibc.c). */
#ifndef OSTRA_DEVICE_SYSCALL_H
#define OSTRA_DEVICE_SYSCALL_H

#include <dirent.h>
#include <stddef.h>
#include <sys/stat.h>

/* ---- the kernel's call numbers (ARM, Linux 2.4) ---- */
enum {
    SysExit = 1,
    SysFork = 2,
    SysRead = 3,
    SysWrite = 4,
    SysOpen = 5,
    SysClose = 6,
    SysLink = 9,
    SysUnlink = 10,
    SysExecve = 11,
    SysChdir = 12,
    SysChmod = 15,
    SysAccess = 33,
    SysLseek = 19,
    SysGetpid = 20,
    SysKill = 37,
    SysRename = 38,
    SysMkdir = 39,
    SysTimes = 43,
    SysBrk = 45,
    SysGeteuid = 49,
    SysGetegid = 50,
    SysIoctl = 54,
    SysFcntl = 55,
    SysUmask = 60,
    SysGettimeofday = 78,
    SysReadlink = 85,
    SysMunmap = 91,
    SysFchmod = 94,
    SysFchown = 95,
    SysStat = 106,
    SysLstat = 107,
    SysFstat = 108,
    SysWait4 = 114,
    SysFsync = 118,
    SysGetdents = 141,
    SysFlock = 143,
    SysNanosleep = 162,
    SysMmap2 = 192,
    SysStat64 = 195,
    SysLstat64 = 196,
    SysFstat64 = 197,
};

/* One kernel call with up to six arguments. The number is part of the instruction, so each
 * call site names it as a constant. */
#define OSTRA_SYSCALL(n, a, b, c, d, e, f)                                                         \
    __extension__({                                                                                \
        register long r0 __asm__("r0") = (long)(a);                                                \
        register long r1 __asm__("r1") = (long)(b);                                                \
        register long r2 __asm__("r2") = (long)(c);                                                \
        register long r3 __asm__("r3") = (long)(d);                                                \
        register long r4 __asm__("r4") = (long)(e);                                                \
        register long r5 __asm__("r5") = (long)(f);                                                \
        __asm__ volatile("swi %[number]"                                                           \
                         : "+r"(r0)                                                                \
                         : [number] "i"(0x900000 + (n)), "r"(r1), "r"(r2), "r"(r3), "r"(r4),       \
                           "r"(r5)                                                                 \
                         : "memory", "cc");                                                        \
        r0;                                                                                        \
    })
#define SYS0(n) OSTRA_SYSCALL(n, 0, 0, 0, 0, 0, 0)
#define SYS1(n, a) OSTRA_SYSCALL(n, a, 0, 0, 0, 0, 0)
#define SYS2(n, a, b) OSTRA_SYSCALL(n, a, b, 0, 0, 0, 0)
#define SYS3(n, a, b, c) OSTRA_SYSCALL(n, a, b, c, 0, 0, 0)
#define SYS4(n, a, b, c, d) OSTRA_SYSCALL(n, a, b, c, d, 0, 0)
#define SYS6(n, a, b, c, d, e, f) OSTRA_SYSCALL(n, a, b, c, d, e, f)

#ifdef __cplusplus
extern "C" {
#endif
/* A kernel result as the C library gives it: -1 with errno set for -4095..-1. */
long __ostra_result(long r);
/* The path of name relative to the folder open as folder (folder == cwd: the working folder),
 * through /proc/self/fd; null with errno set when it does not fit in size bytes. */
const char* __ostra_atPath(int folder, int cwd, const char* name, char* path, size_t size);
/* open of name relative to folder, with the kernel's flags. */
int __ostra_openAt(int folder, int cwd, const char* name, long kernelFlags, int mode);
/* lstat and readdir with newlib's records. */
int __ostra_lstat(const char* path, struct stat* st);
struct dirent* __ostra_readdir(DIR* dir);
#ifdef __cplusplus
}
#endif

#endif
