// SafeFile - opening inputs that cannot block, and replacing files so that nothing is lost.
//
// Used by the engine's file calls, the designer, the handheld demo and the ostra tool. Plain
// POSIX, no SDL, no exceptions; no state between calls. Results are 0 or a reason: an errno
// value ("Permission denied", "No space left on device", "Is a directory", ...) or one of the
// SafeFile_ codes below; SafeFile_Reason turns either into a text.
//
// Reading: SafeFile_OpenRead opens without waiting (a FIFO or a device never blocks the caller)
// and accepts regular files only.
//
// Replacing: the new contents go to a temporary file ".ostra-save-XXXXXX" in the target's
// folder; once complete it is flushed to the disk and renamed over the target, and the folder is
// flushed too, so after any failure or crash the target holds either its old or its new
// contents. Several files are replaced all or nothing:
//
//     SafeFile_Replace out[2] = {};                        // zero-filled: safe to abandon
//     int reason = SafeFile_Begin(out[0], "house.obj", SafeFile_FollowLinks);
//     if (!reason) reason = SafeFile_Begin(out[1], "house.mtl", SafeFile_FollowLinks);
//     if (!reason) reason = SafeFile_Write(out[0], obj, objSize);
//     if (!reason) reason = SafeFile_Write(out[1], mtl, mtlSize);
//     if (!reason) reason = SafeFile_Commit(out, 2);      // flushes, then renames both
//     else SafeFile_Abandon(out, 2);                       // no temporary stays
//
// Rules each replace keeps:
// - An existing target that is not a regular file is refused (EISDIR for a folder,
//   SafeFile_NotRegular otherwise), and so is one without write permission for the caller
//   (EACCES). A file with no write bit at all counts as write-protected even for root, as an
//   editor treats it without its force flag.
// - With SafeFile_FollowLinks a symbolic link is followed to the file it names (also when
//   that file does not exist yet): the temporary goes beside that file and replaces it, and the
//   link stays. Without the flag the link itself is replaced by the new file and what it
//   pointed to is never touched.
// - The new file gets the old file's permission bits and, where the system lets the caller set
//   them, its owner and group (set-user and set-group bits only when both are kept); a new
//   file gets 0666 less the umask.
// - Temporaries of ours left by a killed save (".ostra-save-" and six characters, a regular
//   file of the caller's own, untouched for over a minute and not locked by a running save)
//   are removed from the folder when the next replace there begins.
#ifndef OSTRA_SAFEFILES_H
#define OSTRA_SAFEFILES_H

#include <cstddef>
#include <cstdio>

// Reasons of our own, beside the errno values.
constexpr int SafeFile_NotRegular = -1;   // "not a regular file": a FIFO, device or socket
constexpr int SafeFile_PathTooLong = -2;  // "path too long": beyond SafeFile_PathMax
constexpr int SafeFile_TooManyLinks = -3; // "too many symbolic links"
// The new contents were complete but the system refused the rename over the target (EXDEV,
// EBUSY): the target is a mount point of its own, or lies on another file system than its
// folder, and cannot be replaced. The old file is kept.
constexpr int SafeFile_CannotRename = -4;

constexpr int SafeFile_PathMax = 4096; // bytes of a path, its terminating zero included

// The text for a reason: strerror's for errno values, ours for the codes above; "ok" for 0.
const char* SafeFile_Reason(int reason);

// ---------------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------------

// Opens path for reading without blocking on a FIFO or device, and checks that it is a regular
// file (EISDIR for a folder, SafeFile_NotRegular for anything else). On success *fd is the open
// descriptor, in blocking mode, and 0 is returned; on failure nothing stays open.
int SafeFile_OpenRead(const char* path, int* fd);
// The same as a stdio stream opened "rb"; null on failure, with the reason in *reason.
FILE* SafeFile_FOpenRead(const char* path, int* reason);

// ---------------------------------------------------------------------------------------------
// Replacing
// ---------------------------------------------------------------------------------------------

constexpr int SafeFile_FollowLinks = 1; // flag of SafeFile_Begin: write through symbolic links

// One file being replaced. Filled by SafeFile_Begin; the caller only reads target.
struct SafeFile_Replace {
    char target[SafeFile_PathMax]; // the file that will be replaced (links followed)
    char temp[SafeFile_PathMax];   // the temporary beside it
    int fd;                        // the temporary, open for writing; -1 once closed
    int failed;                    // the first failure of a write, 0 while all is well
};

// Makes the temporary for path, after the checks above; 0 or the reason (nothing is left on
// failure). Every successful Begin must end in SafeFile_Commit or SafeFile_Abandon.
int SafeFile_Begin(SafeFile_Replace& file, const char* path, int flags);
// Appends size bytes to the temporary; 0 or the reason. After a failure later writes do
// nothing and return the first reason.
int SafeFile_Write(SafeFile_Replace& file, const void* data, size_t size);
// Flushes and closes every temporary, then renames each over its target. When anything fails,
// the targets renamed so far get their old contents back (a target that did not exist is
// removed again), no temporary stays and the reason is returned; 0 when all are replaced.
int SafeFile_Commit(SafeFile_Replace* files, int count);
// Closes and removes the temporaries; no target changes. Records whose Begin failed or never
// ran (zero-filled) are passed over.
void SafeFile_Abandon(SafeFile_Replace* files, int count);

// Replaces path with size bytes of data in one go; 0 or the reason.
int SafeFile_ReplaceWith(const char* path, const void* data, size_t size, int flags);

#endif
