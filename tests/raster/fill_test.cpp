// The span fill: render bounds, narrow spans, flat and textured pixels, texel 0, alpha.
#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "raster_support.h"

namespace raster {
namespace {

struct Box {
    int left, top, right, bottom;
    bool operator==(const Box& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "columns " << b.left << ".." << b.right << ", rows " << b.top << ".." << b.bottom;
}

// The smallest box around every pixel that is not the background.
Box paintedBox(TestTarget& target, uint16_t background) {
    Box b{ScreenWidth, ScreenHeight, -1, -1};
    for (int y = 0; y < ScreenHeight; y++)
        for (int x = 0; x < ScreenWidth; x++)
            if (target.at(x, y) != background) {
                b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
            }
    return b;
}

std::set<std::pair<int, int>> paintedPixels(TestTarget& target, uint16_t background) {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < ScreenHeight; y++)
        for (int x = 0; x < ScreenWidth; x++)
            if (target.at(x, y) != background) out.insert({x, y});
    return out;
}

// Two triangles of at most 240 rows whose rows together reach every pixel of the screen.
void coverScreen(TestTarget& target, bool isTextured) {
    Triangle upper = flat({0, 0, 0, 0}, {639, 0, 31, 0}, {0, 239, 0, 31});
    Triangle lower = flat({639, 0, 31, 0}, {639, 239, 31, 31}, {0, 239, 0, 31});
    upper.useTexture = lower.useTexture = isTextured;
    rasterise(target, upper);
    rasterise(target, lower);
}

TEST_F(Raster, RowBoundsAreExclusiveAndColumnBoundsInclusive) {
    struct Case {
        int loX, loY, hiX, hiY;
        bool isTextured;
        Box expected;
    } cases[] = {
        // Rows 0 and 239 stay unpainted with the default bounds, columns 0 and 319 do not.
        {0, 0, 319, 239, false, {0, 1, 319, 238}},
        {0, 0, 319, 239, true, {0, 1, 319, 238}},
        {10, 20, 100, 50, false, {10, 21, 100, 49}},
        // Textured spans clip at the screen's columns on the desktop, at the bounds on the
        // handheld.
        {10, 20, 100, 50, true, Desktop ? Box{0, 21, 319, 49} : Box{10, 21, 100, 49}},
        // Bounds beyond the screen reach its last rows and columns and no further.
        {-10, -5, 400, 300, false, {0, 0, 319, 239}},
        {-10, -5, 400, 300, true, {0, 0, 319, 239}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bounds " << c.loX << "," << c.loY << "," << c.hiX << ","
                                        << c.hiY << (c.isTextured ? " textured" : " flat"));
        target.clear(0);
        Z3D_SetRenderBounds(c.loX, c.loY, c.hiX, c.hiY);
        coverScreen(target, c.isTextured);
        EXPECT_EQ(paintedBox(target, 0), c.expected);
        EXPECT_TRUE(target.guardsIntact());
        // Drawing left the bounds as they were set.
        EXPECT_EQ(Z3D_GetRenderLoX(), c.loX);
        EXPECT_EQ(Z3D_GetRenderLoY(), c.loY);
        EXPECT_EQ(Z3D_GetRenderHiX(), c.hiX);
        EXPECT_EQ(Z3D_GetRenderHiY(), c.hiY);
    }
}

// A triangle with a corner on the last column its rows may paint, or one column beyond it, on
// either side: the first is drawn whole, the second cut there. Both as the reference draws them.
TEST_F(Raster, CornersOnOrJustPastTheLastColumnsAreCutThere) {
    const uint16_t background = 0x0841;
    for (const Box& bounds : {Box{0, 0, 319, 239}, Box{40, 0, 200, 239}})
        for (bool isTextured : {false, true}) {
            // The columns that cut this fill: the desktop cuts textured rows at the screen.
            const int first = isTextured && Desktop ? 0 : bounds.left;
            const int last = isTextured && Desktop ? ScreenWidth - 1 : bounds.right;
            for (int column : {first - 1, first, last, last + 1}) {
                const int inner = column < (first + last) / 2 ? first + 60 : last - 60;
                Triangle t =
                    flat({column, 100, 3, 5}, {inner, 60, 9, 1}, {inner + 7, 170, 20, 30}, 0xF81F);
                t.useTexture = isTextured;
                SCOPED_TRACE(testing::Message() << bounds << ", " << describe(t));
                resetSettings();
                Z3D_SetRenderBounds(bounds.left, bounds.top, bounds.right, bounds.bottom);
                target.clear(background);
                rasterise(target, t);
                ref::Picture expected = referencePicture(t, background);
                EXPECT_EQ(differences(target, expected), "");
                EXPECT_TRUE(target.guardsIntact());
                const Box box = paintedBox(target, background);
                EXPECT_EQ(column < inner ? box.left : box.right, std::clamp(column, first, last));
            }
        }
}

TEST_F(Raster, SpansOfOneColumnPaintNothingAndOfTwoPaintBoth) {
    struct Case {
        Triangle t;
        std::set<std::pair<int, int>> expected;
    } cases[] = {
        // Row 10 spans 100..101; rows 11 and 12 shrink to column 100.
        {flat({100, 10, 3, 3}, {101, 10, 3, 3}, {100, 12, 3, 3}), {{100, 10}, {101, 10}}},
        // Only row 25 reaches column 51.
        {flat({50, 20, 3, 3}, {50, 30, 3, 3}, {51, 25, 3, 3}), {{50, 25}, {51, 25}}},
    };
    for (Case& c : cases)
        for (int isTextured : {0, 1}) {
            SCOPED_TRACE(describe(c.t));
            target.clear(0);
            c.t.useTexture = isTextured;
            rasterise(target, c.t);
            EXPECT_EQ(paintedPixels(target, 0), c.expected);
        }
}

TEST_F(Raster, FlatFillsPaintTheColourWheneverNoTextureIsUsed) {
    struct Case {
        int useTexture, slot;
        uint16_t colour;
    } cases[] = {
        {0, CoordSlot, 0x0000}, // colour 0 is painted like any other
        {2, CoordSlot, 0x1234},
        {-1, CoordSlot, 0x8001},
        // A slot outside the store fills flat.
        {1, -1, 0x4321},
        {1, 64, 0x0F0F},
        {1, 1 << 30, 0x7777},
    };
    const uint16_t background = 0xBEEF;
    for (const Case& c : cases) {
        Triangle t = flat({20, 30, 0, 0}, {250, 90, 31, 9}, {120, 200, 12, 31}, c.colour);
        t.useTexture = c.useTexture;
        t.slot = c.slot;
        SCOPED_TRACE(testing::Message() << "UseTexture " << c.useTexture << " slot " << c.slot);
        target.clear(background);
        rasterise(target, t);
        const auto painted = paintedPixels(target, background);
        EXPECT_GT(painted.size(), 10000u);
        for (const auto& p : painted) ASSERT_EQ(target.at(p.first, p.second), c.colour);
        ref::Picture expected = referencePicture(t, background);
        EXPECT_EQ(differences(target, expected), "");
    }
}

TEST_F(Raster, EqualTextureCoordinatesPaintOneTexel) {
    target.clear(0);
    rasterise(target, textured({20, 30, 7, 12}, {250, 90, 7, 12}, {120, 200, 7, 12}));
    const auto painted = paintedPixels(target, 0);
    EXPECT_GT(painted.size(), 10000u);
    for (const auto& p : painted) ASSERT_EQ(target.at(p.first, p.second), coordTexel(7, 12));
}

TEST_F(Raster, TexelCoordinatesBeyondThirtyOneShowTexelThirtyOne) {
    // Row 50 runs from column 100 (u = 0) to 163 (u = 63): one texel per pixel.
    target.clear(0);
    rasterise(target, textured({100, 50, 0, 5}, {163, 50, 63, 5}, {100, 80, 0, 5}));
    for (int x = 100; x <= 163; x++)
        EXPECT_EQ(target.at(x, 50), coordTexel(std::min(x - 100, 31), 5)) << "column " << x;
}

// A square face with texels 0 .. 32 at its corners, as the benchmark cube has: rows that start
// or end on an edge carrying u or v = 32 reach 32.0 at one end, exactly where the width divides
// the step (widths 32, 64 and 128 below), and show texel 31 there. Both triangles of the face,
// mirrored and not, against the reference.
TEST_F(Raster, FacesWithTexelThirtyTwoAtAnEdgeShowTexelThirtyOneThere) {
    const uint16_t background = 0x3186;
    for (int size : {32, 64, 100, 128})
        for (bool mirrored : {false, true}) {
            const int u0 = mirrored ? 32 : 0, u1 = 32 - u0;
            const Corner corners[4] = {{40, 30, u0, 0},
                                       {40 + size, 30, u1, 0},
                                       {40 + size, 30 + size, u1, 32},
                                       {40, 30 + size, u0, 32}};
            for (const auto& pick : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
                const Triangle t =
                    textured(corners[pick[0]], corners[pick[1]], corners[pick[2]], CoordSlot);
                SCOPED_TRACE(describe(t));
                target.clear(background);
                rasterise(target, t);
                ref::Picture expected = referencePicture(t, background);
                EXPECT_EQ(differences(target, expected), "");
            }
        }
}

// Plain textured triangles (on the screen, every texel coordinate below 32) with a right angle
// at the bottom, so that the rows take every width from 0 to 120 pixels: texture rows along the
// screen rows and across them, u and v rising and falling, against the reference.
TEST_F(Raster, PlainTexturedRowsOfEveryWidthMatchTheReference) {
    struct Case {
        Corner top, bottomLeft, bottomRight;
    } cases[] = {
        // v follows the screen row alone: each row reads one texture row.
        {{100, 10, 0, 0}, {100, 130, 0, 31}, {220, 130, 31, 31}},
        {{220, 10, 31, 0}, {100, 130, 0, 31}, {220, 130, 31, 31}},
        {{100, 10, 31, 31}, {100, 130, 31, 0}, {220, 130, 0, 0}},
        // v changes along each row.
        {{100, 10, 0, 0}, {100, 130, 0, 0}, {220, 130, 31, 31}},
        {{220, 10, 3, 31}, {100, 130, 31, 0}, {220, 130, 3, 31}},
        {{100, 10, 20, 9}, {100, 130, 31, 31}, {220, 130, 0, 2}},
    };
    for (const Case& c : cases)
        drawAndCompare(textured(c.top, c.bottomLeft, c.bottomRight, CoordSlot), 0x3186);
}

// Wedges whose rows change u or v by less than a texel on most rows and by a whole one on the
// widest: rows that keep one texel, one texture row or neither, from one pixel to 21 wide and
// ending up to the last column, as the reference draws them.
TEST_F(Raster, RowsWithinATexelMatchTheReferenceUpToTheLastColumn) {
    const uint16_t background = 0x3186;
    const std::array<int, 4> changes[] = {{5, 9, 6, 10}, {5, 9, 9, 9}, {5, 9, 5, 13}, {7, 3, 6, 2}};
    for (int left : {0, 288, 303, 304, 305, 309})
        for (int width : {14, 15, 16, 17, 20})
            for (const auto& c : changes) {
                const int w = std::min(width, ScreenWidth - 1 - left);
                const Triangle t = textured({left, 40, c[0], c[1]}, {left, 40 + 2 * w, c[0], c[1]},
                                            {left + w, 40 + w, c[2], c[3]});
                drawAndCompare(t, background);
            }
}

TEST_F(Raster, SpansWiderThan479ReadTheNextDifferenceRow) {
    // Row 100 runs 600 pixels, from u = 0, v = 0 to u = uEnd, v = 0. The whole-texel change d
    // reads entry d * 480 + 600 of the flat table, that is row d + 1, column 120; the v change
    // of 0 reads row 1, column 120.
    struct Case {
        int uEnd;
        uint32_t uStep;
    } cases[] = {
        {10, 11 * 65536 / 120},
        // Row 640 lies past the table's end; it is taken by the table's own rule, i / j.
        {639, 640 * 65536 / 120},
    };
    const uint32_t vStep = 65536 / 120;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uEnd);
        target.clear(0);
        rasterise(target, textured({0, 100, 0, 0}, {600, 100, c.uEnd, 0}, {0, 110, 0, 0}));
        for (uint32_t x = 0; x < 320; x++) {
            const int tu = static_cast<int>(std::min(x * c.uStep >> 16, 31u));
            const int tv = static_cast<int>(std::min(x * vStep >> 16, 31u));
            ASSERT_EQ(target.at(static_cast<int>(x), 100), coordTexel(tu, tv)) << "column " << x;
        }
    }
}

