// Inputs opened without blocking, and files replaced so that nothing is lost: permissions,
// symbolic links, owner and mode, temporaries left by killed saves, several files at once.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "safefiles.h"
#include "scratch_folder.h"

namespace {

class SafeFile : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(folder.ok()); }
    std::string path(const std::string& name) const { return folder.path(name); }
    Bytes text(const char* s) const { return Bytes(s, s + strlen(s)); }
    int replace(const std::string& name, const char* contents, int flags = SafeFile_FollowLinks) {
        return SafeFile_ReplaceWith(path(name).c_str(), contents, strlen(contents), flags);
    }
    ScratchFolder folder;
};

// The alarm only ends an open that hangs, so that the failure shows instead of a stuck run.
TEST_F(SafeFile, OpenReadTakesRegularFilesOnlyAndNeverWaits) {
    ASSERT_TRUE(writeFile(path("plain"), text("abc")));
    ASSERT_EQ(mkdir(path("folder").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0644), 0);
    ASSERT_EQ(symlink("plain", path("link").c_str()), 0);
    struct Case {
        std::string path;
        int reason;
    } cases[] = {
        {path("plain"), 0},
        {path("link"), 0}, // a link to a regular file reads that file
        {path("missing"), ENOENT},
        {path("folder"), EISDIR},
        {path("fifo"), SafeFile_NotRegular},
        {"/dev/null", SafeFile_NotRegular},
    };
    alarm(20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        int fd = -1;
        EXPECT_EQ(SafeFile_OpenRead(c.path.c_str(), &fd), c.reason);
        if (c.reason == 0) {
            char got[4] = {};
            EXPECT_EQ(read(fd, got, 3), 3) << "the descriptor reads in blocking mode";
            EXPECT_STREQ(got, "abc");
            EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
            close(fd);
        }
        int reason = 0;
        FILE* f = SafeFile_FOpenRead(c.path.c_str(), &reason);
        EXPECT_EQ(f != nullptr, c.reason == 0);
        if (f) fclose(f);
        EXPECT_EQ(reason, c.reason);
    }
    alarm(0);
    EXPECT_STREQ(SafeFile_Reason(SafeFile_NotRegular), "not a regular file");
    EXPECT_STREQ(SafeFile_Reason(EISDIR), "Is a directory");
}

// What a replace refuses, whoever runs it (root included: a file without any write bit counts
// as write-protected, as an editor treats it without its force flag). The old file stays and
// no temporary is left.
TEST_F(SafeFile, RefusesWhatItMustNotReplace) {
    ASSERT_TRUE(writeFile(path("locked"), text("old")));
    ASSERT_EQ(chmod(path("locked").c_str(), 0444), 0);
    ASSERT_EQ(mkdir(path("folder").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0644), 0);
    struct Case {
        const char* name;
        int reason;
    } cases[] = {
        {"locked", EACCES},
        {"folder", EISDIR},
        {"fifo", SafeFile_NotRegular},
        {"missing/file", ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(replace(c.name, "new"), c.reason);
    }
    EXPECT_EQ(readFile(path("locked")), text("old"));
    EXPECT_EQ(folderEntries(folder.root()), (std::set<std::string>{"locked", "folder", "fifo"}));
    EXPECT_STREQ(SafeFile_Reason(EACCES), "Permission denied");
}

// A write that fails part way (a full disk, a quota: here the file size limit) names the
// system's reason and keeps the old file; later writes return the first reason.
TEST_F(SafeFile, AFailedWriteKeepsTheOldFile) {
    ASSERT_TRUE(writeFile(path("model"), text("old")));
    Bytes big(5000, 7);
    SafeFile_Replace file;
    ASSERT_EQ(SafeFile_Begin(file, path("model").c_str(), SafeFile_FollowLinks), 0);
    rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    void (*handler)(int) = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old;
    limit.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    int first = SafeFile_Write(file, big.data(), big.size());
    int second = SafeFile_Write(file, "x", 1);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, handler);
    EXPECT_EQ(first, EFBIG);
    EXPECT_EQ(second, EFBIG);
    EXPECT_EQ(SafeFile_Commit(&file, 1), EFBIG);
    EXPECT_EQ(readFile(path("model")), text("old"));
    EXPECT_EQ(folderEntries(folder.root()), std::set<std::string>{"model"});
}

