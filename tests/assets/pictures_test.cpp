// The designer's pictures and the handheld's font picture, as the build painted them: sizes
// and pixel formats, controls inside the rectangles where the designer takes their presses,
// dark wells under everything the designer draws at run time, and markers and palette that
// work the way the designer uses them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "assets_support.h"

namespace {

struct Rect {
    const char* name;
    int x0, x1, y0, y1; // inclusive
    bool contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// The designer's buttons and where it takes their presses.
const Rect Controls[] = {
    {"point list up", 298, 314, 187, 196},  {"point list down", 298, 314, 197, 206},
    {"triangles back", 159, 169, 211, 235}, {"triangles forward", 171, 181, 211, 235},
    {"textures back", 257, 274, 184, 201},  {"textures forward", 276, 293, 184, 201},
    {"zoom 1", 288, 301, 209, 222},         {"zoom 2", 303, 316, 209, 222},
    {"zoom 3", 288, 301, 224, 237},         {"zoom 5", 303, 316, 224, 237},
    {"colour", 185, 194, 209, 237},         {"preview", 256, 284, 209, 237},
    {"corner 1", 196, 207, 209, 217},       {"corner 2", 196, 207, 219, 227},
    {"corner 3", 196, 207, 229, 237},       {"add points", 218, 248, 5, 39},
    {"triangle", 218, 248, 40, 74},         {"move point", 218, 248, 75, 109},
    {"new triangle", 218, 248, 110, 143},   {"save", 218, 248, 145, 178},
    {"load", 218, 248, 180, 213},           {"quit", 218, 248, 215, 236},
};

Surface panel() {
    Surface s = loadPicture(Template + "/graphics/Polyvane.bmp");
    if (!s) ADD_FAILURE() << "Polyvane.bmp does not load: " << SDL_GetError();
    return s;
}

// The most frequent colour in the rectangle.
uint16_t dominant(const SDL_Surface* s, const Rect& r) {
    std::map<uint16_t, int> seen;
    for (int y = r.y0; y <= r.y1; y++)
        for (int x = r.x0; x <= r.x1; x++) seen[pixel16(s, x, y)]++;
    return std::max_element(seen.begin(), seen.end(),
                            [](auto& a, auto& b) { return a.second < b.second; })
        ->first;
}

} // namespace

TEST(Pictures, LoadWithSdlAsRgb565AtTheirSizes) {
    const struct {
        const char* file;
        int width, height;
    } pictures[] = {
        {"Polyvane.bmp", 320, 240}, {"Spectrum.bmp", 175, 175}, {"Ball3D.bmp", 7, 7},
        {"BlueBall3D.bmp", 7, 7},   {"YellowBall3D.bmp", 7, 7}, {"IDBall1.bmp", 7, 7},
        {"IDBall2.bmp", 7, 7},      {"IDBall3.bmp", 7, 7},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.file);
        Surface s = loadPicture(Template + "/graphics/" + p.file);
        ASSERT_TRUE(s) << SDL_GetError();
        EXPECT_EQ(s->w, p.width);
        EXPECT_EQ(s->h, p.height);
        // The designer's screen is RGB565: pictures in that format are blitted unconverted.
        EXPECT_EQ(s->format->BitsPerPixel, 16);
        EXPECT_EQ(s->format->Rmask, 0xF800u);
        EXPECT_EQ(s->format->Gmask, 0x07E0u);
        EXPECT_EQ(s->format->Bmask, 0x001Fu);
    }
}