TEST_F(Raster, ClippedTexturedSpansStartAtTheTexelTheyWouldHaveShown) {
    // The same triangle, once on the screen and once 80 columns further left, partly beyond
    // column 0: what shows of the second is the first, moved.
    const Triangle onScreen = textured({60, 30, 2, 29}, {300, 80, 30, 4}, {90, 200, 12, 18});
    Triangle moved = onScreen;
    for (Corner& c : moved.c) c.x -= 80;
    target.clear(0);
    rasterise(target, onScreen);
    std::vector<uint16_t> first;
    for (int y = 0; y < ScreenHeight; y++)
        for (int x = 0; x < ScreenWidth; x++) first.push_back(target.at(x, y));
    target.clear(0);
    rasterise(target, moved);
    int shown = 0;
    for (int y = 0; y < ScreenHeight; y++)
        for (int x = 0; x < ScreenWidth; x++) {
            uint16_t want = x + 80 < ScreenWidth ? first[y * ScreenWidth + x + 80] : 0;
            // A row cut down to column 0 alone is one pixel wide, and skipped.
            if (x == 0 && first[y * ScreenWidth + 81] == 0) want = 0;
            ASSERT_EQ(target.at(x, y), want) << "(" << x << "," << y << ")";
            shown += x < 10 && want != 0;
        }
    EXPECT_GT(shown, 500); // rows really were cut at column 0
}

