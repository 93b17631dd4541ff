// Raw texture files and the texture store.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ostra3d.h"
#include "scratch_folder.h"

namespace {

// Loads and saves raw texture files and checks both the result codes and which elements of the
// shared Texture array changed. SetUp refills the whole array with a known pattern and copies it
// to store, so no test depends on what an earlier one left there. A test then loads into one slot
// and compares elements outside it, or the whole array after a refused load, with that copy. The
// files lie in the fixture's own folder, which goes away with it.
class TextureFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.ok());
        for (int i = 0; i < Z3D_TextureSlots * Z3D_TextureTexels; i++)
            Texture[i] = uint16_t(0x5A00 | (i & 0xFF));
        store.assign(Texture, Texture + Z3D_TextureSlots * Z3D_TextureTexels);
    }
    bool storeUnchanged() const { return memcmp(Texture, store.data(), sizeof Texture) == 0; }
    ScratchFolder folder;
    std::vector<uint16_t> store;
};

// Line feed, carriage return and end-of-file bytes (10, 13, 26) are the ones a text-mode file
// would change.
TEST_F(TextureFiles, TextBytesSurviveARoundTrip) {
    // In little-endian order 0x0A0D is written as 13, 10 and 0x0D0A as 10, 13, so both orders of
    // the pair occur.
    const uint16_t awkward[] = {0x0A0D, 0x0D0A, 0x1A1A, 0x000A, 0x0D00, 0x1A0A, 0x0A1A, 0xFFFF};
    uint16_t* slot = &Texture[3 * 1024];
    ByteWriter want;
    for (int i = 0; i < 1024; i++) {
        slot[i] = awkward[i % 8];
        want.u16(awkward[i % 8]);
    }
    std::string path = folder.path("awkward.raw");
    ASSERT_EQ(Z3D_SaveTextureChecked(path.c_str(), 3), Z3D_FileOK);
    Bytes saved = readFile(path);
    EXPECT_EQ(saved.size(), 2048u);
    // Checked before loading back: a save and a load that both swapped the bytes would still pass
    // the round trip.
    EXPECT_EQ(saved, want.bytes);

    // Without this a load that did nothing would pass; no awkward value is zero.
    memset(slot, 0, 2048);
    ASSERT_EQ(Z3D_LoadTextureChecked(path.c_str(), 3), Z3D_FileOK);
    for (int i = 0; i < 1024; i++) ASSERT_EQ(slot[i], awkward[i % 8]) << "texel " << i;
}

TEST_F(TextureFiles, LoadIntoSlot5ChangesOnlyItsTexels) {
    // Texel (u, v) of the file is row v, column u: value v * 256 + u, little-endian.
    ByteWriter file;
    for (int v = 0; v < 32; v++)
        for (int u = 0; u < 32; u++) file.u16(uint16_t(v * 256 + u));
    std::string path = folder.path("rows.raw");
    ASSERT_TRUE(writeFile(path, file.bytes));

    Z3D_LoadTexture(path.c_str(), 5);
    for (int i = 0; i < Z3D_TextureSlots * Z3D_TextureTexels; i++) {
        // Slot 5 starts at 5 * 1024 = 5120. Element 5153 is 33 texels in, so row 1, column 1,
        // value 257.
        if (i >= 5120 && i <= 6143) {
            int v = (i - 5120) / 32, u = (i - 5120) % 32;
            ASSERT_EQ(Texture[i], v * 256 + u) << "element " << i;
        } else {
            ASSERT_EQ(Texture[i], store[i]) << "element " << i;
        }
    }
}

TEST_F(TextureFiles, BadFilesAndSlotsLeaveTheStoreAlone) {
    struct Case {
        const char* name;
        bool create;
        size_t size;
        int slot;
        Z3D_FileResult want;
    } cases[] = {
        {"missing", false, 0, 0, Z3D_FileCannotOpen},
        {"empty", true, 0, 0, Z3D_FileTooShort},
        {"2047 bytes", true, 2047, 1, Z3D_FileTooShort},
        {"slot -1", true, 2048, -1, Z3D_FileBadSlot},
        {"slot 64", true, 2048, 64, Z3D_FileBadSlot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder.path("bad.raw");
        // The cases share one path, and "missing" needs it absent.
        remove(path.c_str());
        if (c.create) {
            ASSERT_TRUE(writeFile(path, Bytes(c.size, 0x11)));
        }
        EXPECT_EQ(Z3D_LoadTextureChecked(path.c_str(), c.slot), c.want);
        Z3D_LoadTexture(path.c_str(), c.slot);
        EXPECT_TRUE(storeUnchanged());
    }
    // On Linux a folder opens for reading and fails only at the read, hence this result and not
    // Z3D_FileCannotOpen.
    EXPECT_EQ(Z3D_LoadTextureChecked(folder.root().c_str(), 2), Z3D_FileReadFailed);
    EXPECT_TRUE(storeUnchanged());
}

// A texture file is 1,024 texels; a longer one (padded by another program) loads its first
// 1,024 and counts the rest for the caller to mention.
TEST_F(TextureFiles, LongerFileLoadsItsFirst1024Texels) {
    ByteWriter file;
    for (int i = 0; i < 1024 + 7; i++) file.u16(uint16_t(0x1000 + i));
    // Seven spare texels and this odd byte make the 15 extra bytes expected below.
    file.u8(0xEE);
    std::string path = folder.path("padded.raw");
    ASSERT_TRUE(writeFile(path, file.bytes));
    ASSERT_EQ(Z3D_LoadTextureChecked(path.c_str(), 9), Z3D_FileOK);
    EXPECT_EQ(Z3D_FileExtraBytes(), 15u);
    for (int i = 0; i < 1024; i++) ASSERT_EQ(Texture[9 * 1024 + i], 0x1000 + i) << "texel " << i;
    // Spare texels written on past slot 9 would land here, from element 10240.
    for (int i = 10 * 1024; i < 11 * 1024; i++) ASSERT_EQ(Texture[i], store[i]) << "next slot";
}

TEST_F(TextureFiles, SaveOfABadSlotWritesNothing) {
    std::string path = folder.path("kept.raw");
    ASSERT_TRUE(writeFile(path, Bytes{9, 8, 7}));
    // Slot 1 << 20 would start at byte 2^31, just past a signed 32-bit offset.
    for (int slot : {-1, 64, 1 << 20}) {
        EXPECT_EQ(Z3D_SaveTextureChecked(path.c_str(), slot), Z3D_FileBadSlot);
        Z3D_SaveTexture(path.c_str(), slot);
    }
    // Opening the file for writing before checking the slot would have emptied it.
    EXPECT_EQ(readFile(path), (Bytes{9, 8, 7}));
    EXPECT_EQ(folderEntries(folder.root()), std::set<std::string>{"kept.raw"});
}

} // namespace