TEST(Panel, EveryControlIsDrawnInsideItsPressRectangle) {
    Surface s = panel();
    ASSERT_TRUE(s);
    for (const Rect& r : Controls) {
        SCOPED_TRACE(r.name);
        const uint16_t face = dominant(s.get(), r);
        // A label or icon: pixels that stand out from the face, two pixels clear of the edges
        // (where bevels may lie).
        std::map<uint16_t, int> marks;
        int markCount = 0;
        for (int y = r.y0 + 2; y <= r.y1 - 2; y++)
            for (int x = r.x0 + 2; x <= r.x1 - 2; x++)
                if (distance(pixel16(s.get(), x, y), face) >= 64)
                    marks[pixel16(s.get(), x, y)]++, markCount++;
        EXPECT_GE(markCount, 8) << "no label or icon on the face";
        if (marks.empty()) continue;
        const uint16_t ink = std::max_element(marks.begin(), marks.end(), [](auto& a, auto& b) {
                                 return a.second < b.second;
                             })->first;
        // Neither the face nor its label's colour spills into the two pixels around the
        // rectangle, unless they belong to a neighbouring control.
        for (int y = r.y0 - 2; y <= r.y1 + 2; y++)
            for (int x = r.x0 - 2; x <= r.x1 + 2; x++) {
                if (r.contains(x, y) || x < 0 || y < 0 || x > 319 || y > 239) continue;
                bool neighbour = false;
                for (const Rect& o : Controls) neighbour = neighbour || o.contains(x, y);
                if (neighbour) continue;
                const uint16_t v = pixel16(s.get(), x, y);
                EXPECT_NE(v, face) << "face colour outside at (" << x << ", " << y << ")";
                EXPECT_NE(v, ink) << "label colour outside at (" << x << ", " << y << ")";
            }
    }
}

TEST(Panel, AreasPaintedAtRunTimeAreDark) {
    std::vector<Rect> areas = {
        {"front view", 4, 103, 2, 101},   {"side view", 109, 208, 2, 101},
        {"top view", 5, 104, 107, 206},   {"preview box", 110, 207, 108, 205},
        {"point rows", 298, 314, 3, 184},
    };
    for (int i = 0; i < 5; i++)
        areas.push_back({"texture tile", 258, 289, 6 + 34 * i, 37 + 34 * i});
    for (int s = 0; s < 4; s++)
        areas.push_back({"triangle slot", 3 + 36 * s, 36 + 36 * s, 210, 238});

    Surface s = panel();
    ASSERT_TRUE(s);
    for (const Rect& a : areas) {
        SCOPED_TRACE(std::string(a.name) + " at x " + std::to_string(a.x0) + ", y " +
                     std::to_string(a.y0));
        int dark = 0, all = 0;
        for (int y = a.y0; y <= a.y1; y++)
            for (int x = a.x0; x <= a.x1; x++) dark += luma(pixel16(s.get(), x, y)) < 48, all++;
        // Grid, axes and titles may brighten a few pixels; the ground must stay dark so that
        // white and yellow lines and the markers stand out.
        EXPECT_GE(dark * 10, all * 9) << dark << " of " << all << " pixels are dark";
    }
}

TEST(Panel, ViewAxesRunThroughTheOrigins) {
    Surface s = panel();
    ASSERT_TRUE(s);
    const struct {
        const char* view;
        int ox, oy;
    } views[] = {{"front", 53, 50}, {"side", 158, 50}, {"top", 53, 155}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.view);
        // Along each axis, 15 pixels out on both sides of the origin, the axis stands out from
        // the ground two pixels beside it.
        for (int d : {-15, 15}) {
            const uint16_t across = pixel16(s.get(), v.ox + d, v.oy);
            EXPECT_GE(distance(across, pixel16(s.get(), v.ox + d, v.oy - 2)), 24) << d;
            EXPECT_GE(distance(across, pixel16(s.get(), v.ox + d, v.oy + 2)), 24) << d;
            const uint16_t upward = pixel16(s.get(), v.ox, v.oy + d);
            EXPECT_GE(distance(upward, pixel16(s.get(), v.ox - 2, v.oy + d)), 24) << d;
            EXPECT_GE(distance(upward, pixel16(s.get(), v.ox + 2, v.oy + d)), 24) << d;
        }
    }
}

