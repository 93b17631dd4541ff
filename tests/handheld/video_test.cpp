// The handheld framebuffer backend on the device stand-in: devices, pacing, the vertical-sync
// wait, the frame copy, whole-buffer fills, the picture blit, the BMP reader and leaving.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "bmpfile.h"
#include "ostra2d.h"
#include "standin.h"

namespace {

constexpr int Pixels = 320 * 240;

// Taken while the program starts, before any test runs.
const uint32_t vTPSAtStart = vTPS;
const uint32_t vTickMSAtStart = vTickMS;
const uint32_t FrameTimeAtStart = FrameTime;
const uint32_t FrameLastTimeAtStart = FrameLastTime;
const int fbdevAtStart = fbdev;
const int devMemAtStart = devMem;
const bool backIsBBAtStart = back == bb;

class Handheld : public testing::Test {
  protected:
    void SetUp() override {
        standin_reset();
        Video_Setup();
        Video_SyncRate(0);
        FrameLastTime = 0;
    }
};

uint16_t pattern(int i) {
    return uint16_t((i * 2654435761u) >> 13);
}

} // namespace

TEST(HandheldStart, GlobalsHoldTheirFirstValues) {
    EXPECT_EQ(vTPSAtStart, 1000000u);
    EXPECT_EQ(vTickMSAtStart, 1000u);
    EXPECT_EQ(FrameTimeAtStart, 0u);
    EXPECT_EQ(FrameLastTimeAtStart, 0u);
    EXPECT_EQ(fbdevAtStart, -1);
    EXPECT_EQ(devMemAtStart, -1);
    EXPECT_TRUE(backIsBBAtStart);
}

TEST_F(Handheld, SetupMapsTheRegisterBlockAndTheFramebufferAsTheDeviceWants) {
    EXPECT_EQ(standin_openFlags("/dev/mem"), O_RDWR);
    StandinMapping m;
    ASSERT_TRUE(standin_lastMapping("/dev/mem", &m));
    EXPECT_EQ(m.length, 0x10000u);
    EXPECT_EQ(m.offset, 0xC0000000u);
    EXPECT_EQ(m.prot, PROT_READ | PROT_WRITE);
    EXPECT_TRUE(m.flags & MAP_SHARED);
    EXPECT_EQ(static_cast<const volatile void*>(gp2x_memregs),
              static_cast<const volatile void*>(standin_registers()));
    EXPECT_EQ(static_cast<const volatile void*>(gp2x_memregl),
              static_cast<const volatile void*>(standin_registers()));

    EXPECT_EQ(standin_openFlags("/dev/fb0"), O_RDWR);
    ASSERT_TRUE(standin_lastMapping("/dev/fb0", &m));
    EXPECT_EQ(m.length, 153600u);
    EXPECT_EQ(m.offset, 0u);
    EXPECT_TRUE(m.prot & PROT_WRITE);
    EXPECT_TRUE(m.flags & MAP_SHARED);
    EXPECT_EQ(static_cast<void*>(fb), static_cast<void*>(standin_framebuffer()));

    EXPECT_GE(devMem, 0);
    EXPECT_GE(fbdev, 0);
    for (int y = 0; y < 240; y++) ASSERT_EQ(VScreen[y], y * 320) << "row " << y;
    EXPECT_EQ(ALPHA[50][31], 15);
    EXPECT_EQ(ALPHA[4][50], 1);

    // A second set-up maps afresh and keeps no old descriptor open.
    Video_Setup();
    EXPECT_EQ(standin_openDescriptors(), 2);
}

TEST_F(Handheld, MemorySetupMapsOnlyTheRegisterBlock) {
    standin_reset();
    Memory_Setup();
    StandinMapping m;
    ASSERT_TRUE(standin_lastMapping("/dev/mem", &m));
    EXPECT_EQ(m.offset, 0xC0000000u);
    EXPECT_EQ(standin_openFlags("/dev/fb0"), -1);
    EXPECT_EQ(standin_openDescriptors(), 1);
}

