// The 2D primitives, compiled once for each build. Expected pictures are written out by hand or
// come from exact integer arithmetic; where many lines are checked at once, the reference is the
// line walk taken step by step over its whole length, without the drawing code's clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "build.h"
#include "primitives.h"
#include "target.h"

namespace {

constexpr uint16_t Paper = 0x1082; // the background of every picture; not the colour key
constexpr uint16_t Ink = 0xF81F;   // bit 5 clear, so a blend at 100 gives it back unchanged
constexpr bool Desktop = OSTRA_DESKTOP;

using Point = std::pair<int, int>;
using Points = std::set<Point>;
using Inked = std::function<bool(int x, int y)>;

// Compares the whole screen with a picture of Ink where `inked` holds and Paper elsewhere, and
// checks the guard zones around the screen.
::testing::AssertionResult pictureIs(TestTarget& t, const Inked& inked) {
    int wrong = 0;
    std::string first;
    for (int y = 0; y < ScreenHeight; y++)
        for (int x = 0; x < ScreenWidth; x++) {
            const uint16_t want = inked(x, y) ? Ink : Paper;
            if (t.at(x, y) == want) continue;
            if (wrong++ == 0)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                        std::to_string(t.at(x, y)) + ", want " + std::to_string(want);
        }
    if (!t.guardsIntact()) return ::testing::AssertionFailure() << "a guard pixel was written";
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels wrong, first " << first;
}

::testing::AssertionResult pictureIs(TestTarget& t, const Points& points) {
    return pictureIs(t, [&points](int x, int y) { return points.count({x, y}) > 0; });
}

Inked nothing() {
    return [](int, int) { return false; };
}

// The line walk exactly as its steps read, over the whole span, keeping the points that land
// on the screen. `stopOffScreen` ends the walk at the first minor step off the screen.
Points steppedLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, bool stopOffScreen) {
    const bool steep = std::llabs(y2 - y1) > std::llabs(x2 - x1);
    if (steep) {
        std::swap(x1, y1);
        std::swap(x2, y2);
    }
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int64_t majorSpan = x2 - x1, minorSpan = std::llabs(y2 - y1);
    const int64_t minorEnd = steep ? ScreenWidth : ScreenHeight;
    int64_t error = 0, minor = y1;
    Points out;
    for (int64_t major = x1; major <= x2; major++) {
        const int64_t px = steep ? minor : major, py = steep ? major : minor;
        if (px >= 0 && px < ScreenWidth && py >= 0 && py < ScreenHeight)
            out.insert({static_cast<int>(px), static_cast<int>(py)});
        error += minorSpan;
        if (2 * error >= majorSpan) {
            minor += y1 < y2 ? 1 : -1;
            error -= majorSpan;
            if (stopOffScreen && (minor < 0 || minor >= minorEnd)) break;
        }
    }
    return out;
}

class Video : public ::testing::Test {
  protected:
    void SetUp() override { t.clear(Paper); }
    void TearDown() override { Video_SetColorKey(0); }

    // The calls under test on this target, the desktop's leading surface argument added here.
    void pixel(int x, int y, uint16_t c) { Video_DrawPixel(OSTRA_TARGET_OF(t) x, y, c); }
    void texel(int x, int y, uint16_t c) { Video_DrawTexel(OSTRA_TARGET_OF(t) x, y, c); }
    void blend(int x, int y, uint16_t c, int alpha) {
        Video_DrawAlphaPixel(OSTRA_TARGET_OF(t) x, y, c, alpha);
    }
    uint16_t read(int x, int y) { return Video_GetPixel(OSTRA_TARGET_OF(t) x, y); }
    void line(int x1, int y1, int x2, int y2, uint16_t c) {
        Video_DrawLine(OSTRA_TARGET_OF(t) x1, y1, x2, y2, c);
    }
    void box(int x1, int y1, int x2, int y2, uint16_t c) {
        Video_DrawBox(OSTRA_TARGET_OF(t) x1, y1, x2, y2, c);
    }
    void fill(int x1, int y1, int x2, int y2, uint16_t c) {
        Video_DrawBoxFilled(OSTRA_TARGET_OF(t) x1, y1, x2, y2, c);
    }

