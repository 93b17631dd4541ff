// The handheld modules' only way to the platform: the devices, the clock and the menu program.
//
// In the handheld build (neither OSTRA_STANDIN nor OSTRA_PAGE) every call below is an inline
// wrapper of the real system call, so the delivered object modules call open, mmap64, read,
// close, clock, chdir and execl themselves and hold nothing else. With OSTRA_STANDIN=1 (tests,
// the simulator) the same names are plain functions of the device stand-in library
// gp2x_standin (standin.h), which gives the modules a register block, a framebuffer, a button
// word, a clock and a menu program without any GP2X in reach. With OSTRA_PAGE=1 (the web
// build) they are the functions of gp2x_page (page.h), the devices of a handheld in a web page.
#ifndef OSTRA_GP2X_H
#define OSTRA_GP2X_H

#include <cstddef>
#include <cstdint>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/types.h>

#ifndef OSTRA_STANDIN
#define OSTRA_STANDIN 0
#endif
#ifndef OSTRA_PAGE
#define OSTRA_PAGE 0
#endif

#if OSTRA_STANDIN || OSTRA_PAGE

int gp2x_open(const char* path, int flags);
// Maps length bytes of fd at the device offset, at an address chosen by the system; returns
// MAP_FAILED on failure, like mmap.
void* gp2x_mmap(size_t length, int prot, int flags, int fd, uint32_t offset);
int gp2x_munmap(void* address, size_t length);
ssize_t gp2x_read(int fd, void* buffer, size_t count);
int gp2x_close(int fd);
// The system library's clock, cut to 32 bits (1,000,000 ticks per second).
uint32_t gp2x_clock();
int gp2x_chdir(const char* path);
// As execl: the program's path, then its arguments, ended by a null pointer.
int gp2x_execl(const char* path, const char* arg, ...);
// One fresh read of a 16-bit hardware register in the mapped register block.
uint16_t gp2x_peek16(const volatile uint16_t* reg);
// Called on each turn of a wait on the clock or a register. The stand-in does nothing (the
// wait spins, as on the handheld); the page lets the browser run until its next frame.
void gp2x_idle();

#else

#include <ctime>
#include <unistd.h>

inline int gp2x_open(const char* path, int flags) {
    return open(path, flags);
}
// The register block lies at 0xC0000000, beyond a signed 32-bit off_t: the 64-bit offset call
// keeps it positive on the handheld's 32-bit library. The classic C libraries (glibc 2.2 and
// 2.3, uClibc; OSTRA_CLASSIC_LIBC) have no 64-bit file calls; their mmap hands the 32-bit offset
// to the kernel unsigned, as the device's own programs map the block.
#if defined(OSTRA_CLASSIC_LIBC) && OSTRA_CLASSIC_LIBC
inline void* gp2x_mmap(size_t length, int prot, int flags, int fd, uint32_t offset) {
    return mmap(nullptr, length, prot, flags, fd, static_cast<off_t>(offset));
}
#else
inline void* gp2x_mmap(size_t length, int prot, int flags, int fd, uint32_t offset) {
    return mmap64(nullptr, length, prot, flags, fd, static_cast<off64_t>(offset));
}
#endif
inline int gp2x_munmap(void* address, size_t length) {
    return munmap(address, length);
}
inline ssize_t gp2x_read(int fd, void* buffer, size_t count) {
    return read(fd, buffer, count);
}
inline int gp2x_close(int fd) {
    return close(fd);
}
inline uint32_t gp2x_clock() {
    return static_cast<uint32_t>(clock());
}
inline int gp2x_chdir(const char* path) {
    return chdir(path);
}
// execl takes a variable argument list; the template hands it on unchanged.
template <typename... Args> inline int gp2x_execl(const char* path, Args... args) {
    return execl(path, args...);
}
inline uint16_t gp2x_peek16(const volatile uint16_t* reg) {
    return *reg;
}
// The handheld's waits spin: nothing else wants the processor.
inline void gp2x_idle() {}

#endif

#endif
