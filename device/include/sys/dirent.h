/* Folder listings for handheld programs on the device runtime (newlib leaves them to the
 * system): opendir, readdir, closedir and dirfd over the kernel's getdents. */
#ifndef OSTRA_DEVICE_SYS_DIRENT_H
#define OSTRA_DEVICE_SYS_DIRENT_H

#include <sys/types.h>

struct dirent {
    ino_t d_ino;
    char d_name[256];
};

/* An open folder: its descriptor and a buffer of the kernel's entries. */
typedef struct {
    int fd;
    int next, end;
    char buffer[2048];
    struct dirent entry;
} DIR;

#endif
