// The desktop backend: registering the screen, pacing, blits, frames, colour keys and the
// 16-bit BMP loader. Pictures are built pixel by pixel in code; BMP files byte by byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics2d.h"
#include "target.h"

namespace {

// A 16-bit RGB565 picture whose pixel (x, y) is f(x, y).
template <typename F> SDL_Surface* picture565(int w, int h, F f) {
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x] =
                static_cast<uint16_t>(f(x, y));
    return s;
}

// A distinct, never-black value for each picture position.
uint16_t tag(int x, int y) {
    return static_cast<uint16_t>(0x8000 | (y << 8) | x);
}

constexpr uint16_t Paper = 0x1234; // what the target holds before a blit

TEST(Pacing, RateGivesWholeMillisecondsPerFrame) {
    struct Case {
        int rate;
        int32_t frameTime;
    } cases[] = {{60, 16}, {1, 1000}, {30, 33}, {1000, 1}, {1001, 0}, {0, 0}, {-5, 0}};
    for (const Case& c : cases) {
        Video_SyncRate(c.rate);
        EXPECT_EQ(FramesPerSecond, c.rate);
        EXPECT_EQ(FrameTime, c.frameTime) << "rate " << c.rate;
    }
}

class Presenting : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_GE(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        screen = SDL_SetVideoMode(320, 240, 16, SDL_SWSURFACE);
        ASSERT_NE(screen, nullptr) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_Quit(); }
    static SDL_Surface* screen;
};
SDL_Surface* Presenting::screen = nullptr;

TEST_F(Presenting, TwoSyncsAtSixtyAreAtLeastSixteenMillisecondsApart) {
    Video_SyncRate(60);
    Video_Sync(screen);
    uint32_t firstEnd = FrameLastTime;
    Video_Sync(screen);
    // FrameLastTime is read after each flip, so the second flip started no earlier than this.
    EXPECT_GE(FrameLastTime - firstEnd, 16u);
}

TEST_F(Presenting, PacingOffPresentsWithoutWaiting) {
    // A rate of 0 would divide by zero, and a negative one would wait for weeks as an unsigned
    // frame time; either way the second present must come at once.
    for (int rate : {0, -1}) {
        Video_SyncRate(rate);
        Video_Sync(screen);
        uint32_t before = SDL_GetTicks();
        Video_Sync(screen);
        EXPECT_LT(SDL_GetTicks() - before, 1000u) << "rate " << rate;
    }
}

TEST(Frames, GridCellToFrame) {
    struct Case {
        int width, height, row, column;
        Image expected;
    } cases[] = {
        {32, 16, 2, 3, {96, 32, 32, 16}},
        {7, 7, 0, 0, {0, 0, 7, 7}},
        {10, 20, 3, 1, {10, 60, 10, 20}},
    };
    for (const Case& c : cases) {
        Image frame = {-1, -1, -1, -1};
        Video_GetFrame(frame, c.width, c.height, c.row, c.column);
        EXPECT_EQ(frame.FrameX, c.expected.FrameX);
        EXPECT_EQ(frame.FrameY, c.expected.FrameY);
        EXPECT_EQ(frame.FrameWidth, c.expected.FrameWidth);
        EXPECT_EQ(frame.FrameHeight, c.expected.FrameHeight);
    }
}

// Every target pixel outside [x0, x0+w) x [y0, y0+h) must still be Paper.
void expectPaperOutside(TestTarget& t, int x0, int y0, int w, int h) {
    int changed = 0;
    for (int y = 0; y < ScreenHeight; y++)
        for (int x = 0; x < ScreenWidth; x++) {
            bool inside = x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
            if (!inside && t.at(x, y) != Paper) changed++;
        }
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(t.guardsIntact());
}

TEST(Blits, WholePictureLandsWithItsCornerAtThePosition) {
    TestTarget t;
    t.clear(Paper);
    SDL_Surface* pic = picture565(5, 3, tag);
    Video_DrawImage(pic, t.surface(), 100, 50);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 5; x++) EXPECT_EQ(t.at(100 + x, 50 + y), tag(x, y));
    expectPaperOutside(t, 100, 50, 5, 3);
    SDL_FreeSurface(pic);
}