TEST_F(Raster, TexturedSpansClipAtEachBuildsColumns) {
    const Triangle t = textured({0, 30, 2, 29}, {319, 80, 30, 4}, {90, 200, 12, 18});
    target.clear(0);
    rasterise(target, t);
    std::vector<uint16_t> unbounded;
    for (int y = 0; y < ScreenHeight; y++)
        for (int x = 0; x < ScreenWidth; x++) unbounded.push_back(target.at(x, y));

    Z3D_SetRenderBounds(40, 0, 200, 239);
    target.clear(0);
    rasterise(target, t);
    if (Desktop) {
        for (int y = 0; y < ScreenHeight; y++)
            for (int x = 0; x < ScreenWidth; x++)
                ASSERT_EQ(target.at(x, y), unbounded[y * ScreenWidth + x]);
    } else {
        const Box box = paintedBox(target, 0);
        EXPECT_EQ(box.left, 40);
        EXPECT_EQ(box.right, 200);
    }
    ref::Picture expected = referencePicture(t, 0);
    EXPECT_EQ(differences(target, expected), "");
}

TEST_F(Raster, TexelZeroAndEmptySlotsOnEachBuild) {
    const uint16_t background = 0x1234;
    // 0x1234 has red 2, green 8, blue 20; at alpha 50 each channel of black over it halves.
    const uint16_t blackOverBackground = 1 * 2048 + 4 * 64 + 10;
    struct Case {
        const char* name;
        int slot, u, v;
        bool blend;
        uint16_t key;
        uint16_t desktop, handheld;
    } cases[] = {
        {"texel 0 of a loaded texture", HolesSlot, 1, 0, false, 0, 0, background},
        {"other texels of it", HolesSlot, 2, 0, false, 0, coordTexel(2, 0), coordTexel(2, 0)},
        {"a texture without texel 0", CoordSlot, 2, 0, false, 0, coordTexel(2, 0),
         coordTexel(2, 0)},
        {"the one texel 0, the last of its texture", LastZeroSlot, 31, 31, false, 0, 0, background},
        {"another texel of that texture", LastZeroSlot, 0, 0, false, 0, coordTexel(0, 0),
         coordTexel(0, 0)},
        {"the one texel 0, the first of its texture", FirstZeroSlot, 0, 0, false, 0, 0, background},
        {"the texel beside it", FirstZeroSlot, 1, 0, false, 0, coordTexel(1, 0), coordTexel(1, 0)},
        {"a never-loaded slot", EmptySlot, 5, 5, false, 0, 0, background},
        {"blended, texel 0 goes to the blend", EmptySlot, 5, 5, true, 0xFFFF, blackOverBackground,
         blackOverBackground},
        {"blended, the black colour key drops it", EmptySlot, 5, 5, true, 0, background,
         background},
    };
    // Each triangle once on the screen and once reaching past its left edge, which the
    // handheld looks through for texel 0 in two ways.
    for (int leftColumn : {20, -20})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", left corner at " << leftColumn);
            Triangle t = textured({leftColumn, 30, c.u, c.v}, {250, 90, c.u, c.v},
                                  {120, 200, c.u, c.v}, c.slot);
            // Where the triangle lies: its flat fill on a cleared target.
            resetSettings();
            target.clear(0);
            rasterise(target, flat(t.c[0], t.c[1], t.c[2], 0xFFFF));
            const auto inside = paintedPixels(target, 0);
            ASSERT_GT(inside.size(), 10000u);

            target.clear(background);
            Z3D_EnableAlphaBlending(c.blend ? 1 : 0);
            Z3D_SetAlpha(50);
            Video_SetColorKey(c.key);
            rasterise(target, t);
            const uint16_t want = Desktop ? c.desktop : c.handheld;
            for (int y = 0; y < ScreenHeight; y++)
                for (int x = 0; x < ScreenWidth; x++)
                    ASSERT_EQ(target.at(x, y), inside.count({x, y}) ? want : background)
                        << "(" << x << "," << y << ")";
        }
}