TEST_F(Handheld, ADeviceThatFailsIsNamedOnceAndLeftOut) {
    struct Case {
        const char* path;
        StandinFault fault;
        const char* verb;
    };
    for (Case c :
         {Case{"/dev/mem", StandinCannotOpen, "open"}, Case{"/dev/mem", StandinCannotMap, "map"},
          Case{"/dev/fb0", StandinCannotOpen, "open"}, Case{"/dev/fb0", StandinCannotMap, "map"}}) {
        SCOPED_TRACE(std::string(c.path) + " cannot " + c.verb);
        standin_reset();
        standin_breakDevice(c.path, c.fault);
        testing::internal::CaptureStderr();
        Video_Setup();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(c.path), std::string::npos) << err;
        EXPECT_NE(err.find(c.verb), std::string::npos) << err;
        // Only the working device keeps a descriptor.
        EXPECT_EQ(standin_openDescriptors(), 1);

        const bool memGone = std::string(c.path) == "/dev/mem";
        EXPECT_EQ(gp2x_memregs == nullptr, memGone);
        EXPECT_EQ(fb == nullptr, !memGone);
        // The tables are built either way.
        EXPECT_EQ(VScreen[239], 239 * 320);
        EXPECT_EQ(ALPHA[100][31], 31);

        // Nothing hangs and nothing is shown where the device is missing.
        if (memGone) Video_WaitVSync();
        for (int i = 0; i < Pixels; i++) bb[i] = 0xBEEF;
        Video_Sync();
        const uint16_t* shown = reinterpret_cast<const uint16_t*>(standin_framebuffer());
        EXPECT_EQ(shown[0], memGone ? 0xBEEF : 0);
        EXPECT_EQ(shown[Pixels - 1], memGone ? 0xBEEF : 0);
    }
}

TEST_F(Handheld, SyncRateSetsTheTicksPerFrame) {
    struct Case {
        int fps;
        uint32_t frameTime;
        uint16_t stored;
    };
    for (Case c : {Case{60, 16666, 60}, Case{50, 20000, 50}, Case{1, 1000000, 1},
                   Case{30, 33333, 30}, Case{0, 0, 0}, Case{-5, 0, 0}}) {
        FrameTime = 12345;
        Video_SyncRate(c.fps);
        EXPECT_EQ(FrameTime, c.frameTime) << c.fps << " frames per second";
        EXPECT_EQ(FramesPerSecond, c.stored) << c.fps << " frames per second";
    }
}

// The clock reads 1000, 2000, 3000, ...: each round of the wait reads it twice, the first
// reading giving the elapsed time, and the frame's time is the reading after the wait.
TEST_F(Handheld, SyncWaitsOutTheFrameTimeOnAControlledClock) {
    Video_SyncRate(60);
    standin_setClock(1000, 1000);
    Video_Sync();
    // Rounds read 1000/2000, 3000/4000, ... until a first reading of 17000 >= 16666.
    EXPECT_EQ(standin_clockReads(), 18);
    EXPECT_EQ(FrameLastTime, 18000u);

    // The next frame waits from 18000 to a first reading of 35000 >= 18000 + 16666.
    Video_Sync();
    EXPECT_EQ(standin_clockReads(), 36);
    EXPECT_EQ(FrameLastTime, 36000u);

    // Without pacing the frame goes at once: one reading to test, one to note the time.
    Video_SyncRate(0);
    Video_Sync();
    EXPECT_EQ(standin_clockReads(), 38);
    EXPECT_EQ(FrameLastTime, 38000u);
}