TEST(Markers, AreKeyedOnBlackAndCornerBadgesHideTheBallBeneath) {
    const char* names[] = {"Ball3D.bmp",  "BlueBall3D.bmp", "YellowBall3D.bmp",
                           "IDBall1.bmp", "IDBall2.bmp",    "IDBall3.bmp"};
    std::vector<Surface> m;
    for (const char* n : names) {
        m.push_back(loadPicture(Template + "/graphics/" + n));
        ASSERT_TRUE(m.back()) << n << ": " << SDL_GetError();
        ASSERT_EQ(m.back()->w, 7);
        ASSERT_EQ(m.back()->h, 7);
    }
    for (size_t i = 0; i < m.size(); i++) {
        SCOPED_TRACE(names[i]);
        // Round: the corner pixels are the transparent black, the middle is drawn.
        for (int c : {0, 6})
            for (int r : {0, 6}) EXPECT_EQ(pixel16(m[i].get(), c, r), 0) << c << ", " << r;
        EXPECT_NE(pixel16(m[i].get(), 3, 3), 0);
    }
    // The three balls are told apart by colour: mean of the drawn pixels.
    const auto mean = [](const SDL_Surface* s) {
        long r = 0, g = 0, b = 0, n = 0;
        for (int y = 0; y < 7; y++)
            for (int x = 0; x < 7; x++)
                if (const uint16_t v = pixel16(s, x, y)) {
                    const Channels c = widen(v);
                    r += c.r, g += c.g, b += c.b, n++;
                }
        return Channels{int(r / n), int(g / n), int(b / n)};
    };
    const Channels blue = mean(m[1].get()), yellow = mean(m[2].get());
    EXPECT_GT(blue.b, blue.r + 60);
    EXPECT_GT(blue.b, blue.g + 40);
    EXPECT_GT(yellow.r, yellow.b + 80);
    EXPECT_GT(yellow.g, yellow.b + 80);

    std::set<std::vector<bool>> digits;
    for (size_t k = 3; k < 6; k++) {
        SCOPED_TRACE(names[k]);
        // Drawn over a point's ball at the same place, a badge leaves none of the ball showing.
        for (int y = 0; y < 7; y++)
            for (int x = 0; x < 7; x++)
                if (pixel16(m[0].get(), x, y)) {
                    EXPECT_NE(pixel16(m[k].get(), x, y), 0) << x << ", " << y;
                }
        // A dark number on a light badge.
        std::vector<bool> dark;
        int darkCount = 0, light = 0;
        for (int y = 0; y < 7; y++)
            for (int x = 0; x < 7; x++) {
                const uint16_t v = pixel16(m[k].get(), x, y);
                dark.push_back(v && luma(v) < 60);
                darkCount += v && luma(v) < 60;
                light += luma(v) > 120;
            }
        EXPECT_GE(darkCount, 5);
        EXPECT_GE(light, 10);
        digits.insert(dark);
    }
    EXPECT_EQ(digits.size(), 3u) << "the three corner numbers must differ";
}

TEST(Palette, SpansHuesShadesTintsAndGreysWhereThePickerSamples) {
    Surface s = loadPicture(Template + "/graphics/Spectrum.bmp");
    ASSERT_TRUE(s);
    ASSERT_GE(s->w, 175);
    ASSERT_GE(s->h, 175);
    // For each of twelve hue sectors: a strong colour, a dark shade and a pale tint.
    bool strong[12] = {}, shadeOf[12] = {}, tint[12] = {};
    std::set<int> greys;
    bool black = false, white = false;
    for (int y = 0; y < 175; y++)
        for (int x = 0; x < 175; x++) {
            const uint16_t v = pixel16(s.get(), x, y);
            black |= v == 0x0000;
            white |= v == 0xFFFF;
            const Channels c = widen(v);
            const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
            if (hi - lo <= 8) {
                greys.insert(hi);
                continue;
            }
            double h;
            if (hi == c.r)
                h = 60.0 * (c.g - c.b) / (hi - lo);
            else if (hi == c.g)
                h = 120 + 60.0 * (c.b - c.r) / (hi - lo);
            else
                h = 240 + 60.0 * (c.r - c.g) / (hi - lo);
            if (h < 0) h += 360;
            const int sector = static_cast<int>(h / 30) % 12;
            const double sat = double(hi - lo) / hi, val = hi / 255.0;
            strong[sector] |= sat >= 0.85 && val >= 0.85;
            shadeOf[sector] |= sat >= 0.8 && val >= 0.25 && val <= 0.55;
            tint[sector] |= sat >= 0.2 && sat <= 0.5 && val >= 0.9;
        }
    for (int k = 0; k < 12; k++) {
        EXPECT_TRUE(strong[k]) << "no strong colour of hue " << 30 * k << "..";
        EXPECT_TRUE(shadeOf[k]) << "no dark shade of hue " << 30 * k << "..";
        EXPECT_TRUE(tint[k]) << "no pale tint of hue " << 30 * k << "..";
    }
    EXPECT_TRUE(black);
    EXPECT_TRUE(white);
    EXPECT_GE(greys.size(), 24u);
}

