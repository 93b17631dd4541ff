/* The kernel's error numbers as newlib numbers them, and texts for the numbers that newlib's
 * strerror leaves empty. The classic numbers (1..34) agree; above them every number the kernel
 * defines (35..133, ARM Linux) becomes newlib's number of the same name, or the runtime's own
 * for the names newlib lacks (ostra-device.h). */
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "syscall.h"

/* Indexed by the kernel's number; 0 where the kernel defines none (41 and 58 are only second
 * names of 11 and 35). */
static const unsigned char fromKernel[134] = {
    [35] = EDEADLK,
    [36] = ENAMETOOLONG,
    [37] = ENOLCK,
    [38] = ENOSYS,
    [39] = ENOTEMPTY,
    [40] = ELOOP,
    [42] = ENOMSG,
    [43] = EIDRM,
    [44] = ECHRNG,
    [45] = EL2NSYNC,
    [46] = EL3HLT,
    [47] = EL3RST,
    [48] = ELNRNG,
    [49] = EUNATCH,
    [50] = ENOCSI,
    [51] = EL2HLT,
    [52] = EBADE,
    [53] = EBADR,
    [54] = EXFULL,
    [55] = ENOANO,
    [56] = EBADRQC,
    [57] = EBADSLT,
    [59] = EBFONT,
    [60] = ENOSTR,
    [61] = ENODATA,
    [62] = ETIME,
    [63] = ENOSR,
    [64] = ENONET,
    [65] = ENOPKG,
    [66] = EREMOTE,
    [67] = ENOLINK,
    [68] = EADV,
    [69] = ESRMNT,
    [70] = ECOMM,
    [71] = EPROTO,
    [72] = EMULTIHOP,
    [73] = EDOTDOT,
    [74] = EBADMSG,
    [75] = EOVERFLOW,
    [76] = ENOTUNIQ,
    [77] = EBADFD,
    [78] = EREMCHG,
    [79] = ELIBACC,
    [80] = ELIBBAD,
    [81] = ELIBSCN,
    [82] = ELIBMAX,
    [83] = ELIBEXEC,
    [84] = EILSEQ,
    [85] = ERESTART,
    [86] = ESTRPIPE,
    [87] = EUSERS,
    [88] = ENOTSOCK,
    [89] = EDESTADDRREQ,
    [90] = EMSGSIZE,
    [91] = EPROTOTYPE,
    [92] = ENOPROTOOPT,
    [93] = EPROTONOSUPPORT,
    [94] = ESOCKTNOSUPPORT,
    [95] = EOPNOTSUPP,
    [96] = EPFNOSUPPORT,
    [97] = EAFNOSUPPORT,
    [98] = EADDRINUSE,
    [99] = EADDRNOTAVAIL,
    [100] = ENETDOWN,
    [101] = ENETUNREACH,
    [102] = ENETRESET,
    [103] = ECONNABORTED,
    [104] = ECONNRESET,
    [105] = ENOBUFS,
    [106] = EISCONN,
    [107] = ENOTCONN,
    [108] = ESHUTDOWN,
    [109] = ETOOMANYREFS,
    [110] = ETIMEDOUT,
    [111] = ECONNREFUSED,
    [112] = EHOSTDOWN,
    [113] = EHOSTUNREACH,
    [114] = EALREADY,
    [115] = EINPROGRESS,
    [116] = ESTALE,
    [117] = EUCLEAN,
    [118] = ENOTNAM,
    [119] = ENAVAIL,
    [120] = EISNAM,
    [121] = EREMOTEIO,
    [122] = EDQUOT,
    [123] = ENOMEDIUM,
    [124] = EMEDIUMTYPE,
    [125] = ECANCELED,
    [126] = ENOKEY,
    [127] = EKEYEXPIRED,
    [128] = EKEYREVOKED,
    [129] = EKEYREJECTED,
    [130] = EOWNERDEAD,
    [131] = ENOTRECOVERABLE,
    [132] = ERFKILL,
    [133] = EHWPOISON,
};

/* A number the kernel does not define reaches programs past every named one, so it is told
 * apart from all of them. */
