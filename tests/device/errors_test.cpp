// The device runtime's error numbers and fcntl commands against the kernel (run by errors.sh in
// a folder it prepared: a file "plain", a folder "full" holding a file, an empty folder "empty",
// a symbolic link "loop" to itself and a FIFO "fifo").
//   device_errors KERNEL-ERRORS
// KERNEL-ERRORS lists the kernel's error numbers, one "number NAME" a line, as the kernel's own
// header defines them; every one must reach the program as the C library's number of that name,
// with a text of its own.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "check.h"
#include "syscall.h"

namespace {

// The C library's value of every error name the kernel defines.
struct Name {
    const char* name;
    int value;
};
#define E(n)                                                                                       \
    { #n, n }
const Name Names[] = {
    E(EPERM),
    E(ENOENT),
    E(ESRCH),
    E(EINTR),
    E(EIO),
    E(ENXIO),
    E(E2BIG),
    E(ENOEXEC),
    E(EBADF),
    E(ECHILD),
    E(EAGAIN),
    E(ENOMEM),
    E(EACCES),
    E(EFAULT),
    E(ENOTBLK),
    E(EBUSY),
    E(EEXIST),
    E(EXDEV),
    E(ENODEV),
    E(ENOTDIR),
    E(EISDIR),
    E(EINVAL),
    E(ENFILE),
    E(EMFILE),
    E(ENOTTY),
    E(ETXTBSY),
    E(EFBIG),
    E(ENOSPC),
    E(ESPIPE),
    E(EROFS),
    E(EMLINK),
    E(EPIPE),
    E(EDOM),
    E(ERANGE),
    E(EDEADLK),
    E(ENAMETOOLONG),
    E(ENOLCK),
    E(ENOSYS),
    E(ENOTEMPTY),
    E(ELOOP),
    E(ENOMSG),
    E(EIDRM),
    E(ECHRNG),
    E(EL2NSYNC),
    E(EL3HLT),
    E(EL3RST),
    E(ELNRNG),
    E(EUNATCH),
    E(ENOCSI),
    E(EL2HLT),
    E(EBADE),
    E(EBADR),
    E(EXFULL),
    E(ENOANO),
    E(EBADRQC),
    E(EBADSLT),
    E(EBFONT),
    E(ENOSTR),
    E(ENODATA),
    E(ETIME),
    E(ENOSR),
    E(ENONET),
    E(ENOPKG),
    E(EREMOTE),
    E(ENOLINK),
    E(EADV),
    E(ESRMNT),
    E(ECOMM),
    E(EPROTO),
    E(EMULTIHOP),
    E(EDOTDOT),
    E(EBADMSG),
    E(EOVERFLOW),
    E(ENOTUNIQ),
    E(EBADFD),
    E(EREMCHG),
    E(ELIBACC),
    E(ELIBBAD),
    E(ELIBSCN),
    E(ELIBMAX),
    E(ELIBEXEC),
    E(EILSEQ),
    E(ERESTART),
    E(ESTRPIPE),
    E(EUSERS),
    E(ENOTSOCK),
    E(EDESTADDRREQ),
    E(EMSGSIZE),
    E(EPROTOTYPE),
    E(ENOPROTOOPT),
    E(EPROTONOSUPPORT),
    E(ESOCKTNOSUPPORT),
    E(EOPNOTSUPP),
    E(EPFNOSUPPORT),
    E(EAFNOSUPPORT),
    E(EADDRINUSE),
    E(EADDRNOTAVAIL),
    E(ENETDOWN),
    E(ENETUNREACH),
    E(ENETRESET),
    E(ECONNABORTED),
    E(ECONNRESET),
    E(ENOBUFS),
    E(EISCONN),
    E(ENOTCONN),
    E(ESHUTDOWN),
    E(ETOOMANYREFS),
    E(ETIMEDOUT),
    E(ECONNREFUSED),
    E(EHOSTDOWN),
    E(EHOSTUNREACH),
    E(EALREADY),
    E(EINPROGRESS),
    E(ESTALE),
    E(EUCLEAN),
    E(ENOTNAM),
    E(ENAVAIL),
    E(EISNAM),
    E(EREMOTEIO),
    E(EDQUOT),
    E(ENOMEDIUM),
    E(EMEDIUMTYPE),
    E(ECANCELED),
    E(ENOKEY),
    E(EKEYEXPIRED),
    E(EKEYREVOKED),
    E(EKEYREJECTED),
    E(EOWNERDEAD),
    E(ENOTRECOVERABLE),
    E(ERFKILL),
    E(EHWPOISON),
};
#undef E

const Name* byName(const char* name) {
    for (const Name& n : Names)
        if (std::strcmp(n.name, name) == 0) return &n;
    return nullptr;
}

// Every number of the kernel's list, handed to the runtime as a failed call's result, becomes
// the C library's number of its name; no two share a number or a text.
void everyKernelNumberKeepsItsName(const char* listPath) {
    std::FILE* list = std::fopen(listPath, "r");
    CHECK(list != nullptr);
    if (!list) return;
    int seen = 0, values[200], number;
    const char* texts[200];
    char name[32];
    while (seen < 200 && std::fscanf(list, "%d %31s", &number, name) == 2) {
        const Name* n = byName(name);
        if (!n) {
            std::printf("the kernel's %s (%d) has no name in the C library\n", name, number);
            checkFailures()++;
            continue;
        }
        errno = 0;
        CHECK_EQ(__ostra_result(-number), -1);
        if (errno != n->value)
            std::printf("kernel error %d (%s) reads as %d, not %d\n", number, name, errno,
                        n->value);
        CHECK_EQ(errno, n->value);
        const char* text = std::strerror(errno);
        if (!text[0] || std::strncmp(text, "Unknown kernel", 14) == 0) {
            std::printf("%s has no text (\"%s\")\n", name, text);
            checkFailures()++;
        }
        for (int i = 0; i < seen; i++)
            if (values[i] == errno || std::strcmp(texts[i], text) == 0) {
                std::printf("%s reads as %d \"%s\", as an earlier name did\n", name, errno, text);
                checkFailures()++;
                break;
            }
        values[seen] = errno;
        texts[seen++] = text;
    }
    std::fclose(list);
    CHECK_EQ(seen, 131); // 1..133 but for 41 and 58, which the kernel leaves out
}

// What failing calls leave in errno, and strerror's text for it.
void expectError(int result, int expected, const char* text, const char* what) {
    const int got = errno;
    if (result != -1 || got != expected || std::strcmp(std::strerror(got), text) != 0) {
        std::printf("%s: result %d, errno %d \"%s\"; expected -1, %d \"%s\"\n", what, result, got,
                    std::strerror(got), expected, text);
        checkFailures()++;
    }
}

// socketcall(call, args): the only way into the sockets on ARM's Linux 2.4.
long socketCall(long call, long* args) {
    return __ostra_result(SYS2(102, call, args));
}

void provokedErrorsReadAsTheirNames() {
    char longName[300];
    std::memset(longName, 'n', sizeof longName - 1);
    longName[sizeof longName - 1] = '\0';
    struct stat st;
    expectError(open("missing", O_RDONLY), ENOENT, "No such file or directory", "open missing");
    expectError(mkdir("full", 0755), EEXIST, "File exists", "mkdir full");
    expectError(open("full", O_WRONLY), EISDIR, "Is a directory", "open full for writing");
    expectError(stat("plain/x", &st), ENOTDIR, "Not a directory", "stat plain/x");
    expectError(close(77), EBADF, "Bad file number", "close 77");
    expectError(open(longName, O_RDONLY), ENAMETOOLONG, "File or path name too long",
                "open a 299-byte name");
    expectError(open("loop", O_RDONLY), ELOOP, "Too many symbolic links", "open loop");
    expectError(rename("empty", "full"), ENOTEMPTY, "Directory not empty", "rename over full");
    expectError((int)__ostra_result(SYS0(511)), ENOSYS, "Function not implemented",
                "kernel call 511");

    const int plain = open("plain", O_RDWR);
    CHECK(plain >= 0);
    expectError((int)lseek(plain, 0, 99), EINVAL, "Invalid argument", "lseek whence 99");
    expectError(ioctl(plain, 0x5401 /* TCGETS */, longName), ENOTTY, "Not a character device",
                "TCGETS on a file");
    const int fifo = open("fifo", O_RDONLY | O_NONBLOCK);
    CHECK(fifo >= 0);
    expectError((int)lseek(fifo, 0, SEEK_SET), ESPIPE, "Illegal seek", "lseek on a FIFO");
    close(fifo);

    long address[4] = {0, 0, 0, 0}, length = sizeof address;
    long getName[3] = {plain, (long)address, (long)&length};
    expectError((int)socketCall(6 /* getsockname */, getName), ENOTSOCK,
                "Socket operation on non-socket", "getsockname on a file");
    long noFamily[3] = {200, 1, 0};
    expectError((int)socketCall(1 /* socket */, noFamily), EAFNOSUPPORT,
                "Address family not supported by protocol family", "socket of family 200");
    long noProtocol[3] = {2 /* inet */, 1 /* stream */, 200};
    expectError((int)socketCall(1, noProtocol), EPROTONOSUPPORT, "Unknown protocol",
                "an inet stream socket of protocol 200");
    long stream[3] = {2, 1, 0};
    const long socket = socketCall(1, stream);
    CHECK(socket >= 0);
    long peer[3] = {socket, (long)address, (long)&length};
    expectError((int)socketCall(7 /* getpeername */, peer), ENOTCONN, "Socket is not connected",
                "getpeername on an unconnected socket");
    close((int)socket);
    close(plain);
}

// The lock commands reach the kernel as its own (newlib's F_SETLK is the kernel's F_SETOWN),
// with the lock record and its types translated there and back: a child sees the parent's
// lock as the parent set it.
struct flock lockOf(short type, off_t start, off_t length) {
    struct flock lock;
    std::memset(&lock, 0, sizeof lock);
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return lock;
}

void locksAndOwnersCrossTheKernel() {
    const int fd = open("plain", O_RDWR);
    CHECK(fd >= 0);
    struct flock lock = lockOf(F_WRLCK, 2, 10);
    CHECK_EQ(fcntl(fd, F_SETLK, &lock), 0);
    CHECK_EQ(fcntl(fd, F_SETLKW, &lock), 0); // already held by this process: returns at once

    const int parent = getpid();
    const int child = fork();
    CHECK(child >= 0);
    if (child == 0) {
        struct flock probe = lockOf(F_RDLCK, 0, 100);
        const int got = fcntl(fd, F_GETLK, &probe);
        struct flock attempt = probe;
        attempt.l_type = F_RDLCK;
        const int taken = fcntl(fd, F_SETLK, &attempt);
        const int refused = errno;
        // Each finding is one bit of the exit status.
        _exit((got == 0 ? 0 : 1) | (probe.l_type == F_WRLCK ? 0 : 2) |
              (probe.l_start == 2 && probe.l_len == 10 ? 0 : 4) | (probe.l_pid == parent ? 0 : 8) |
              (probe.l_whence == SEEK_SET ? 0 : 16) |
              (taken == -1 && (refused == EAGAIN || refused == EACCES) ? 0 : 32));
    }
    int status = -1;
    CHECK_EQ(wait(&status), child);
    CHECK_EQ(WIFEXITED(status), 1);
    if (WEXITSTATUS(status)) std::printf("the child's findings: %#x\n", WEXITSTATUS(status));
    CHECK_EQ(WEXITSTATUS(status), 0);

    lock.l_type = F_UNLCK;
    CHECK_EQ(fcntl(fd, F_SETLK, &lock), 0);
    struct flock unlocked = lockOf(F_WRLCK, 0, 0);
    CHECK_EQ(fcntl(fd, F_GETLK, &unlocked), 0);
    CHECK_EQ(unlocked.l_type, F_UNLCK); // no lock conflicts now
    lock.l_type = 99;
    CHECK_EQ(fcntl(fd, F_SETLK, &lock), -1);
    CHECK_EQ(errno, EINVAL);

    CHECK_EQ(fcntl(fd, F_SETOWN, parent), 0);
    CHECK_EQ(fcntl(fd, F_GETOWN), parent);

    CHECK_EQ(fcntl(fd, F_SETFD, FD_CLOEXEC), 0);
    CHECK_EQ(fcntl(fd, F_GETFD), FD_CLOEXEC);
    CHECK_EQ(fcntl(fd, F_SETFL, O_APPEND | O_NONBLOCK), 0);
    CHECK_EQ(fcntl(fd, F_GETFL), O_RDWR | O_APPEND | O_NONBLOCK);
    const int copy = fcntl(fd, F_DUPFD, 40);
    CHECK_EQ(copy, 40);
    const int closing = fcntl(fd, F_DUPFD_CLOEXEC, 50);
    CHECK_EQ(closing, 50);
    CHECK_EQ(fcntl(closing, F_GETFD), FD_CLOEXEC);
    CHECK_EQ(fcntl(fd, F_RGETLK, &lock), -1); // newlib's remote locks: the kernel has none
    CHECK_EQ(errno, EINVAL);
    close(copy);
    close(closing);
    close(fd);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::printf("usage: device_errors KERNEL-ERRORS\n");
        return 2;
    }
    everyKernelNumberKeepsItsName(argv[1]);
    provokedErrorsReadAsTheirNames();
    locksAndOwnersCrossTheKernel();
    return checkResult("device_errors");
}