// The handheld reads its font picture with its own 24-bit reader, so the file is checked byte
// by byte: the cell geometry handed to TXT_Setup is 6x12 pixels, 16 columns by 6 rows.
TEST(FontPicture, IsA24BitBottomUpGridOfTheCodes32To127) {
    const int cellW = 6, cellH = 12, columns = 16, rows = 6;
    std::vector<uint8_t> d;
    ASSERT_TRUE(readBytes(Template + "/graphics/Font.bmp", d));
    ASSERT_GE(d.size(), 54u);
    EXPECT_EQ(d[0], 'B');
    EXPECT_EQ(d[1], 'M');
    const int offset = le32(d, 10), width = le32(d, 18), height = le32(d, 22);
    EXPECT_EQ(le32(d, 14), 40); // BITMAPINFOHEADER
    EXPECT_EQ(le16(d, 28), 24); // bits per pixel
    EXPECT_EQ(le32(d, 30), 0);  // uncompressed
    ASSERT_EQ(width, columns * cellW);
    ASSERT_EQ(height, rows * cellH); // positive: bottom row first
    EXPECT_EQ(width % 4, 0);
    const size_t rowBytes = (size_t(width) * 3 + 3) & ~size_t(3);
    ASSERT_GE(d.size(), size_t(offset) + rowBytes * height);

    // Screen pixel (x, y) of the picture, top row 0, as drawn: nonzero for glyph ink.
    const auto ink = [&](int x, int y) {
        const size_t at = offset + rowBytes * (height - 1 - y) + 3 * x;
        return d[at] | d[at + 1] | d[at + 2];
    };
    const auto cell = [&](int code) {
        std::vector<bool> c;
        const int g = code - 32, cx = (g % columns) * cellW, cy = (g / columns) * cellH;
        for (int y = 0; y < cellH; y++)
            for (int x = 0; x < cellW; x++) c.push_back(ink(cx + x, cy + y) != 0);
        return c;
    };
    const auto inkRows = [&](int code, int& top, int& bottom) {
        const std::vector<bool> c = cell(code);
        top = cellH, bottom = -1;
        for (int i = 0; i < cellW * cellH; i++)
            if (c[i]) top = std::min(top, i / cellW), bottom = std::max(bottom, i / cellW);
    };
    for (bool b : cell(' ')) EXPECT_FALSE(b) << "the space cell is blank";
    std::set<std::vector<bool>> glyphs;
    for (int code = 33; code <= 126; code++) {
        const std::vector<bool> c = cell(code);
        EXPECT_NE(std::count(c.begin(), c.end(), true), 0) << "no ink for code " << code;
        glyphs.insert(c);
    }
    EXPECT_EQ(glyphs.size(), 94u) << "every printable code has a glyph of its own";
    // Right way up: an underscore sits low in its cell, a caret and an apostrophe high.
    int top, bottom;
    inkRows('_', top, bottom);
    EXPECT_GE(top, cellH / 2);
    for (int code : {'^', '\''}) {
        inkRows(code, top, bottom);
        EXPECT_LT(bottom, cellH / 2) << char(code);
    }
    Surface s = loadPicture(Template + "/graphics/Font.bmp");
    ASSERT_TRUE(s) << SDL_GetError();
    EXPECT_EQ(s->format->BitsPerPixel, 24);
}