    TestTarget t;
};

// ---------------------------------------------------------------------------------------------
// Colours and the key
// ---------------------------------------------------------------------------------------------

TEST(Colours, KeyStartsBlackAndKeepsWhatIsSet) {
    EXPECT_EQ(Video_GetColorKey(), 0);
    Video_SetColorKey(0xF81F);
    EXPECT_EQ(Video_GetColorKey(), 0xF81F);
    EXPECT_EQ(cKey, 0xF81F);
    Video_SetColorKey(0);
    EXPECT_EQ(cKey, 0);
}

TEST(Colours, PackAndSplitTheDocumentedValues) {
    struct Case {
        int r, g, b;
        unsigned short colour;
    };
    const Case packs[] = {
        {31, 31, 31, 0xFFDF}, // every bit but bit 5
        {0, 0, 0, 0x0000},    {31, 0, 0, 0xF800}, {0, 31, 0, 0x07C0},
        {0, 0, 31, 0x001F},   {0, 0, 32, 0x0020}, // blue carries into bit 5
        {0, 32, 0, 0x0800},                       // green carries into red
        {33, 0, 0, 0x0800},                       // only red's low five bits survive
        {-1, 0, 0, 0xF800},                       // (-2048) in 16 bits
    };
    for (const Case& c : packs)
        EXPECT_EQ(Video_GetColor(c.r, c.g, c.b), c.colour) << c.r << " " << c.g << " " << c.b;

    struct Split {
        unsigned short colour, red, green, blue;
    };
    const Split splits[] = {
        {0x07E0, 0, 31, 0}, {0x0020, 0, 0, 0},    {0xF800, 31, 0, 0},
        {0x001F, 0, 0, 31}, {0xFFFF, 31, 31, 31}, {0xA285, 20, 10, 5},
    };
    for (const Split& s : splits) {
        EXPECT_EQ(Video_GetRed(s.colour), s.red) << std::hex << s.colour;
        EXPECT_EQ(Video_GetGreen(s.colour), s.green) << std::hex << s.colour;
        EXPECT_EQ(Video_GetBlue(s.colour), s.blue) << std::hex << s.colour;
    }
}

TEST(Colours, RepackingAnyColourClearsOnlyBit5) {
    for (unsigned c = 0; c <= 0xFFFF; c++) {
        const auto colour = static_cast<unsigned short>(c);
        const unsigned short again =
            Video_GetColor(Video_GetRed(colour), Video_GetGreen(colour), Video_GetBlue(colour));
        ASSERT_EQ(again, c & ~0x0020u) << std::hex << c;
    }
}

// ---------------------------------------------------------------------------------------------
// The blend table
// ---------------------------------------------------------------------------------------------