// Followed links end at the file they name, which is replaced beside itself; the links stay.
// Without following, the link itself is replaced and what it named is untouched.
TEST_F(SafeFile, WritesThroughLinksOnlyWhenAskedTo) {
    ASSERT_EQ(mkdir(path("models").c_str(), 0755), 0);
    ASSERT_TRUE(writeFile(path("models/ship.vxm"), text("old ship")));
    ASSERT_EQ(symlink("models/ship.vxm", path("hop").c_str()), 0);
    ASSERT_EQ(symlink("hop", path("Model3D.vxm").c_str()), 0);     // two links, both relative
    ASSERT_EQ(symlink("new.vxm", path("models/next").c_str()), 0); // names a file to come

    EXPECT_EQ(replace("Model3D.vxm", "new ship"), 0);
    EXPECT_EQ(readFile(path("models/ship.vxm")), text("new ship"));
    struct stat info;
    ASSERT_EQ(lstat(path("Model3D.vxm").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(lstat(path("hop").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));

    EXPECT_EQ(replace("models/next", "made"), 0);
    EXPECT_EQ(readFile(path("models/new.vxm")), text("made"));
    EXPECT_EQ(folderEntries(path("models")),
              (std::set<std::string>{"ship.vxm", "next", "new.vxm"}));

    ASSERT_TRUE(writeFile(path("victim.txt"), text("precious")));
    ASSERT_EQ(symlink("victim.txt", path("output.txt").c_str()), 0);
    EXPECT_EQ(replace("output.txt", "end", 0), 0);
    EXPECT_EQ(readFile(path("victim.txt")), text("precious"));
    ASSERT_EQ(lstat(path("output.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(readFile(path("output.txt")), text("end"));

    ASSERT_EQ(symlink("loop-b", path("loop-a").c_str()), 0);
    ASSERT_EQ(symlink("loop-a", path("loop-b").c_str()), 0);
    EXPECT_EQ(replace("loop-a", "x"), SafeFile_TooManyLinks);
}

// The new file keeps the old one's permission bits, and its owner and group where the caller
// may set them (root may: then set-user and set-group bits stay too). A new file gets 0666 less
// the umask.
TEST_F(SafeFile, KeepsModeAndOwner) {
    ASSERT_TRUE(writeFile(path("tool"), text("old")));
    ASSERT_EQ(chmod(path("tool").c_str(), 0640), 0);
    EXPECT_EQ(replace("tool", "new"), 0);
    struct stat info;
    ASSERT_EQ(stat(path("tool").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    mode_t mask = umask(022);
    EXPECT_EQ(replace("fresh", "new"), 0);
    umask(mask);
    ASSERT_EQ(stat(path("fresh").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);

    if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another owner";
    ASSERT_EQ(chown(path("tool").c_str(), 1234, 5678), 0);
    ASSERT_EQ(chmod(path("tool").c_str(), 06750), 0);
    EXPECT_EQ(replace("tool", "newer"), 0);
    ASSERT_EQ(stat(path("tool").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 1234u);
    EXPECT_EQ(info.st_gid, 5678u);
    EXPECT_EQ(info.st_mode & 07777, 06750u);
    EXPECT_EQ(readFile(path("tool")), text("newer"));
}

// A save killed part way leaves its temporary. The next replace in that folder removes those of
// ours that are abandoned: our name pattern, a regular file of our own, over a minute old and
// locked by no running save. Everything else stays.
TEST_F(SafeFile, ClearsTemporariesThatKilledSavesLeft) {
    const time_t hourAgo = time(nullptr) - 3600;
    auto make = [&](const std::string& name, time_t when) {
        ASSERT_TRUE(writeFile(path(name), text("left")));
        struct timespec times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path(name).c_str(), times, 0), 0);
    };
    make(".ostra-save-Ab12yZ", hourAgo);       // abandoned: removed
    make(".ostra-tool-q9W3eR", hourAgo);       // the tool's earlier name: removed
    make(".ostra-save-Fresh1", time(nullptr)); // young: a save may have just made it
    make(".ostra-save-Locked", hourAgo);       // held by a running save
    make(".ostra-save-toolong7", hourAgo);     // not our pattern
    make("ostra-save-Ab12yZ", hourAgo);        // not hidden: not ours
    ASSERT_EQ(symlink("elsewhere", path(".ostra-save-Linked").c_str()), 0);
    int held = open(path(".ostra-save-Locked").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    EXPECT_EQ(replace("Model3D.vxm", "model"), 0);
    close(held);
    EXPECT_EQ(
        folderEntries(folder.root()),
        (std::set<std::string>{"Model3D.vxm", ".ostra-save-Fresh1", ".ostra-save-Locked",
                               ".ostra-save-toolong7", "ostra-save-Ab12yZ", ".ostra-save-Linked"}));

    if (geteuid() != 0) return;
    make(".ostra-save-Others", hourAgo);
    ASSERT_EQ(chown(path(".ostra-save-Others").c_str(), 1234, 1234), 0);
    EXPECT_EQ(replace("Model3D.vxm", "model"), 0);
    EXPECT_TRUE(exists(path(".ostra-save-Others"))) << "another user's file is not ours to take";
}

// Several files replaced together: all of them, or none (a later rename that fails puts back
// the ones renamed before it, and removes a file that did not exist before).
TEST_F(SafeFile, ReplacesSeveralFilesAllOrNothing) {
    ASSERT_TRUE(writeFile(path("house.obj"), text("old obj")));
    auto begin = [&](SafeFile_Replace* files) {
        ASSERT_EQ(SafeFile_Begin(files[0], path("house.obj").c_str(), SafeFile_FollowLinks), 0);
        ASSERT_EQ(SafeFile_Begin(files[1], path("house.mtl").c_str(), SafeFile_FollowLinks), 0);
        ASSERT_EQ(SafeFile_Begin(files[2], path("house.nrm").c_str(), SafeFile_FollowLinks), 0);
        ASSERT_EQ(SafeFile_Write(files[0], "new obj", 7), 0);
        ASSERT_EQ(SafeFile_Write(files[1], "new mtl", 7), 0);
        ASSERT_EQ(SafeFile_Write(files[2], "new nrm", 7), 0);
    };

    {
        SCOPED_TRACE("the last rename fails: its target became a folder that holds a file");
        SafeFile_Replace files[3];
        begin(files);
        ASSERT_EQ(mkdir(path("house.nrm").c_str(), 0755), 0);
        ASSERT_TRUE(writeFile(path("house.nrm/inside"), text("x")));
        int reason = SafeFile_Commit(files, 3);
        EXPECT_TRUE(reason == EISDIR || reason == ENOTEMPTY || reason == EEXIST) << reason;
        EXPECT_EQ(readFile(path("house.obj")), text("old obj"));
        EXPECT_FALSE(exists(path("house.mtl"))) << "a file that did not exist is removed again";
        EXPECT_EQ(folderEntries(folder.root()), (std::set<std::string>{"house.obj", "house.nrm"}));
        ASSERT_EQ(remove(path("house.nrm/inside").c_str()), 0);
        ASSERT_EQ(rmdir(path("house.nrm").c_str()), 0);
    }
    {
        SCOPED_TRACE("the second begin fails: zero-filled records are abandoned safely");
        SafeFile_Replace files[3] = {};
        const bool inputOpen = fcntl(0, F_GETFD) != -1;
        ASSERT_EQ(SafeFile_Begin(files[0], path("house.obj").c_str(), SafeFile_FollowLinks), 0);
        EXPECT_EQ(SafeFile_Begin(files[1], path("missing/house.mtl").c_str(), 0), ENOENT);
        EXPECT_EQ(SafeFile_Commit(files, 3), EBADF) << "a commit of records never begun";
        SafeFile_Abandon(files, 3);
        EXPECT_EQ(fcntl(0, F_GETFD) != -1, inputOpen) << "descriptor 0 of a zero record is left";
        EXPECT_EQ(readFile(path("house.obj")), text("old obj"));
        EXPECT_EQ(folderEntries(folder.root()), std::set<std::string>{"house.obj"});
    }
    {
        SCOPED_TRACE("abandoned: nothing changes");
        SafeFile_Replace files[3];
        begin(files);
        SafeFile_Abandon(files, 3);
        EXPECT_EQ(readFile(path("house.obj")), text("old obj"));
        EXPECT_EQ(folderEntries(folder.root()), std::set<std::string>{"house.obj"});
    }
    {
        SCOPED_TRACE("all complete: all are replaced");
        SafeFile_Replace files[3];
        begin(files);
        EXPECT_EQ(SafeFile_Commit(files, 3), 0);
        EXPECT_EQ(readFile(path("house.obj")), text("new obj"));
        EXPECT_EQ(readFile(path("house.mtl")), text("new mtl"));
        EXPECT_EQ(readFile(path("house.nrm")), text("new nrm"));
        EXPECT_EQ(folderEntries(folder.root()),
                  (std::set<std::string>{"house.obj", "house.mtl", "house.nrm"}));
    }
}

} // namespace