TEST(Blits, PicturesHangingOffTheScreenAreClipped) {
    struct Case {
        int x, y;
    } cases[] = {{-2, -1}, {317, 238}, {-10, 100}, {200, -3}};
    for (const Case& c : cases) {
        TestTarget t;
        t.clear(Paper);
        SDL_Surface* pic = picture565(5, 3, tag);
        Video_DrawImage(pic, t.surface(), c.x, c.y);
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 5; x++) {
                int sx = c.x + x, sy = c.y + y;
                if (sx >= 0 && sx < ScreenWidth && sy >= 0 && sy < ScreenHeight) {
                    EXPECT_EQ(t.at(sx, sy), tag(x, y)) << c.x << "," << c.y;
                }
            }
        expectPaperOutside(t, c.x, c.y, 5, 3);
        SDL_FreeSurface(pic);
    }
}

TEST(Blits, FrameFromSourceCopiesThatCellOnly) {
    TestTarget t;
    t.clear(Paper);
    SDL_Surface* sheet = picture565(8, 6, tag); // a 4 x 3 grid of 2 x 2 cells
    Image frame;
    Video_GetFrame(frame, 2, 2, 1, 2); // the cell whose top-left pixel is (4, 2)
    Video_DrawImageFromSource(sheet, t.surface(), 10, 20, frame);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 2; x++) EXPECT_EQ(t.at(10 + x, 20 + y), tag(4 + x, 2 + y));
    expectPaperOutside(t, 10, 20, 2, 2);
    SDL_FreeSurface(sheet);
}

TEST(Blits, StretchCopiesTheSourceSizeToTheDestinationPosition) {
    TestTarget t;
    t.clear(Paper);
    SDL_Surface* pic = picture565(40, 40, tag);
    SDL_Rect source = {5, 7, 10, 10};
    SDL_Rect destination = {50, 60, 100, 100};
    Video_DrawImageStretch(pic, t.surface(), source, destination);
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 10; x++) EXPECT_EQ(t.at(50 + x, 60 + y), tag(5 + x, 7 + y));
    expectPaperOutside(t, 50, 60, 10, 10);
    SDL_FreeSurface(pic);
}

TEST(Blits, TransparentColourLeavesTheTargetUntouched) {
    // Black and red pixels in a checker of blue: keyed black, then keyed red (which also shows
    // that r, g and b reach the key in that order: a swap would key blue instead).
    auto checker = [](int x, int y) -> uint16_t {
        if ((x + y) % 2) return 0x001F;
        return x % 4 == 0 ? 0x0000 : 0xF800;
    };
    struct Case {
        bool keyed;
        unsigned char r, g, b;
        uint16_t skipped; // the colour that must not be drawn; 0xFFFF: none
    } cases[] = {{false, 0, 0, 0, 0xFFFF}, {true, 0, 0, 0, 0x0000}, {true, 255, 0, 0, 0xF800}};
    for (const Case& c : cases) {
        TestTarget t;
        t.clear(Paper);
        SDL_Surface* pic = picture565(8, 4, checker);
        if (c.keyed) Video_MakeTransparent(pic, c.r, c.g, c.b);
        Video_DrawImage(pic, t.surface(), 30, 40);
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 8; x++) {
                uint16_t p = checker(x, y);
                EXPECT_EQ(t.at(30 + x, 40 + y), p == c.skipped ? Paper : p)
                    << "key " << int(c.r) << "," << int(c.g) << "," << int(c.b) << " at " << x
                    << "," << y;
            }
        expectPaperOutside(t, 30, 40, 8, 4);
        SDL_FreeSurface(pic);
    }
}

// ---- registering the screen ----