TEST_F(Handheld, SyncStopsWaitingWhenTheClockReadsBelowTheLastFrame) {
    struct Case {
        const char* what;
        uint32_t last;
        std::vector<uint32_t> readings;
        int reads;
        uint32_t noted;
    };
    const Case cases[] = {
        // 60000 - 50000 is short of 16666, and 100 is below 50000: the wait ends there.
        {"clock went back", 50000, {60000, 100, 200}, 3, 200},
        // Across the 32-bit wrap the elapsed time is right (0x1100), but the second reading is
        // below the last frame's time, so the wait ends as well.
        {"clock wrapped", 0xFFFFF000u, {0x100, 0x200, 0x300}, 3, 0x300},
        // Without a wrap the wait goes on: 0xFFFFF100 and 0xFFFFF200 are not below the last.
        {"close to the wrap", 0xFFFFF000u, {0xFFFFF100u, 0xFFFFF200u, 0x50, 0x60, 0x70}, 5, 0x70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Video_SyncRate(60);
        FrameLastTime = c.last;
        standin_setClockScript(c.readings.data(), int(c.readings.size()), 1);
        Video_Sync();
        EXPECT_EQ(standin_clockReads(), c.reads);
        EXPECT_EQ(FrameLastTime, c.noted);
    }
}

namespace {
// What the framebuffer held whenever the clock was read during one Video_Sync.
std::vector<uint16_t> shownAtClockRead;
void noteShownPixel(uint32_t) {
    shownAtClockRead.push_back(
        reinterpret_cast<const uint16_t*>(standin_framebuffer())[Pixels - 1]);
}
} // namespace

TEST_F(Handheld, SyncCopiesTheWholeBackBufferAfterNotingTheTime) {
    for (int i = 0; i < Pixels; i++) bb[i] = pattern(i) | 1; // never 0
    Video_SyncRate(60);
    standin_setClock(0, 5000);
    shownAtClockRead.clear();
    standin_onClockRead(noteShownPixel);
    Video_Sync();
    standin_onClockRead(nullptr);

    EXPECT_EQ(std::memcmp(standin_framebuffer(), bb, 153600), 0);
    // Readings 0/5000 and 10000/15000 wait, 20000 ends the wait (20000 - 0 >= 16666) and 25000
    // notes the frame's time: every one of them came before the copy.
    ASSERT_EQ(shownAtClockRead.size(), 6u);
    for (uint16_t p : shownAtClockRead) EXPECT_EQ(p, 0);
    EXPECT_EQ(FrameLastTime, 25000u);
}

TEST_F(Handheld, WaitVSyncReturnsWhenTheBitRisesAgain) {
    struct Case {
        std::vector<uint16_t> register1182;
        int reads;
    };
    const Case cases[] = {
        {{0x10, 0x10, 0x00, 0x00, 0x10}, 5}, // in sync: wait for its end, then the next start
        {{0x00, 0x00, 0x00, 0x10}, 4},       // between syncs: wait for the next start
        {{0x10, 0x00, 0x10}, 3},
        {{0xFFEF, 0xFFEF, 0x0010}, 3}, // only bit 4 counts
        {{0x8010, 0x7FEF, 0x0010}, 3},
    };
    for (const Case& c : cases) {
        standin_scriptRegister(0x1182, c.register1182.data(), int(c.register1182.size()));
        Video_WaitVSync();
        EXPECT_EQ(standin_registerReads(), c.reads)
            << "first value 0x" << std::hex << c.register1182[0];
    }
}

TEST_F(Handheld, Cls2AlternatesTheTwoColoursAlongEveryRow) {
    Video_Cls2(0xF800, 0x001F);
    int wrong = 0;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) wrong += bb[y * 320 + x] != (x % 2 == 0 ? 0xF800 : 0x001F);
    EXPECT_EQ(wrong, 0);
}

TEST_F(Handheld, CopyFullImageCopiesEveryPixel) {
    // The second picture starts half a word in, as a picture inside a larger array may.
    std::vector<uint16_t> store(Pixels + 2);
    for (int offset : {0, 1}) {
        for (int i = 0; i < Pixels; i++) store[size_t(i + offset)] = pattern(i + 7 * offset);
        for (int i = 0; i < Pixels; i++) bb[i] = 0;
        Video_CopyFullImage(store.data() + offset);
        EXPECT_EQ(std::memcmp(bb, store.data() + offset, 153600), 0) << "offset " << offset;
    }
}

