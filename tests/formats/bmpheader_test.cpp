// BMP sizes read from the headers, before any decoder allocates: every header form, the 4096
// limit, and what is no BMP at all.
#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "bmpbomb.h"
#include "bmpheader.h"
#include "safefiles.h"
#include "scratch_folder.h"

namespace {

// The file header and an info header of infoSize bytes (12: the old core form with 16-bit
// sizes), padded to 80 bytes; no pixels, as only the headers are read.
Bytes headers(uint32_t infoSize, int32_t width, int32_t height, uint16_t bits = 24,
              uint32_t compression = 0) {
    ByteWriter b;
    b.u8('B').u8('M').i32(80).i32(0).i32(int32_t(14 + infoSize)).i32(int32_t(infoSize));
    if (infoSize == 12)
        b.u16(uint16_t(width)).u16(uint16_t(height)).u16(1).u16(bits);
    else
        b.i32(width).i32(height).u16(1).u16(bits).i32(int32_t(compression));
    b.bytes.resize(80, 0);
    return b.bytes;
}

TEST(BmpHeader, SizesFromEveryHeaderFormAndTheLimit) {
    struct Case {
        const char* what;
        Bytes bytes;
        int reason;
        int width, height, bits;
    };
    Bytes noSignature = headers(40, 32, 32);
    noSignature[0] = 'P';
    Bytes cut = headers(40, 32, 32);
    cut.resize(25);
    const Case cases[] = {
        {"info header", headers(40, 320, 240), 0, 320, 240, 24},
        {"top-down rows", headers(40, 64, -48, 16, 3), 0, 64, 48, 16},
        {"version 5 header", headers(124, 96, 72, 32, 3), 0, 96, 72, 32},
        {"core header", headers(12, 40, 30, 8), 0, 40, 30, 8},
        {"4096x4096", headers(40, 4096, 4096), 0, 4096, 4096, 24},
        {"4097 wide", headers(40, 4097, 1), BmpHeader_TooLarge, 0, 0, 0},
        {"4097 high, top-down", headers(40, 1, -4097), BmpHeader_TooLarge, 0, 0, 0},
        {"30000x30000 run-length", runLengthBomb(30000), BmpHeader_TooLarge, 0, 0, 0},
        {"no width", headers(40, 0, 10), BmpHeader_NotBmp, 0, 0, 0},
        {"negative width", headers(40, -5, 10), BmpHeader_NotBmp, 0, 0, 0},
        {"no BM", noSignature, BmpHeader_NotBmp, 0, 0, 0},
        {"25 bytes", cut, BmpHeader_NotBmp, 0, 0, 0},
    };
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = folder.path("p.bmp");
        ASSERT_TRUE(writeFile(path, c.bytes));
        BmpHeader h = {};
        EXPECT_EQ(BmpHeader_ReadFile(path.c_str(), h), c.reason);
        if (c.reason == 0) {
            EXPECT_EQ(h.width, c.width);
            EXPECT_EQ(h.height, c.height);
            EXPECT_EQ(h.bitsPerPixel, c.bits);
        }
    }
    EXPECT_STREQ(BmpHeader_Reason(BmpHeader_TooLarge), "larger than 4096x4096 pixels");

    // The stream is left at its start, for the decoder that follows.
    std::string path = folder.path("p.bmp");
    ASSERT_TRUE(writeFile(path, headers(40, 8, 8)));
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    BmpHeader h;
    EXPECT_EQ(BmpHeader_Read(f, h), 0);
    EXPECT_EQ(ftell(f), 0);
    fclose(f);

    // Opened without waiting: a FIFO is refused at once (the alarm only ends a hang).
    std::string fifo = folder.path("fifo.bmp");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    alarm(20);
    EXPECT_EQ(BmpHeader_ReadFile(fifo.c_str(), h), SafeFile_NotRegular);
    alarm(0);
}

} // namespace