// A surface over a buffer of its own with guard values after its last byte.
struct GuardedSurface {
    static constexpr uint8_t Guard = 0x5A;
    std::vector<uint8_t> bytes;
    SDL_Surface* surface;
    size_t size;
    GuardedSurface(int w, int h, int bpp) {
        int pitch = w * bpp / 8;
        size = static_cast<size_t>(pitch) * h;
        bytes.assign(size + 4096, Guard);
        Uint32 r = bpp == 16 ? 0xF800 : bpp == 32 ? 0xFF0000 : 0;
        Uint32 g = bpp == 16 ? 0x07E0 : bpp == 32 ? 0x00FF00 : 0;
        Uint32 b = bpp == 16 ? 0x001F : bpp == 32 ? 0x0000FF : 0;
        surface = SDL_CreateRGBSurfaceFrom(bytes.data(), w, h, bpp, pitch, r, g, b, 0);
    }
    ~GuardedSurface() { SDL_FreeSurface(surface); }
    bool untouched() const {
        for (uint8_t v : bytes)
            if (v != Guard) return false;
        return true;
    }
};

TEST(Registering, RowsStartAtPitchStepsAndTheBlendTableIsFilled) {
    // A pitch wider than the 320 pixels, so rows found from the width would be wrong.
    std::vector<uint16_t> store(400 * 240, 0);
    SDL_Surface* s =
        SDL_CreateRGBSurfaceFrom(store.data(), 320, 240, 16, 800, 0xF800, 0x07E0, 0x001F, 0);
    std::memset(ALPHA, 0, sizeof ALPHA);
    Video_Setup(s);
    for (int y : {0, 1, 117, 239}) EXPECT_EQ(display[y], &store[y * 400]) << "row " << y;
    EXPECT_EQ(ALPHA[100][31], 31);
    EXPECT_EQ(ALPHA[50][31], 15);
    EXPECT_EQ(ALPHA[4][50], 1);
    EXPECT_EQ(ALPHA[2][50], 0);
    EXPECT_EQ(ALPHA[0][31], 0);
    SDL_FreeSurface(s);
}

TEST(Registering, UnusableSurfaceIsNotDrawnOn) {
    struct Case {
        int w, h, bpp;
    } cases[] = {{320, 240, 32}, {320, 240, 8}, {319, 240, 16}, {320, 239, 16}, {16, 16, 16}};
    for (const Case& c : cases) {
        // A good screen registered first must not stay registered either: it may be gone.
        std::vector<uint16_t> old(320 * 240, Paper);
        SDL_Surface* previous =
            SDL_CreateRGBSurfaceFrom(old.data(), 320, 240, 16, 640, 0xF800, 0x07E0, 0x001F, 0);
        Video_Setup(previous);
        GuardedSurface bad(c.w, c.h, c.bpp);
        Video_Setup(bad.surface);
        Video_Cls(bad.surface);
        Video_DrawBoxFilled(bad.surface, 0, 0, 319, 239, 0xFFFF);
        Video_DrawLine(bad.surface, 0, 0, 319, 239, 0xFFFF);
        EXPECT_TRUE(bad.untouched()) << c.w << "x" << c.h << "x" << c.bpp;
        int drawnOnOld = 0;
        for (uint16_t v : old) drawnOnOld += v != Paper;
        EXPECT_EQ(drawnOnOld, 0) << c.w << "x" << c.h << "x" << c.bpp;
        SDL_FreeSurface(previous);
    }
    Video_Setup(nullptr); // no surface at all: nothing to crash on later either
    Video_Cls(nullptr);
}

// ---- 16-bit BMP files ----

void put16(std::string& b, uint32_t v) {
    b.push_back(char(v & 0xFF));
    b.push_back(char(v >> 8 & 0xFF));
}
void put32(std::string& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// A 16-bit RGB565 BMP (bit-field masks, rows bottom-up, each padded to 4 bytes) of the pixels
// given top row first.
std::string bmp565(int w, int h, const std::vector<uint16_t>& pixels) {
    int rowBytes = (w * 2 + 3) / 4 * 4;
    std::string b = "BM";
    put32(b, 66 + rowBytes * h); // file size
    put32(b, 0);
    put32(b, 66); // offset of the pixels
    put32(b, 40); // info header size
    put32(b, w);
    put32(b, h);
    put16(b, 1);  // planes
    put16(b, 16); // bits per pixel
    put32(b, 3);  // bit fields
    put32(b, rowBytes * h);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0xF800);
    put32(b, 0x07E0);
    put32(b, 0x001F);
    for (int y = h - 1; y >= 0; y--) {
        for (int x = 0; x < w; x++) put16(b, pixels[y * w + x]);
        for (int pad = w * 2; pad < rowBytes; pad++) b.push_back('\0');
    }
    return b;
}

class BMPFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/ostra-bmp16-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = dir + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }
    std::string dir;
};

const std::vector<uint16_t> FourByTwo = {0xF800, 0x07E0, 0x001F, 0xFFFF,
                                         0x0001, 0x1234, 0x8000, 0x0000};

TEST_F(BMPFiles, FourByTwoFillsEightValuesRowByRow) {
    std::string path = write("p.bmp", bmp565(4, 2, FourByTwo));
    std::vector<unsigned short> dest(8 + 4, 0xBEEF);
    Video_LoadBMP16(path.c_str(), dest.data(), 4, 2);
    for (int i = 0; i < 8; i++) EXPECT_EQ(dest[i], FourByTwo[i]) << "value " << i;
    for (int i = 8; i < 12; i++) EXPECT_EQ(dest[i], 0xBEEF) << "beyond the eight, " << i;
}

TEST_F(BMPFiles, RowsOfPaddedWidthAreFoundByPitch) {
    // Three pixels make 6 bytes a row, padded to 8 in the file and in the picture.
    std::vector<uint16_t> px = {1, 2, 3, 4, 5, 6};
    std::string path = write("p.bmp", bmp565(3, 2, px));
    std::vector<unsigned short> dest(6, 0xBEEF);
    Video_LoadBMP16(path.c_str(), dest.data(), 3, 2);
    EXPECT_EQ(dest, std::vector<unsigned short>(px.begin(), px.end()));
}

TEST_F(BMPFiles, SmallerRequestTakesTheTopLeftCorner) {
    std::string path = write("p.bmp", bmp565(4, 2, FourByTwo));
    std::vector<unsigned short> dest(8, 0xBEEF);
    Video_LoadBMP16(path.c_str(), dest.data(), 2, 2);
    std::vector<unsigned short> expected = {0xF800, 0x07E0, 0x0001, 0x1234,
                                            0xBEEF, 0xBEEF, 0xBEEF, 0xBEEF};
    EXPECT_EQ(dest, expected);
}

TEST_F(BMPFiles, UnusableFileLeavesTheDestinationUnchanged) {
    SDL_Surface* rgb24 =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 2, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    SDL_FillRect(rgb24, nullptr, 0x336699);
    std::string path24 = dir + "/rgb24.bmp";
    ASSERT_EQ(SDL_SaveBMP(rgb24, path24.c_str()), 0);
    SDL_FreeSurface(rgb24);
    std::string good = write("good.bmp", bmp565(4, 2, FourByTwo));
    std::string full = bmp565(4, 2, FourByTwo);

    struct Case {
        const char* what;
        std::string path;
        int width, height;
    } cases[] = {
        {"missing file", dir + "/none.bmp", 4, 2},
        {"not a BMP", write("text.bmp", "this is not a picture at all, just words\n"), 4, 2},
        {"cut short", write("short.bmp", full.substr(0, 70)), 4, 2},
        {"24-bit picture", path24, 4, 2},
        {"wider than the picture", good, 5, 2},
        {"taller than the picture", good, 4, 3},
        {"no width", good, 0, 2},
        {"negative height", good, 4, -2},
    };
    for (const Case& c : cases) {
        std::vector<unsigned short> dest(16, 0xBEEF);
        Video_LoadBMP16(c.path.c_str(), dest.data(), c.width, c.height);
        EXPECT_EQ(dest, std::vector<unsigned short>(16, 0xBEEF)) << c.what;
    }
}

} // namespace