TEST(AlphaTable, HoldsTheDocumentedValues) {
    Video_FillAlphaTable();
    struct Case {
        int a, v, value;
    };
    const Case cases[] = {
        {50, 31, 15},  {25, 31, 7}, {75, 31, 23}, {33, 31, 10},
        {99, 31, 30},  {1, 63, 0},  {4, 50, 1}, // not floor(4 * 50 / 100) = 2
        {2, 50, 0},                             // not floor(2 * 50 / 100) = 1
        {100, 63, 63}, {0, 31, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ALPHA[c.a][c.v], c.value) << c.a << " " << c.v;
    for (int v = 0; v < 64; v++) {
        EXPECT_EQ(ALPHA[100][v], v);
        EXPECT_EQ(ALPHA[0][v], 0);
    }
}

TEST(AlphaTable, EveryEntryIsTheSmallerOfTwoRoundingsDown) {
    Video_FillAlphaTable();
    for (int64_t a = 1; a <= 100; a++) {
        // f is the integer with 100 f <= 65536 a < 100 (f + 1); the entry n must then satisfy
        // 65536 n <= v f < 65536 (n + 1).
        int64_t f = 0;
        while (100 * (f + 1) <= 65536 * a) f += 1;
        for (int64_t v = 0; v < 64; v++) {
            const int64_t n = ALPHA[a][v];
            EXPECT_TRUE(65536 * n <= v * f && v * f < 65536 * (n + 1)) << a << " " << v;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Blended pixels
// ---------------------------------------------------------------------------------------------

TEST_F(Video, BlendsGiveTheDocumentedColours) {
    struct Case {
        unsigned short under, colour;
        int alpha;
        unsigned short result;
    };
    const Case cases[] = {
        {0x0000, 0x07E0, 100, 0x07C0}, // the new colour without bit 5
        {0xFFFF, 0x07E0, 100, 0x07C0},
        {0xFFFF, 0x1234, 0, 0xFFDF}, // the old pixel without bit 5
        {0xFFFF, 0x0001, 0, 0xFFDF},
        {0x0000, 0xFFFF, 50, 0x7BCF},  // 15 in every channel
        {0xF800, 0xF800, 50, 0xF000},  // 15 + 15: red 31 with 31 loses a step
        {0xFFDF, 0xFFDF, 50, 0xF79E},  // 30 in every channel
        {0x001F, 0xF800, 25, 0x3817},  // red 7 + 0, blue 0 + 23
        {0x0000, 0xFFFF, 33, 0x528A},  // 10 in every channel
        {0x0000, 0xF800, 99, 0xF000},  // red 30
        {0x001F, 0x07E0, 150, 0x07C0}, // above 100 counts as 100
        {0x001F, 0x07E0, INT_MAX, 0x07C0},
        {0x001F, 0x07E0, -20, 0x001F}, // below 0 counts as 0
        {0x001F, 0x07E0, INT_MIN, 0x001F},
    };
    for (const Case& c : cases) {
        t.clear(Paper);
        t.at(17, 33) = c.under;
        blend(17, 33, c.colour, c.alpha);
        EXPECT_EQ(t.at(17, 33), c.result) << std::hex << c.colour << " over " << c.under;
        t.at(17, 33) = Paper;
        EXPECT_TRUE(pictureIs(t, nothing())) << "only the blended pixel may change";
    }
}

TEST_F(Video, BlendLeavesItsStepsInTheGlobals) {
    // (20, 10, 5) over (4, 8, 12) at 50, where every entry is v / 2 rounded down.
    t.at(5, 6) = 0x220C;
    dColor = 0x5555;
    blend(5, 6, 0xA285, 50);
    EXPECT_EQ(sColor, 0xA285);
    EXPECT_EQ(gc, 0x220C);
    EXPECT_EQ(sRed, 20);
    EXPECT_EQ(sGreen, 10);
    EXPECT_EQ(sBlue, 5);
    EXPECT_EQ(dRed, 4);
    EXPECT_EQ(dGreen, 8);
    EXPECT_EQ(dBlue, 12);
    EXPECT_EQ(red, 12);
    EXPECT_EQ(green, 9);
    EXPECT_EQ(blue, 8);
    EXPECT_EQ(dColor, 0);
    EXPECT_EQ(rColor, 0x6248);
    EXPECT_EQ(t.at(5, 6), 0x6248);
}

TEST_F(Video, ColourKeyBlendsNothingAndKeepsTheGlobals) {
    using Globals = std::vector<uint16_t>;
    auto globals = [] {
        return Globals{sColor, gc,     dColor, rColor, sRed,  sGreen, sBlue,
                       dRed,   dGreen, dBlue,  red,    green, blue};
    };
    t.at(8, 8) = 0xFFFF;
    blend(8, 8, 0x4208, 40); // leaves values in every global
    const Globals before = globals();
    t.at(8, 8) = 0xFFFF;
    blend(8, 8, 0x0000, 50); // black is the default key
    EXPECT_EQ(t.at(8, 8), 0xFFFF);
    EXPECT_EQ(globals(), before);

    // Another key: that colour is skipped and black blends like any other.
    Video_SetColorKey(0xF81F);
    blend(8, 8, 0xF81F, 100);
    EXPECT_EQ(t.at(8, 8), 0xFFFF);
    EXPECT_EQ(globals(), before);
    blend(8, 8, 0x0000, 100);
    EXPECT_EQ(t.at(8, 8), 0x0000);

    // The plain writes ignore the key.
    pixel(1, 1, 0xF81F);
    texel(2, 1, 0xF81F);
    Video_SetColorKey(0);
    pixel(3, 1, 0x0000);
    texel(4, 1, 0x0000);
    EXPECT_EQ(t.at(1, 1), 0xF81F);
    EXPECT_EQ(t.at(2, 1), 0xF81F);
    EXPECT_EQ(t.at(3, 1), 0x0000);
    EXPECT_EQ(t.at(4, 1), 0x0000);
}

TEST_F(Video, BlendOffTheScreenReadsTheClampedPixelAndWritesNothing) {
    t.at(0, 239) = 0xFFFF;
    blend(-5, 300, 0x001F, 50);
    EXPECT_EQ(gc, 0xFFFF);
    EXPECT_EQ(rColor, 0x7BDE); // red 15, green 15, blue 15 + 15
    EXPECT_EQ(t.at(0, 239), 0xFFFF);
    t.at(0, 239) = Paper;
    EXPECT_TRUE(pictureIs(t, nothing()));
}

// ---------------------------------------------------------------------------------------------
// Reading pixels
// ---------------------------------------------------------------------------------------------

TEST_F(Video, GetPixelClampsToTheScreen) {
    for (int y = 0; y < ScreenHeight; y++)
        for (int x = 0; x < ScreenWidth; x++) t.at(x, y) = static_cast<uint16_t>(y * 320 + x + 1);
    struct Case {
        int x, y, atX, atY;
    };
    const Case cases[] = {
        {10, 20, 10, 20},           {-5, 300, 0, 239},    {400, -1, 319, 0},
        {319, 239, 319, 239},       {320, 240, 319, 239}, {INT_MIN, INT_MAX, 0, 239},
        {INT_MAX, INT_MIN, 319, 0}, {-1, 100, 0, 100},    {100, 240, 100, 239},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.x, c.y), t.at(c.atX, c.atY)) << c.x << " " << c.y;
}

#if OSTRA_DESKTOP
TEST_F(Video, DesktopReadOfASmallSurfaceStaysInsideIt) {
    // A 4x3 surface: reads beyond its last column and row clamp to them, never past them.
    std::vector<uint16_t> small(4 * 3);
    for (int i = 0; i < 12; i++) small[i] = uint16_t(0x100 + i);
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceFrom(small.data(), 4, 3, 16, 8, 0xF800, 0x07E0, 0x001F, 0);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(Video_GetPixel(surface, 2, 1), 0x106);
    EXPECT_EQ(Video_GetPixel(surface, 300, 1), 0x107);
    EXPECT_EQ(Video_GetPixel(surface, 300, 200), 0x10B);
    EXPECT_EQ(Video_GetPixel(surface, -5, 200), 0x108);
    SDL_FreeSurface(surface);
}

TEST_F(Video, DesktopReadsTheSurfaceItIsGivenAndDrawsThroughTheRowTable) {
    std::vector<uint16_t> other(ScreenWidth * ScreenHeight, 0x0000);
    other[9 * ScreenWidth + 7] = 0xFFFF;
    SDL_Surface* surface = SDL_CreateRGBSurfaceFrom(other.data(), ScreenWidth, ScreenHeight, 16,
                                                    ScreenWidth * 2, 0xF800, 0x07E0, 0x001F, 0);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(Video_GetPixel(surface, 7, 9), 0xFFFF);
    EXPECT_EQ(Video_GetPixel(nullptr, 7, 9), 0x0000);

    // The blend reads white from `surface` but writes into the registered target.
    Video_DrawAlphaPixel(surface, 7, 9, 0x001F, 0);
    EXPECT_EQ(t.at(7, 9), 0xFFDF);
    Video_DrawPixel(surface, 8, 9, Ink);
    EXPECT_EQ(t.at(8, 9), Ink);
    EXPECT_EQ(other[9 * ScreenWidth + 8], 0x0000);
    SDL_FreeSurface(surface);
}
#endif

// ---------------------------------------------------------------------------------------------
// Lines
// ---------------------------------------------------------------------------------------------

TEST_F(Video, LinesPlotTheDocumentedPixelsFromEitherEnd) {
    struct Case {
        int x1, y1, x2, y2;
        Points points;
    };
    const Case cases[] = {
        {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {0, 0, 2, 1, {{0, 0}, {1, 1}, {2, 1}}},
        {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}}, // the step at exactly half
        {5, 5, 5, 5, {{5, 5}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},          // 45 degrees
        {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},          // steep
        {10, 10, 13, 9, {{10, 10}, {11, 10}, {12, 9}, {13, 9}}}, // rising
        {0, 3, 1, 0, {{1, 0}, {1, 1}, {0, 2}, {0, 3}}},          // steep, column falling
        {300, 10, 300, 14, {{300, 10}, {300, 11}, {300, 12}, {300, 13}, {300, 14}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1) + " - " +
                     std::to_string(c.x2) + "," + std::to_string(c.y2));
        t.clear(Paper);
        line(c.x1, c.y1, c.x2, c.y2, Ink);
        EXPECT_TRUE(pictureIs(t, c.points));
        t.clear(Paper);
        line(c.x2, c.y2, c.x1, c.y1, Ink);
        EXPECT_TRUE(pictureIs(t, c.points)) << "drawn from the other end";
    }
}

TEST_F(Video, LinesCrossingTheEdgesMatchTheWalkTakenStepByStep) {
    struct Line {
        int x1, y1, x2, y2;
    };
    std::vector<Line> lines = {
        {-20, 230, 100, 242}, // enters from the left, leaves at the bottom
        {-20, -3, 100, 9},    // enters from the left while still above the screen
        {0, -3, 100, 7},      // starts above: visible on the desktop only
        {0, -1, 100, 9},      // starts one row above, its first step lands on row 0
        {-1, 0, 1, 1},        // enters exactly half way to its step
        {-2, 0, 2, 1},
        {0, -1, 1, 1},
        {310, 0, 330, 200},    // steep, leaves at the right
        {150, -500, 170, 800}, // steep, through the whole height
        {-100000, 100, 100000, 140},
        {-100000, -100000, 100000, 100000},
        {160, -100000, 200, 100000},
    };
    uint32_t seed = 12345;
    auto next = [&seed](int lo, int hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + static_cast<int>((seed >> 8) % static_cast<uint32_t>(hi - lo + 1));
    };
    for (int i = 0; i < 300; i++)
        lines.push_back({next(-400, 720), next(-400, 640), next(-400, 720), next(-400, 640)});
    for (int i = 0; i < 30; i++)
        lines.push_back(
            {next(-9000, 9000), next(-9000, 9000), next(-9000, 9000), next(-9000, 9000)});

    for (const Line& l : lines) {
        SCOPED_TRACE(std::to_string(l.x1) + "," + std::to_string(l.y1) + " - " +
                     std::to_string(l.x2) + "," + std::to_string(l.y2));
        const Points expected = steppedLine(l.x1, l.y1, l.x2, l.y2, !Desktop);
        t.clear(Paper);
        line(l.x1, l.y1, l.x2, l.y2, Ink);
        ASSERT_TRUE(pictureIs(t, expected));
        t.clear(Paper);
        line(l.x2, l.y2, l.x1, l.y1, Ink);
        ASSERT_TRUE(pictureIs(t, expected)) << "drawn from the other end";
    }
}

#if OSTRA_DESKTOP
TEST_F(Video, DesktopLinesShowTheirWholeVisiblePart) {
    Points vertical;
    for (int y = 10; y <= 50; y++) vertical.insert({300, y});
    line(300, 10, 300, 50, Ink);
    EXPECT_TRUE(pictureIs(t, vertical));

    // Rows 0..239 only, one pixel each, walking right from column 250 (row 0: no step yet
    // after 10 updates of 10 against a span of 310) to 258 (row 239: 8 steps after 249).
    t.clear(Paper);
    line(250, -10, 260, 300, Ink);
    EXPECT_TRUE(t.guardsIntact());
    std::vector<int> columns;
    for (int y = 0; y < ScreenHeight; y++) {
        int count = 0, column = -1;
        for (int x = 0; x < ScreenWidth; x++)
            if (t.at(x, y) == Ink) count++, column = x;
        ASSERT_EQ(count, 1) << "row " << y;
        columns.push_back(column);
    }
    EXPECT_TRUE(std::is_sorted(columns.begin(), columns.end()));
    EXPECT_EQ(columns.front(), 250);
    EXPECT_EQ(columns.back(), 258);
    EXPECT_EQ(t.countNot(Paper), 240);
}
#else
TEST_F(Video, HandheldLinesStopAtTheirFirstStepOffTheScreen) {
    struct Case {
        int x1, y1, x2, y2, count;
        Point last;
    };
    const Case cases[] = {
        {0, 235, 100, 245, 45, {44, 239}}, // shallow, leaves at the bottom
        {100, 245, 0, 235, 45, {44, 239}}, // walked from the smaller column all the same
        {0, 4, 100, -6, 45, {44, 0}},      // shallow, leaves at the top
        {315, 0, 325, 100, 45, {319, 44}}, // steep, leaves at the right
        {4, 0, -6, 100, 45, {0, 44}},      // steep, leaves at the left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1));
        for (auto draw : {Video_DrawLine, Video_DrawPolyLine}) {
            t.clear(Paper);
            draw(c.x1, c.y1, c.x2, c.y2, Ink);
            Points got;
            for (int y = 0; y < ScreenHeight; y++)
                for (int x = 0; x < ScreenWidth; x++)
                    if (t.at(x, y) == Ink) got.insert({x, y});
            EXPECT_EQ(static_cast<int>(got.size()), c.count);
            EXPECT_EQ(t.countNot(Paper), c.count);
            ASSERT_FALSE(got.empty());
            // The last point is the one furthest along the major coordinate.
            const bool steep = std::abs(c.y2 - c.y1) > std::abs(c.x2 - c.x1);
            Point furthest = *got.begin();
            for (const Point& p : got)
                if ((steep ? p.second : p.first) > (steep ? furthest.second : furthest.first))
                    furthest = p;
            EXPECT_EQ(furthest, c.last);
        }
    }
}
#endif

// ---------------------------------------------------------------------------------------------
// Boxes and clearing
// ---------------------------------------------------------------------------------------------

TEST_F(Video, BoxOutlinesTheRectangleWhateverTheCornerOrder) {
    Points outline;
    for (int x = 2; x <= 6; x++) outline.insert({x, 3}), outline.insert({x, 8});
    for (int y = 3; y <= 8; y++) outline.insert({2, y}), outline.insert({6, y});
    struct Case {
        int x1, y1, x2, y2;
    };
    for (const Case& c : {Case{2, 3, 6, 8}, Case{6, 8, 2, 3}, Case{6, 3, 2, 8}, Case{2, 8, 6, 3}}) {
        t.clear(Paper);
        box(c.x1, c.y1, c.x2, c.y2, Ink);
        EXPECT_TRUE(pictureIs(t, outline)) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    }
    t.clear(Paper);
    box(4, 4, 4, 4, Ink);
    EXPECT_TRUE(pictureIs(t, Points{{4, 4}}));
}

TEST_F(Video, FilledBoxesFillTheirRows) {
    auto rect = [](int x1, int y1, int x2, int y2) -> Inked {
        return [=](int x, int y) { return x >= x1 && x <= x2 && y >= y1 && y <= y2; };
    };
    struct Case {
        int x1, y1, x2, y2;
        Inked inked;
    };
    const Case cases[] = {
        {2, 3, 5, 4, rect(2, 3, 5, 4)},
        {7, 7, 7, 7, rect(7, 7, 7, 7)},
        {2, 4, 5, 3, nothing()},                              // y1 > y2
        {5, 3, 2, 4, Desktop ? rect(2, 3, 5, 4) : nothing()}, // x1 > x2
        {0, 0, 319, 239, rect(0, 0, 319, 239)},
    };
    for (const Case& c : cases) {
        t.clear(Paper);
        fill(c.x1, c.y1, c.x2, c.y2, Ink);
        EXPECT_TRUE(pictureIs(t, c.inked)) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    }
}

TEST_F(Video, ClsClearsEveryPixel) {
#if OSTRA_DESKTOP
    t.clear(0x1234);
    Video_Cls(t.surface());
    EXPECT_EQ(t.countNot(0x0000), 0);
    EXPECT_TRUE(t.guardsIntact());
#else
    // Both halves of each 32-bit word, with colours that tell the halves apart.
    for (uint16_t colour : {uint16_t{0xF800}, uint16_t{0x0001}, uint16_t{0x8000}}) {
        t.clear(0x1234);
        Video_Cls(colour);
        EXPECT_EQ(t.countNot(colour), 0) << std::hex << colour;
    }
#endif
}

// ---------------------------------------------------------------------------------------------
// Wild arguments
// ---------------------------------------------------------------------------------------------

TEST_F(Video, PixelsOffTheScreenAreDroppedByEveryPixelCall) {
    const Point off[] = {
        {-1, 0},
        {0, -1},
        {320, 0},
        {0, 240},
        {-1, 120},
        {320, 120},
        {160, -1},
        {160, 240},
        {-320, 1},
        {640, 0},
        {319, -1},
        {-1, 239},
        {INT_MIN, 0},
        {0, INT_MIN},
        {INT_MAX, 0},
        {0, INT_MAX},
        {INT_MIN, INT_MIN},
        {INT_MAX, INT_MAX},
        {INT_MIN, INT_MAX},
        {-76800, 240},
    };
    const Points corners = {{0, 0}, {319, 0}, {0, 239}, {319, 239}};
    for (int call = 0; call < 3; call++) {
        auto draw = [&](int x, int y) {
            if (call == 0) pixel(x, y, Ink);
            if (call == 1) texel(x, y, Ink);
            if (call == 2) blend(x, y, Ink, 100);
        };
        SCOPED_TRACE(call == 0 ? "DrawPixel" : call == 1 ? "DrawTexel" : "DrawAlphaPixel");
        t.clear(Paper);
        for (const Point& p : off) draw(p.first, p.second);
        EXPECT_TRUE(pictureIs(t, nothing()));
        for (const Point& p : corners) draw(p.first, p.second);
        EXPECT_TRUE(pictureIs(t, corners));
    }
}

TEST_F(Video, WildLinesAndBoxesDrawOnlyTheirVisiblePart) {
    auto row = [](int r) -> Inked { return [r](int, int y) { return y == r; }; };
    auto column = [](int c) -> Inked { return [c](int x, int) { return x == c; }; };
    auto everything = [](int, int) { return true; };
    struct Case {
        const char* name;
        std::function<void()> draw;
        Inked inked;
    };
    const Case cases[] = {
        {"line along row 0", [&] { line(INT_MIN, 0, INT_MAX, 0, Ink); }, row(0)},
        {"line down column 0", [&] { line(0, INT_MIN, 0, INT_MAX, Ink); }, column(0)},
        // 45 degrees: on column 0 the walk has taken exactly 2^31 steps, so it is on row 0.
        // The handheld walk starts off the screen and ends at its first step.
        {"diagonal", [&] { line(INT_MIN, INT_MIN, INT_MAX, INT_MAX, Ink); },
         [](int x, int y) { return Desktop && x == y; }},
        {"diagonal reversed", [&] { line(INT_MAX, INT_MAX, INT_MIN, INT_MIN, Ink); },
         [](int x, int y) { return Desktop && x == y; }},
        // Falling: on column 0 the row is 2^31 - 1 - 2^31 = -1, so nothing shows.
        {"anti-diagonal", [&] { line(INT_MIN, INT_MAX, INT_MAX, INT_MIN, Ink); }, nothing()},
        // One step over a span of 2^32 - 1: taken when 2 k >= 2^32 - 1, first at k = 2^31,
        // which is column 0. So row 239 is drawn whole and row 238 not at all.
        {"one step at column 0", [&] { line(INT_MIN, 238, INT_MAX, 239, Ink); }, row(239)},
        // Span 2^32 - 2: column 0 is k = 2^31 - 1, exactly half way, where the step is taken.
        {"one step half way at column 0", [&] { line(INT_MIN + 1, 238, INT_MAX, 239, Ink); },
         row(239)},
        {"one step at row 0", [&] { line(160, INT_MIN, 161, INT_MAX, Ink); }, column(161)},
        {"long row", [&] { line(-100000, 120, 100000, 120, Ink); }, row(120)},
        {"row to the far right", [&] { line(5, 5, INT_MAX, 5, Ink); },
         [](int x, int y) { return y == 5 && x >= 5; }},
        {"line right of the screen", [&] { line(400, 0, 500, 100, Ink); }, nothing()},
        {"line left of the screen", [&] { line(-500, -10, -1, 239, Ink); }, nothing()},
        {"line along an edge outside", [&] { line(INT_MIN, INT_MIN, INT_MIN, INT_MAX, Ink); },
         nothing()},

        {"huge box", [&] { box(INT_MIN, INT_MIN, INT_MAX, INT_MAX, Ink); }, nothing()},
        {"huge box reversed", [&] { box(INT_MAX, INT_MIN, INT_MIN, INT_MAX, Ink); }, nothing()},
        {"box with one edge on screen", [&] { box(-10, -10, 10, INT_MAX, Ink); }, column(10)},
        {"box over the top left", [&] { box(-5, -5, 10, 10, Ink); },
         [](int x, int y) { return (x == 10 && y <= 10) || (y == 10 && x <= 10); }},
        {"box over the bottom right", [&] { box(310, 230, 330, 250, Ink); },
         [](int x, int y) { return (x == 310 && y >= 230) || (y == 230 && x >= 310); }},
        {"box round the screen", [&] { box(0, 0, 319, 239, Ink); },
         [](int x, int y) { return x == 0 || x == 319 || y == 0 || y == 239; }},

        {"huge filled box", [&] { fill(INT_MIN, INT_MIN, INT_MAX, INT_MAX, Ink); }, everything},
        {"huge filled box, x reversed", [&] { fill(INT_MAX, 0, INT_MIN, 10, Ink); },
         [](int, int y) { return Desktop && y <= 10; }},
        {"huge filled box, y reversed", [&] { fill(0, INT_MAX, 10, INT_MIN, Ink); }, nothing()},
        {"filled box over the left edge", [&] { fill(-5, 100, 3, 102, Ink); },
         [](int x, int y) { return x <= 3 && y >= 100 && y <= 102; }},
        {"filled box over the bottom right", [&] { fill(300, 235, 400, 300, Ink); },
         [](int x, int y) { return x >= 300 && y >= 235; }},
        {"filled box right of the screen", [&] { fill(400, 0, 500, 10, Ink); }, nothing()},
        {"filled box above the screen", [&] { fill(0, -10, 10, -1, Ink); }, nothing()},
        {"filled box left of the screen", [&] { fill(-20, 0, -1, 239, Ink); }, nothing()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.clear(Paper);
        c.draw();
        EXPECT_TRUE(pictureIs(t, c.inked));
    }
}

} // namespace