// Every pixel of the screen after a blit: inside the picture's on-screen rectangle the
// picture's pixel, elsewhere the old value.
TEST_F(Handheld, DrawBitmapClipsToTheScreen) {
    struct Case {
        int x, y, width, height;
        int result;
        int left, top, right, bottom; // screen rectangle written, inclusive; left > right: none
    };
    const Case cases[] = {
        {-3, -2, 10, 10, 0, 0, 0, 6, 7},           // source columns 3..9, rows 2..9
        {315, 235, 10, 10, 0, 315, 235, 319, 239}, // source columns 0..4, rows 0..4
        {-10, 0, 10, 10, 0, 1, 0, 0, -1},          // nothing written
        {0, -10, 10, 10, 0, 1, 0, 0, -1},          {-11, 0, 10, 10, -1, 1, 0, 0, -1},
        {320, 0, 10, 10, -2, 1, 0, 0, -1},         {0, 240, 10, 10, -4, 1, 0, 0, -1},
        {0, -11, 10, 10, -3, 1, 0, 0, -1},         {5, 7, 10, 10, 0, 5, 7, 14, 16},
        {310, 230, 10, 10, 0, 310, 230, 319, 239}, // ends exactly at the last column and row
        {-20, 100, 400, 3, 0, 0, 100, 319, 102},   // wider than the screen: clipped both sides
        {100, -50, 2, 400, 0, 100, 0, 101, 239},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "at (" << c.x << ", " << c.y << ") " << c.width << "x" << c.height);
        std::vector<uint16_t> picture(size_t(c.width * c.height));
        for (size_t i = 0; i < picture.size(); i++) picture[i] = uint16_t(1 + i);
        for (int i = 0; i < Pixels; i++) bb[i] = 0xAAAA;
        EXPECT_EQ(Video_DrawBitmap(picture.data(), c.x, c.y, c.width, c.height), c.result);
        int wrong = 0;
        for (int sy = 0; sy < 240; sy++)
            for (int sx = 0; sx < 320; sx++) {
                bool inside = sx >= c.left && sx <= c.right && sy >= c.top && sy <= c.bottom;
                uint16_t want =
                    inside ? picture[size_t((sy - c.y) * c.width + (sx - c.x))] : 0xAAAA;
                wrong += bb[sy * 320 + sx] != want;
            }
        EXPECT_EQ(wrong, 0);
    }
}

namespace {

constexpr uint16_t Untouched = 0x5A5A;

std::vector<uint16_t> loadInto(const char* path, int width, int height, size_t room, int* result) {
    std::vector<uint16_t> out(room, Untouched);
    *result = Video_LoadBMP24(path, width, height, out.data());
    return out;
}

} // namespace

TEST(HandheldBmp, TheFilesFirstRowBecomesTheBottomRow) {
    // Top row red, white, black, blue; bottom row green, grey 8, grey 7, a mix.
    std::vector<Rgb> pixels = {{255, 0, 0}, {255, 255, 255}, {0, 0, 0}, {0, 0, 255},
                               {0, 255, 0}, {8, 8, 8},       {7, 7, 7}, {248, 252, 247}};
    ScratchFile file("4x2.bmp");
    file.write(bmp24(4, 2, pixels));
    int result;
    std::vector<uint16_t> got = loadInto(file.path(), 4, 2, 8, &result);
    EXPECT_EQ(result, 1);
    // Grey 8 is 1 in red and blue and 2 in green (64 * 8 / 255 = 2.0); grey 7 is 0, 1, 0.
    const std::vector<uint16_t> want = {0xF800, 0xFFFF, 0x0000, 0x001F,
                                        0x07E0, 0x0841, 0x0020, 0xFFFE};
    EXPECT_EQ(got, want);
}

TEST(HandheldBmp, ChannelsScaleDownAndStopAtTheTop) {
    // Red and blue: 255 -> 31, 248 -> 31, 247 -> 30, 8 -> 1, 7 -> 0.
    // Green: 255 -> 63, 252 -> 63, 251 -> 62, 4 -> 1, 3 -> 0.
    struct Case {
        uint8_t redBlue, green;
        uint16_t red5, green6;
    };
    const Case cases[] = {{255, 255, 31, 63}, {248, 252, 31, 63}, {247, 251, 30, 62},
                          {8, 4, 1, 1},       {7, 3, 0, 0},       {0, 0, 0, 0},
                          {128, 128, 16, 32}, {127, 127, 15, 31}};
    std::vector<Rgb> pixels;
    for (const Case& c : cases) pixels.push_back({c.redBlue, c.green, c.redBlue});
    ScratchFile file("channels.bmp");
    file.write(bmp24(8, 1, pixels));
    int result;
    std::vector<uint16_t> got = loadInto(file.path(), 8, 1, 8, &result);
    EXPECT_EQ(result, 1);
    for (size_t i = 0; i < 8; i++) {
        const Case& c = cases[i];
        EXPECT_EQ(got[i], c.red5 << 11 | c.green6 << 5 | c.red5)
            << "red/blue " << int(c.redBlue) << ", green " << int(c.green);
    }
}

