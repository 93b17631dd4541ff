// The texture list as every program reads it: names found from the list's folder, the 64
// slots, the last word, what cannot be a list, and the black slot of a file that does not load.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "safefiles.h"
#include "scratch_folder.h"
#include "texlist.h"

namespace {

class TextureList : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(folder.ok()); }
    // Writes the list into the scratch folder and reads it back; the read's result.
    int read(const std::string& contents, TexList& list) {
        std::string p = folder.path("Polyvane.txt");
        EXPECT_TRUE(writeFile(p, Bytes(contents.begin(), contents.end())));
        return TexList_Read(p.c_str(), list);
    }
    ScratchFolder folder;
};

TEST_F(TextureList, NamesAreFoundFromTheListsFolder) {
    TexList list;
    ASSERT_EQ(read("textures/a.raw\n\t/abs/b.raw  c.raw\n\nendwall.raw d.raw", list), 0);
    ASSERT_EQ(list.count, 3);
    EXPECT_STREQ(list.names[0], "textures/a.raw");
    EXPECT_EQ(std::string(list.files[0]), folder.path("textures/a.raw"));
    EXPECT_STREQ(list.files[1], "/abs/b.raw") << "a name from the root stands as it is";
    EXPECT_EQ(std::string(list.files[2]), folder.path("c.raw"));
    EXPECT_STREQ(list.last, "endwall.raw") << "the end word as it stood";
    EXPECT_EQ(list.ignored, 0);
    TexList_Free(list);

    // A list in the current folder: the names stand as they are.
    std::string here = folder.path("");
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(here.c_str()), 0);
    ASSERT_EQ(TexList_Read("Polyvane.txt", list), 0);
    EXPECT_STREQ(list.files[0], "textures/a.raw");
    TexList_Free(list);
    ASSERT_EQ(chdir(old), 0);
}

TEST_F(TextureList, SixtyFourSlotsAndTheLastWord) {
    struct Case {
        std::string contents;
        int count, ignored;
        const char* last;
    };
    std::string seventy;
    for (int k = 0; k < 70; k++) seventy += "t" + std::to_string(k) + ".raw ";
    const Case cases[] = {
        {seventy + "e", 64, 6, "e"},
        {seventy, 64, 6, "t69.raw"}, // no end word: the file's end ends it
        {"", 0, 0, ""},
        {"  \n\t ", 0, 0, ""},
        {"en", 0, 0, "en"},
        {"a.raw " + std::string(TexList_NameMax, 'n') + " end", 2, 0, "end"}, // the longest name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents.substr(0, 40));
        TexList list;
        ASSERT_EQ(read(c.contents, list), 0);
        EXPECT_EQ(list.count, c.count);
        EXPECT_EQ(list.ignored, c.ignored);
        EXPECT_STREQ(list.last, c.last);
        if (c.count == 64) {
            EXPECT_STREQ(list.names[63], "t63.raw");
        }
        TexList_Free(list);
        EXPECT_EQ(list.count, 0);
    }
}

// How many bytes this process has read from files so far, as the kernel counts them.
long long bytesRead() {
    FILE* io = std::fopen("/proc/self/io", "r");
    if (!io) return -1;
    char line[128];
    long long n = -1;
    while (std::fgets(line, sizeof line, io))
        if (std::sscanf(line, "rchar: %lld", &n) == 1) break;
    std::fclose(io);
    return n;
}

// A word longer than any path refuses the list, and nothing after its first 4096 bytes is read,
// however long it runs: here 64 MiB of one word, as a file of zero bytes (no white space).
TEST_F(TextureList, AWordLongerThanAnyPathRefusesTheListUnread) {
    const std::string overlong(TexList_NameMax + 1, 'n');
    for (const std::string& contents : {overlong, "a.raw b.raw " + overlong + " end"}) {
        TexList list;
        EXPECT_EQ(read(contents, list), TexList_NameTooLong);
        EXPECT_EQ(list.count, 0);
        EXPECT_EQ(list.last, nullptr);
    }
    EXPECT_NE(std::string(TexList_Reason(TexList_NameTooLong)).find("longer than any path"),
              std::string::npos);

    const std::string huge = folder.path("huge.txt");
    const long long Size = 64ll << 20;
    FILE* f = std::fopen(huge.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(ftruncate(fileno(f), Size), 0);
    std::fclose(f);
    const long long before = bytesRead();
    ASSERT_GE(before, 0) << "no /proc/self/io";
    TexList list;
    EXPECT_EQ(TexList_Read(huge.c_str(), list), TexList_NameTooLong);
    const long long read = bytesRead() - before;
    EXPECT_LT(read, 1 << 20) << "read " << read << " bytes of a " << Size << "-byte word";
}

// A folder is told like a missing list; a FIFO is refused without waiting for a writer.
TEST_F(TextureList, WhatIsNoListIsRefusedAtOnce) {
    ASSERT_EQ(mkdir(folder.path("folder").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(folder.path("fifo").c_str(), 0644), 0);
    struct Case {
        const char* name;
        int reason;
    } cases[] = {{"missing", ENOENT}, {"folder", EISDIR}, {"fifo", SafeFile_NotRegular}};
    alarm(20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TexList list;
        EXPECT_EQ(TexList_Read(folder.path(c.name).c_str(), list), c.reason);
        EXPECT_EQ(list.count, 0);
        EXPECT_EQ(list.last, nullptr);
    }
    alarm(0);
}

// Slot n takes the n-th name whether or not it loads; a slot whose file fails is black.
std::vector<int> failures;
int loadAllBut1(const char*, int slot) {
    return slot == 1 ? 7 : 0;
}
void noteFailure(const TexList&, int slot, int code) {
    failures.push_back(slot * 100 + code);
}

TEST_F(TextureList, ASlotThatDoesNotLoadIsBlackAndTheOthersKeepTheirNumbers) {
    TexList list;
    ASSERT_EQ(read("a.raw gone.raw c.raw end", list), 0);
    std::vector<uint16_t> store(TexList_Slots * TexList_Texels, 0xBEEF);
    failures.clear();
    EXPECT_EQ(TexList_LoadInto(list, store.data(), loadAllBut1, noteFailure), 2);
    EXPECT_EQ(failures, std::vector<int>{107});
    for (int i = 0; i < TexList_Texels; i++) {
        ASSERT_EQ(store[TexList_Texels + i], 0) << "slot 1 is black";
        ASSERT_EQ(store[i], 0xBEEF) << "slot 0 is what the loader made it";
        ASSERT_EQ(store[3 * TexList_Texels + i], 0xBEEF) << "slot 3 is not named";
    }
    TexList_Free(list);
}

} // namespace