TEST_F(Raster, BlendingPassesEveryPixelThroughTheBlendOnlyWhenTheSwitchIsOne) {
    const uint16_t background = 0x001F; // blue 31
    struct Case {
        const char* name;
        int useTexture, alphaSwitch;
        uint16_t want;
    } cases[] = {
        // Red 31 over blue 31 at alpha 50: red 15, blue 15.
        {"flat", 0, 1, 15 * 2048 + 15},
        // coordTexel(3, 4) = 0x0483 has green 18 and blue 3: green 9, blue 1 + 15.
        {"textured", 1, 1, 9 * 64 + 16},
        {"switch 2 does not blend, flat", 0, 2, 0xF800},
        {"switch 2 does not blend, textured", 1, 2, coordTexel(3, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Triangle t = flat({20, 30, 3, 4}, {250, 90, 3, 4}, {120, 200, 3, 4}, 0xF800);
        resetSettings();
        target.clear(0);
        rasterise(target, t);
        const auto inside = paintedPixels(target, 0);

        t.useTexture = c.useTexture;
        target.clear(background);
        Z3D_EnableAlphaBlending(c.alphaSwitch);
        Z3D_SetAlpha(50);
        rasterise(target, t);
        for (int y = 0; y < ScreenHeight; y++)
            for (int x = 0; x < ScreenWidth; x++)
                ASSERT_EQ(target.at(x, y), inside.count({x, y}) ? c.want : background)
                    << "(" << x << "," << y << ")";
    }
}

} // namespace
} // namespace raster