TEST(HandheldBmp, RowsOfOddWidthSkipTheirPadding) {
    for (int width : {3, 1, 2, 5}) {
        SCOPED_TRACE(testing::Message() << width << " pixels wide");
        // Each pixel a different blue 8 * (i + 1), so 32 * 8 (i + 1) / 255 = i + 1.
        std::vector<Rgb> pixels;
        for (int i = 0; i < 2 * width; i++) pixels.push_back({0, 0, uint8_t(8 * (i + 1))});
        ScratchFile file("odd.bmp");
        file.write(bmp24(width, 2, pixels));
        int result;
        std::vector<uint16_t> got = loadInto(file.path(), width, 2, size_t(2 * width) + 4, &result);
        EXPECT_EQ(result, 1);
        for (int i = 0; i < 2 * width; i++) EXPECT_EQ(got[size_t(i)], i + 1) << "pixel " << i;
        for (size_t i = size_t(2 * width); i < got.size(); i++) EXPECT_EQ(got[i], Untouched);
    }
}

TEST(HandheldBmp, AFileWithoutTheLastRowsPaddingStillLoads) {
    std::vector<Rgb> pixels = {{0, 0, 8},  {0, 0, 16}, {0, 0, 24},
                               {0, 0, 32}, {0, 0, 40}, {0, 0, 48}};
    std::vector<uint8_t> bytes = bmp24(3, 2, pixels);
    bytes.resize(bytes.size() - 3); // the top row, last in the file, without its 3 bytes
    ScratchFile file("nopad.bmp");
    file.write(bytes);
    int result;
    std::vector<uint16_t> got = loadInto(file.path(), 3, 2, 6, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(got, (std::vector<uint16_t>{1, 2, 3, 4, 5, 6}));
}

TEST(HandheldBmp, AHeaderHeightOfZeroOrLessReadsNothing) {
    std::vector<Rgb> pixels(8, Rgb{255, 255, 255});
    for (int32_t height : {0, -2}) {
        BmpLayout layout;
        layout.headerHeight = height;
        ScratchFile file("flat.bmp");
        file.write(bmp24(4, 2, pixels, layout));
        int result;
        std::vector<uint16_t> got = loadInto(file.path(), 4, 2, 8, &result);
        EXPECT_EQ(result, 1) << "height " << height;
        EXPECT_EQ(got, std::vector<uint16_t>(8, Untouched)) << "height " << height;
    }
}

TEST(HandheldBmp, AZeroSizeReturnsMinusOneWithoutOpeningTheFile) {
    ScratchFile file("watched.bmp");
    file.write(bmp24(4, 1, std::vector<Rgb>(4, Rgb{255, 0, 0})));
    int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, file.path(), IN_OPEN), 0);
    auto opened = [&] {
        alignas(inotify_event) char events[4096];
        return read(watch, events, sizeof events) > 0;
    };
    for (auto size : {std::pair<int, int>{0, 1}, {4, 0}, {0, 0}}) {
        std::vector<uint16_t> got(4, Untouched);
        EXPECT_EQ(Video_LoadBMP24(file.path(), size.first, size.second, got.data()), -1);
        EXPECT_FALSE(opened()) << size.first << "x" << size.second;
        EXPECT_EQ(got, std::vector<uint16_t>(4, Untouched));
    }
    // The watch does see a load that opens the file.
    std::vector<uint16_t> got(4);
    EXPECT_EQ(Video_LoadBMP24(file.path(), 4, 1, got.data()), 1);
    EXPECT_TRUE(opened());
    close(watch);
}