enum { UnknownKernelError = 1000 };

static int fromKernelErrno(long e) {
    if (e >= 1 && e <= 34) return (int)e;
    if (e > 34 && e < (long)sizeof fromKernel && fromKernel[e]) return fromKernel[e];
    return UnknownKernelError + (int)e;
}

long __ostra_result(long r) {
    if ((unsigned long)r >= (unsigned long)-4095) {
        errno = fromKernelErrno(-r);
        return -1;
    }
    return r;
}

/* Texts, in Linux's words, for the numbers that newlib's own table has none for. */
static const struct {
    int number;
    const char* text;
} texts[] = {
    {ENOTBLK, "Block device required"},
    {ECHRNG, "Channel number out of range"},
    {EL2NSYNC, "Level 2 not synchronized"},
    {EL3HLT, "Level 3 halted"},
    {EL3RST, "Level 3 reset"},
    {ELNRNG, "Link number out of range"},
    {EUNATCH, "Protocol driver not attached"},
    {ENOCSI, "No CSI structure available"},
    {EL2HLT, "Level 2 halted"},
    {EBADE, "Invalid exchange"},
    {EBADR, "Invalid request descriptor"},
    {EXFULL, "Exchange full"},
    {ENOANO, "No anode"},
    {EBADRQC, "Invalid request code"},
    {EBADSLT, "Invalid slot"},
    {EBFONT, "Bad font file format"},
    {ENONET, "Machine is not on the network"},
    {ENOPKG, "Package not installed"},
    {EREMOTE, "Object is remote"},
    {EADV, "Advertise error"},
    {ESRMNT, "Srmount error"},
    {ECOMM, "Communication error on send"},
    {EDOTDOT, "RFS specific error"},
    {ENOTUNIQ, "Name not unique on network"},
    {EBADFD, "File descriptor in bad state"},
    {EREMCHG, "Remote address changed"},
    {ELIBACC, "Can not access a needed shared library"},
    {ELIBBAD, "Accessing a corrupted shared library"},
    {ELIBSCN, ".lib section in a.out corrupted"},
    {ELIBMAX, "Attempting to link in too many shared libraries"},
    {ELIBEXEC, "Cannot exec a shared library directly"},
    {ESTRPIPE, "Streams pipe error"},
    {EUSERS, "Too many users"},
    {ESOCKTNOSUPPORT, "Socket type not supported"},
    {EPFNOSUPPORT, "Protocol family not supported"},
    {ESHUTDOWN, "Cannot send after transport endpoint shutdown"},
    {ETOOMANYREFS, "Too many references: cannot splice"},
    {EDQUOT, "Disk quota exceeded"},
    {ESTALE, "Stale file handle"},
    {ENOMEDIUM, "No medium found"},
    {ERESTART, "Interrupted system call should be restarted"},
    {EUCLEAN, "Structure needs cleaning"},
    {ENOTNAM, "Not a XENIX named type file"},
    {ENAVAIL, "No XENIX semaphores available"},
    {EISNAM, "Is a named type file"},
    {EREMOTEIO, "Remote I/O error"},
    {EMEDIUMTYPE, "Wrong medium type"},
    {ENOKEY, "Required key not available"},
    {EKEYEXPIRED, "Key has expired"},
    {EKEYREVOKED, "Key has been revoked"},
    {EKEYREJECTED, "Key was rejected by service"},
    {ERFKILL, "Operation not possible due to RF-kill"},
    {EHWPOISON, "Memory page has hardware error"},
};

/* newlib's strerror asks this for every number its table lacks; NULL leaves the text empty. */
char* _user_strerror(int number, int internal, int* error) {
    (void)internal;
    (void)error;
    for (size_t i = 0; i < sizeof texts / sizeof texts[0]; i++)
        if (texts[i].number == number) return (char*)texts[i].text;
    if (number > UnknownKernelError && number <= UnknownKernelError + 4095) {
        static char unknown[32];
        snprintf(unknown, sizeof unknown, "Unknown kernel error %d", number - UnknownKernelError);
        return unknown;
    }
    return NULL;
}
