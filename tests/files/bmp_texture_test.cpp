// Textures taken from BMP pictures (desktop build): RGB565 pictures copied as they are, other
// formats converted, pictures that are too small refused.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "bmpbomb.h"
#include "ostra3d.h"
#include "scratch_folder.h"

namespace {

// The channels of one picture pixel, each already at RGB565 precision (the low bits that
// RGB565 drops are zero), so its RGB565 value is exact whatever SDL's rounding.
struct Rgb {
    int r5, g6, b5;
    uint16_t rgb565() const { return uint16_t(r5 << 11 | g6 << 5 | b5); }
};

enum class Format { Rgb565, Bgr565, Rgb555, Bgr24 };

// A BMP file written by hand: 14-byte file header, 40-byte info header, the three channel masks
// (red, green, blue) for 5-6-5 pictures, then rows bottom-up, each padded to four bytes.
// Bgr565 is 16 bits deep like RGB565 but keeps red in the low bits.
Bytes makeBmp(Format format, int w, int h, const std::function<Rgb(int, int)>& pixel) {
    int bits = format == Format::Bgr24 ? 24 : 16;
    int masks = format == Format::Rgb565 || format == Format::Bgr565 ? 12 : 0;
    int rowBytes = (w * bits / 8 + 3) / 4 * 4;
    int offset = 14 + 40 + masks;
    ByteWriter b;
    b.u8('B').u8('M').i32(offset + rowBytes * h).u16(0).u16(0).i32(offset);
    b.i32(40).i32(w).i32(h).u16(1).u16(uint16_t(bits)).i32(masks ? 3 : 0);
    b.i32(rowBytes * h).i32(2835).i32(2835).i32(0).i32(0);
    if (format == Format::Rgb565) b.i32(0xF800).i32(0x07E0).i32(0x001F);
    if (format == Format::Bgr565) b.i32(0x001F).i32(0x07E0).i32(0xF800);
    for (int y = h - 1; y >= 0; y--) {
        size_t start = b.bytes.size();
        for (int x = 0; x < w; x++) {
            Rgb c = pixel(x, y);
            if (format == Format::Rgb565) b.u16(c.rgb565());
            if (format == Format::Bgr565) b.u16(uint16_t(c.b5 << 11 | c.g6 << 5 | c.r5));
            if (format == Format::Rgb555) b.u16(uint16_t(c.r5 << 10 | (c.g6 >> 1) << 5 | c.b5));
            if (format == Format::Bgr24)
                b.u8(uint8_t(c.b5 << 3)).u8(uint8_t(c.g6 << 2)).u8(uint8_t(c.r5 << 3));
        }
        while (b.bytes.size() - start < size_t(rowBytes)) b.u8(0);
    }
    return b.bytes;
}

// Different in every channel across the top-left 32x32, and a colour of its own beyond it.
Rgb pattern(int x, int y) {
    if (x > 31 || y > 31) return {31, 62, 31};
    return {x, (y * 2 + (x & 1) * 32) & 62, (x + y) & 31};
}

// For 5-5-5 pictures: greens below 16 of 31 widen to exactly twice their value in six bits,
// however the conversion fills the new low bit.
Rgb pattern555(int x, int y) {
    if (x > 31 || y > 31) return {31, 30, 31};
    return {x, (y & 15) * 2, (x + y) & 31};
}

class BmpTextures : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.ok());
        resetStore();
    }
    void resetStore() {
        for (int i = 0; i < Z3D_TextureSlots * Z3D_TextureTexels; i++) Texture[i] = uint16_t(i * 3);
        store.assign(Texture, Texture + Z3D_TextureSlots * Z3D_TextureTexels);
    }
    bool storeUnchanged() const { return memcmp(Texture, store.data(), sizeof Texture) == 0; }
    ScratchFolder folder;
    std::vector<uint16_t> store;
};

