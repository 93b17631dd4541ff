// Inputs opened without blocking, files replaced in one rename.
// Large-file interfaces on 32-bit ARM too: without them stat fails (EOVERFLOW) on a file past
// 2 GiB or an inode number beyond 32 bits, and a replace would then lose the old file's mode.
// OSTRA_CLASSIC_LIBC (the apcs-gnu objects, for the C libraries of the GP2X's Linux 2.4: glibc
// 2.2 and 2.3, uClibc) keeps to the calls those have: no large-file calls, no *at calls.
#ifndef OSTRA_CLASSIC_LIBC
#define OSTRA_CLASSIC_LIBC 0
#endif
#if !OSTRA_CLASSIC_LIBC
#define _FILE_OFFSET_BITS 64
#endif
#include "safefiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char TempPrefix[] = ".ostra-save-";
// Earlier releases of the tool named their temporaries so; they are ours as well.
const char OldToolPrefix[] = ".ostra-tool-";
constexpr size_t TempSuffix = 6; // mkstemp's XXXXXX
// A temporary untouched this long, and locked by no save, was left by a save that died.
constexpr time_t StaleSeconds = 60;
// As many links as the system itself follows in one path.
constexpr int MaxLinks = 40;

// Copies text into a buffer of SafeFile_PathMax bytes; false when it does not fit.
bool copyPath(char* into, const char* text, size_t length) {
    if (length >= size_t(SafeFile_PathMax)) return false;
    memcpy(into, text, length);
    into[length] = '\0';
    return true;
}

// The length of path's folder part, its last '/' included (0 for a name in the current folder).
size_t folderLength(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? size_t(slash - path) + 1 : 0;
}

// The folder of path as a name that open accepts ("." for the current folder).
void folderOf(const char* path, char* folder) {
    size_t n = folderLength(path);
    if (n == 0) {
        strcpy(folder, ".");
        return;
    }
    memcpy(folder, path, n);
    folder[n] = '\0';
}

// Follows symbolic links from path to the name of the file they end at, which need not exist.
int followLinks(const char* path, char* target) {
    if (!copyPath(target, path, strlen(path))) return SafeFile_PathTooLong;
    for (int hops = 0;; hops++) {
        struct stat info;
        if (lstat(target, &info) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(info.st_mode)) return 0;
        if (hops == MaxLinks) return SafeFile_TooManyLinks;
        char link[SafeFile_PathMax];
        ssize_t n = readlink(target, link, sizeof link - 1);
        if (n < 0) return errno;
        if (n == 0) return ENOENT;
        link[n] = '\0';
        // A relative link is read from the folder that holds the link.
        size_t keep = link[0] == '/' ? 0 : folderLength(target);
        if (keep + size_t(n) >= size_t(SafeFile_PathMax)) return SafeFile_PathTooLong;
        memmove(target + keep, link, size_t(n) + 1);
    }
}

bool matchesTemp(const char* name) {
    static const char* const prefixes[] = {TempPrefix, OldToolPrefix};
    for (const char* prefix : prefixes) {
        size_t n = strlen(prefix);
        if (strncmp(name, prefix, n) != 0 || strlen(name) != n + TempSuffix) continue;
        bool tail = true;
        for (size_t i = n; i < n + TempSuffix; i++) {
            char c = name[i];
            tail = tail &&
                   ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
        }
        if (tail) return true;
    }
    return false;
}

// An entry of the open folder dir (named folder), reached through the folder's descriptor, so
// that a rename of the folder meanwhile cannot send the call elsewhere. The classic C libraries
// have no calls relative to a descriptor: there the entry is reached by its path.
struct FolderEntry {
    int dirFd;
    const char* name;
    char path[SafeFile_PathMax]; // folder/name, for the classic C libraries
};

bool reachEntry(FolderEntry& entry, DIR* dir, const char* folder, const char* name) {
    entry.dirFd = dirfd(dir);
    entry.name = name;
    size_t n = strlen(folder), length = strlen(name);
    if (n + 1 + length >= sizeof entry.path) return false;
    memcpy(entry.path, folder, n);
    entry.path[n] = '/';
    memcpy(entry.path + n + 1, name, length + 1);
    return true;
}

#if OSTRA_CLASSIC_LIBC
int lstatEntry(const FolderEntry& e, struct stat* info) {
    return lstat(e.path, info);
}
int openEntry(const FolderEntry& e, int flags) {
    return open(e.path, flags);
}
int unlinkEntry(const FolderEntry& e) {
    return unlink(e.path);
}
#else
int lstatEntry(const FolderEntry& e, struct stat* info) {
    return fstatat(e.dirFd, e.name, info, AT_SYMLINK_NOFOLLOW);
}
int openEntry(const FolderEntry& e, int flags) {
    return openat(e.dirFd, e.name, flags);
}
int unlinkEntry(const FolderEntry& e) {
    return unlinkat(e.dirFd, e.name, 0);
}
#endif