TEST(HandheldBmp, AMissingOrShortFileReturnsMinusOneAndKeepsWhatWasNotRead) {
    int result;
    std::vector<uint16_t> got = loadInto("/nonexistent/ostra/font.bmp", 4, 2, 8, &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(got, std::vector<uint16_t>(8, Untouched));

    std::vector<Rgb> pixels(8, Rgb{0, 0, 255});
    std::vector<uint8_t> whole = bmp24(4, 2, pixels);
    ScratchFile file("short.bmp");

    // Only 20 of the header's 26 bytes.
    file.write(std::vector<uint8_t>(whole.begin(), whole.begin() + 20));
    got = loadInto(file.path(), 4, 2, 8, &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(got, std::vector<uint16_t>(8, Untouched));

    // The header, the bottom row and one pixel of the top row: those five pixels arrive.
    file.write(std::vector<uint8_t>(whole.begin(), whole.begin() + 54 + 12 + 3 + 2));
    got = loadInto(file.path(), 4, 2, 8, &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(got, (std::vector<uint16_t>{0x1F, Untouched, Untouched, Untouched, 0x1F, 0x1F, 0x1F,
                                          0x1F}));

    // Pixel data said to start beyond the end of the file.
    std::vector<uint8_t> bytes = whole;
    bytes[10] = 0x00;
    bytes[11] = 0x10; // offset 4096
    file.write(bytes);
    got = loadInto(file.path(), 4, 2, 8, &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(got, std::vector<uint16_t>(8, Untouched));
}

TEST(HandheldBmp, APictureLargerThanTheCallerSaidWritesNoFurther) {
    // The header says 8x4, the caller has room for 4x2 = 8 values: only the top row fits.
    std::vector<Rgb> pixels;
    for (int i = 0; i < 32; i++) pixels.push_back({0, 0, uint8_t(8 * (i % 8 + 1))});
    ScratchFile file("large.bmp");
    file.write(bmp24(8, 4, pixels));
    int result;
    std::vector<uint16_t> got = loadInto(file.path(), 4, 2, 8 + 24, &result);
    EXPECT_EQ(result, 1);
    for (size_t i = 0; i < 8; i++) EXPECT_EQ(got[i], i + 1) << "value " << i;
    for (size_t i = 8; i < got.size(); i++) ASSERT_EQ(got[i], Untouched) << "value " << i;
}

TEST(HandheldBmp, PixelDataIsFoundAtItsOffset) {
    // Junk between the header and the pixels is skipped; an offset of 26 means no gap at all.
    std::vector<Rgb> pixels = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (uint32_t offset : {26u, 54u, 100u}) {
        BmpLayout layout;
        layout.pixelOffset = offset;
        std::vector<uint8_t> bytes = bmp24(4, 1, pixels, layout);
        for (uint32_t i = 30; i < offset; i++) bytes[i] = 0xEE;
        ScratchFile file("offset.bmp");
        file.write(bytes);
        int result;
        std::vector<uint16_t> got = loadInto(file.path(), 4, 1, 4, &result);
        EXPECT_EQ(result, 1) << "offset " << offset;
        EXPECT_EQ(got, (std::vector<uint16_t>{0xF800, 0x07E0, 0x001F, 0xFFFF}))
            << "offset " << offset;
    }
}

TEST_F(Handheld, SystemCloseStartsTheMenuProgramFromItsFolder) {
    testing::internal::CaptureStderr();
    System_Close();
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(standin_menuStarted());
    EXPECT_STREQ(standin_menuDirectory(), "/usr/gp2x");
    EXPECT_STREQ(standin_menuProgram(), "/usr/gp2x/gp2xmenu");
    ASSERT_EQ(standin_menuArgumentCount(), 1);
    EXPECT_STREQ(standin_menuArgument(0), "/usr/gp2x/gp2xmenu");
    // The stand-in cannot replace the test program, so System_Close came back and said so.
    EXPECT_NE(err.find("/usr/gp2x/gp2xmenu"), std::string::npos) << err;
    // Nothing was unmapped or closed first.
    EXPECT_EQ(standin_openDescriptors(), 2);
}