TEST_F(BmpTextures, TopLeft32x32BecomesTheSlot) {
    struct Case {
        const char* name;
        Format format;
        int w, h, slot;
        Rgb (*pixel)(int, int);
    } cases[] = {
        {"16-bit RGB565, larger than the texture", Format::Rgb565, 40, 36, 9, pattern},
        {"24-bit, exactly 32x32", Format::Bgr24, 32, 32, 0, pattern},
        {"24-bit, rows needing padding", Format::Bgr24, 35, 33, 63, pattern},
        {"16-bit 5-5-5", Format::Rgb555, 33, 34, 17, pattern555},
        {"16-bit 5-6-5 with red and blue swapped", Format::Bgr565, 32, 40, 30, pattern},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetStore();
        std::string path = folder.path("picture.bmp");
        ASSERT_TRUE(writeFile(path, makeBmp(c.format, c.w, c.h, c.pixel)));
        ASSERT_EQ(Z3D_LoadTextureBMPChecked(path.c_str(), c.slot), Z3D_FileOK);
        for (int i = 0; i < Z3D_TextureSlots * Z3D_TextureTexels; i++) {
            int slot = i / 1024, v = i % 1024 / 32, u = i % 32;
            if (slot == c.slot) {
                ASSERT_EQ(Texture[i], c.pixel(u, v).rgb565()) << "u " << u << " v " << v;
            } else {
                ASSERT_EQ(Texture[i], store[i]) << "element " << i;
            }
        }
    }
}

// A 16-bit RGB565 picture is copied unchanged, bit 5 of green included (the 2D layer's own
// colours never set it).
TEST_F(BmpTextures, Rgb565PixelsAreCopiedBitForBit) {
    std::string path = folder.path("bits.bmp");
    auto bits = [](int x, int y) { return Rgb{(x + y) & 31, (x * 2 + 1) & 63, 31 - x}; };
    ASSERT_TRUE(writeFile(path, makeBmp(Format::Rgb565, 32, 32, bits)));
    Z3D_LoadTextureBMP(path.c_str(), 4);
    for (int v = 0; v < 32; v++)
        for (int u = 0; u < 32; u++)
            ASSERT_EQ(Texture[4096 + v * 32 + u], bits(u, v).rgb565()) << u << "," << v;
}

TEST_F(BmpTextures, UnusablePicturesLeaveTheStoreAlone) {
    struct Case {
        const char* name;
        bool create;
        Bytes bytes;
        int slot;
        Z3D_FileResult want;
    } cases[] = {
        {"missing", false, {}, 0, Z3D_FileCannotOpen},
        {"31x31", true, makeBmp(Format::Bgr24, 31, 31, pattern), 0, Z3D_FileBadPicture},
        {"32 wide, 31 high", true, makeBmp(Format::Rgb565, 32, 31, pattern), 1, Z3D_FileBadPicture},
        {"31 wide, 40 high", true, makeBmp(Format::Rgb565, 31, 40, pattern), 2, Z3D_FileBadPicture},
        {"not a picture", true, Bytes(3000, 'B'), 3, Z3D_FileBadPicture},
        // Refused from its header, before the decoder allocates for 900 million pixels.
        {"30000x30000 in 80 bytes", true, runLengthBomb(30000), 4, Z3D_FileBadPicture},
        {"slot 64", true, makeBmp(Format::Bgr24, 32, 32, pattern), 64, Z3D_FileBadSlot},
        {"slot -1", true, makeBmp(Format::Bgr24, 32, 32, pattern), -1, Z3D_FileBadSlot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder.path("bad.bmp");
        remove(path.c_str());
        if (c.create) {
            ASSERT_TRUE(writeFile(path, c.bytes));
        }
        EXPECT_EQ(Z3D_LoadTextureBMPChecked(path.c_str(), c.slot), c.want);
        Z3D_LoadTextureBMP(path.c_str(), c.slot);
        EXPECT_TRUE(storeUnchanged());
    }
    std::string path = folder.path("bad.bmp");
    ASSERT_TRUE(writeFile(path, runLengthBomb(30000)));
    EXPECT_STREQ(Z3D_FileReason(Z3D_LoadTextureBMPChecked(path.c_str(), 4)),
                 "not a picture of at least 32x32: larger than 4096x4096 pixels");

    // A FIFO is refused without waiting for a writer (the alarm only ends a load that hangs).
    std::string fifo = folder.path("fifo.bmp");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    alarm(20);
    Z3D_FileResult got = Z3D_LoadTextureBMPChecked(fifo.c_str(), 4);
    alarm(0);
    EXPECT_STREQ(Z3D_FileReason(got), "cannot open: not a regular file");
    EXPECT_TRUE(storeUnchanged());
}

} // namespace