// Removes the temporaries that saves in folder left when they were killed. A running save
// holds a lock on its temporary, and one that has just made it is young, so neither is taken.
void sweepStale(const char* folder) {
    DIR* dir = opendir(folder);
    if (!dir) return;
    time_t now = time(nullptr);
    while (struct dirent* found = readdir(dir)) {
        if (!matchesTemp(found->d_name)) continue;
        FolderEntry entry;
        if (!reachEntry(entry, dir, folder, found->d_name)) continue;
        struct stat info;
        if (lstatEntry(entry, &info) != 0) continue;
        if (!S_ISREG(info.st_mode) || info.st_uid != geteuid()) continue;
        if (now - info.st_mtime < StaleSeconds) continue;
        int fd = openEntry(entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened;
        // The name must still be the file judged above, and no save may hold it.
        if (fstat(fd, &opened) == 0 && opened.st_dev == info.st_dev &&
            opened.st_ino == info.st_ino && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlinkEntry(entry);
        close(fd);
    }
    closedir(dir);
}

// The mode a plain create would give a new file.
mode_t newFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Gives the temporary the old file's owner, group and permission bits, as far as the caller
// may; the set-id bits only go with the owner and group they were set for.
void keepOwnerAndMode(int fd, const struct stat& old) {
    bool owner = (old.st_uid == geteuid() && old.st_gid == getegid()) ||
                 fchown(fd, old.st_uid, old.st_gid) == 0;
    mode_t mode = old.st_mode & 07777;
    if (!owner) mode &= ~mode_t(S_ISUID | S_ISGID);
    fchmod(fd, mode);
}

void flushFolder(const char* path) {
    char folder[SafeFile_PathMax];
    folderOf(path, folder);
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

void closeTemp(SafeFile_Replace& file) {
    if (file.fd >= 0) close(file.fd);
    file.fd = -1;
}

// A second name for target's old contents beside it, so that a commit of several files can put
// them back. False when the file system cannot link (then that file cannot be put back).
bool linkBackup(const char* target, char* backup) {
    size_t n = folderLength(target);
    for (int attempt = 0; attempt < 100; attempt++) {
        memcpy(backup, target, n);
        memcpy(backup + n, TempPrefix, sizeof TempPrefix - 1);
        memcpy(backup + n + sizeof TempPrefix - 1, "XXXXXX", TempSuffix + 1);
        int fd = mkstemp(backup);
        if (fd < 0) return false;
        close(fd);
        unlink(backup);
        if (link(target, backup) == 0) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

} // namespace

const char* SafeFile_Reason(int reason) {
    switch (reason) {
    case 0:
        return "ok";
    case SafeFile_NotRegular:
        return "not a regular file";
    case SafeFile_PathTooLong:
        return "path too long";
    case SafeFile_TooManyLinks:
        return "too many symbolic links";
    case SafeFile_CannotRename:
        return "it cannot be replaced by a rename: it is a mount point, or on another file "
               "system than its folder (the old file is kept)";
    }
    return strerror(reason);
}

int SafeFile_OpenRead(const char* path, int* fd) {
    int opened = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened < 0) return errno;
    struct stat info;
    int reason = 0;
    if (fstat(opened, &info) != 0)
        reason = errno;
    else if (S_ISDIR(info.st_mode))
        reason = EISDIR;
    else if (!S_ISREG(info.st_mode))
        reason = SafeFile_NotRegular;
    else {
        int flags = fcntl(opened, F_GETFL);
        if (flags < 0 || fcntl(opened, F_SETFL, flags & ~O_NONBLOCK) != 0) reason = errno;
    }
    if (reason) {
        close(opened);
        return reason;
    }
    *fd = opened;
    return 0;
}

FILE* SafeFile_FOpenRead(const char* path, int* reason) {
    int fd = -1;
    int failed = SafeFile_OpenRead(path, &fd);
    if (failed) {
        *reason = failed;
        return nullptr;
    }
    FILE* file = fdopen(fd, "rb");
    if (!file) {
        *reason = errno;
        close(fd);
    }
    return file;
}

int SafeFile_Begin(SafeFile_Replace& file, const char* path, int flags) {
    file.fd = -1;
    file.failed = 0;
    file.temp[0] = '\0';
    int reason = 0;
    if (flags & SafeFile_FollowLinks)
        reason = followLinks(path, file.target);
    else if (!copyPath(file.target, path, strlen(path)))
        reason = SafeFile_PathTooLong;
    if (reason) return reason;

    struct stat old;
    bool exists = lstat(file.target, &old) == 0;
    if (!exists && errno != ENOENT) return errno;
    if (exists && S_ISDIR(old.st_mode)) return EISDIR;
    if (exists && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) return SafeFile_NotRegular;
    if (exists && S_ISREG(old.st_mode)) {
        if (access(file.target, W_OK) != 0) return errno;
        if ((old.st_mode & 0222) == 0) return EACCES;
    }

    size_t n = folderLength(file.target);
    if (n + sizeof TempPrefix + TempSuffix > size_t(SafeFile_PathMax)) return SafeFile_PathTooLong;
    char folder[SafeFile_PathMax];
    folderOf(file.target, folder);
    sweepStale(folder);

    // A short name of its own in the target's folder: a rename cannot cross file systems, and
    // a target whose name is near the length limit still saves.
    memcpy(file.temp, file.target, n);
    memcpy(file.temp + n, TempPrefix, sizeof TempPrefix - 1);
    memcpy(file.temp + n + sizeof TempPrefix - 1, "XXXXXX", TempSuffix + 1);
    int fd = mkstemp(file.temp);
    if (fd < 0) {
        file.temp[0] = '\0';
        return errno;
    }
    // The lock tells a sweep in another process that this save is alive.
    flock(fd, LOCK_EX | LOCK_NB);
    // mkstemp makes the file private; a replaced file keeps what it had.
    if (exists && S_ISREG(old.st_mode))
        keepOwnerAndMode(fd, old);
    else
        fchmod(fd, newFileMode());
    file.fd = fd;
    return 0;
}

int SafeFile_Write(SafeFile_Replace& file, const void* data, size_t size) {
    if (file.failed) return file.failed;
    if (file.fd < 0) return file.failed = EBADF;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        ssize_t n = write(file.fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return file.failed = errno;
        if (n == 0) return file.failed = ENOSPC;
        p += n;
        size -= size_t(n);
    }
    return 0;
}

int SafeFile_Commit(SafeFile_Replace* files, int count) {
    int reason = 0;
    for (int i = 0; i < count && !reason; i++) {
        reason = files[i].failed;
        if (!reason && (files[i].fd < 0 || !files[i].temp[0])) reason = EBADF;
        if (!reason && fsync(files[i].fd) != 0) reason = errno;
        if (!reason) {
            int fd = files[i].fd;
            files[i].fd = -1;
            if (close(fd) != 0) reason = errno;
        }
    }
    if (reason) {
        SafeFile_Abandon(files, count);
        return reason;
    }

    // Renamed one after the other; a later failure puts the earlier targets back. Only a
    // commit of several files needs the second names of the old contents.
    struct Undo {
        bool existed, backed;
        char backup[SafeFile_PathMax];
    };
    Undo* undo = nullptr;
    if (count > 1) {
        undo = static_cast<Undo*>(calloc(size_t(count), sizeof(Undo)));
        if (!undo) {
            SafeFile_Abandon(files, count);
            return ENOMEM;
        }
    }
    int renamed = 0;
    for (; renamed < count; renamed++) {
        SafeFile_Replace& file = files[renamed];
        if (undo) {
            struct stat info;
            undo[renamed].existed = lstat(file.target, &info) == 0;
            undo[renamed].backed =
                undo[renamed].existed && linkBackup(file.target, undo[renamed].backup);
        }
        if (rename(file.temp, file.target) != 0) {
            reason = errno == EXDEV || errno == EBUSY ? SafeFile_CannotRename : errno;
            break;
        }
        file.temp[0] = '\0';
    }
    if (reason) {
        for (int i = 0; i < renamed; i++) {
            if (undo[i].backed)
                rename(undo[i].backup, files[i].target);
            else if (!undo[i].existed)
                unlink(files[i].target);
        }
        if (undo && undo[renamed].backed) unlink(undo[renamed].backup);
    } else if (undo) {
        for (int i = 0; i < count; i++)
            if (undo[i].backed) unlink(undo[i].backup);
    }
    for (int i = 0; i < count; i++) flushFolder(files[i].target);
    free(undo);
    if (reason) SafeFile_Abandon(files, count);
    return reason;
}

void SafeFile_Abandon(SafeFile_Replace* files, int count) {
    int saved = errno;
    // Only a record with a temporary holds anything: one whose Begin failed or never ran (a
    // zero-filled record) is passed over.
    for (int i = 0; i < count; i++) {
        if (!files[i].temp[0]) continue;
        closeTemp(files[i]);
        unlink(files[i].temp);
        files[i].temp[0] = '\0';
    }
    errno = saved;
}

int SafeFile_ReplaceWith(const char* path, const void* data, size_t size, int flags) {
    SafeFile_Replace file;
    int reason = SafeFile_Begin(file, path, flags);
    if (reason) return reason;
    reason = SafeFile_Write(file, data, size);
    if (reason) {
        SafeFile_Abandon(&file, 1);
        return reason;
    }
    return SafeFile_Commit(&file, 1);
}
