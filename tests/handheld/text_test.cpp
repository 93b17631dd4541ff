// Bitmap-font text on the handheld's back buffer, with font pictures built here byte by byte.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bmpfile.h"
#include "ostratxt.h"
#include "target.h"

namespace {

// The font's colours: each 8-bit channel 0 or 255, so each converts exactly.
struct Ink {
    Rgb rgb;
    uint16_t rgb565;
};
const Ink Inks[] = {{{255, 0, 0}, 0xF800},    {{0, 255, 0}, 0x07E0},   {{0, 0, 255}, 0x001F},
                    {{255, 255, 0}, 0xFFE0},  {{0, 255, 255}, 0x07FF}, {{255, 0, 255}, 0xF81F},
                    {{255, 255, 255}, 0xFFFF}};

// A font picture of columns x rows cells of w x h pixels. Pixel (i, j) of cell g is lit when
// (g + 3i + j) % 4 == 0, in ink (g + i + j) % 7, so neighbouring cells differ; cells listed in
// blank stay black.
struct FontFixture {
    int w, h, rows, columns;
    std::vector<int> blank;

    int width() const { return columns * w; }
    int height() const { return rows * h; }
    bool isBlank(int g) const {
        for (int b : blank)
            if (b == g) return true;
        return false;
    }
    // The picture pixel at column px, row py: black or one of the inks.
    const Ink* ink(int px, int py) const {
        int g = (py / h) * columns + px / w, i = py % h, j = px % w;
        if (isBlank(g) || (g + 3 * i + j) % 4 != 0) return nullptr;
        return &Inks[(g + i + j) % 7];
    }
    uint16_t colour(int px, int py) const {
        const Ink* k = ink(px, py);
        return k ? k->rgb565 : 0;
    }
    void write(const ScratchFile& file) const {
        std::vector<Rgb> pixels;
        for (int py = 0; py < height(); py++)
            for (int px = 0; px < width(); px++) {
                const Ink* k = ink(px, py);
                pixels.push_back(k ? k->rgb : Rgb{0, 0, 0});
            }
        file.write(bmp24(width(), height(), pixels));
    }
    // Paints cell (row, column) of the picture at screen (x, y) into an expected screen, black
    // pixels left out, clipped to the screen.
    void paint(std::vector<uint16_t>& screen, int cellRow, int cellColumn, int x, int y) const {
        for (int i = 0; i < h; i++)
            for (int j = 0; j < w; j++) {
                uint16_t c = colour(cellColumn * w + j, cellRow * h + i);
                int sx = x + j, sy = y + i;
                if (c && sx >= 0 && sx < 320 && sy >= 0 && sy < 240)
                    screen[size_t(sy * 320 + sx)] = c;
            }
    }
    void paintGlyph(std::vector<uint16_t>& screen, int g, int x, int y) const {
        paint(screen, g / columns, g % columns, x, y);
    }
};

// 16 x 6 cells of 8 x 8, the space (cell 0) black as in a real font.
const FontFixture Font8{8, 8, 6, 16, {0}};

class Text : public testing::Test {
  protected:
    void SetUp() override { target_.clear(0); }
    void TearDown() override { TXT_Clean(); }

    void setup(const FontFixture& font, const char* name = "font.bmp") {
        ScratchFile file(name);
        font.write(file);
        TXT_Setup(file.path(), font.w, font.h, font.rows, font.columns);
    }
    std::vector<uint16_t> screen() {
        std::vector<uint16_t> s(320 * 240);
        for (int y = 0; y < 240; y++)
            for (int x = 0; x < 320; x++) s[size_t(y * 320 + x)] = target_.at(x, y);
        return s;
    }
    static int differences(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
        int n = 0;
        for (size_t i = 0; i < a.size(); i++) n += a[i] != b[i];
        return n;
    }

    TestTarget target_;
};

} // namespace

TEST_F(Text, SetupLaysTheCellsOutRowByRow) {
    // 6 columns x 16 rows of 6 x 5 cells: a 36 x 80 picture.
    setup(FontFixture{6, 5, 16, 6, {}});
    EXPECT_EQ(TxtPxWidth, 6);
    EXPECT_EQ(TxtPxHeight, 5);
    EXPECT_EQ(TxtColumns, 6);
    EXPECT_EQ(TxtRows, 16);
    EXPECT_EQ(TxtLineJump, 36);
    EXPECT_EQ(TxtRowJump, 180);
    EXPECT_EQ(AlphaPos[0], 0);
    EXPECT_EQ(AlphaPos[5], 30);
    EXPECT_EQ(AlphaPos[6], 180);
    EXPECT_EQ(AlphaPos[7], 180 + 6); // one row of cells down, one cell across
    EXPECT_EQ(AlphaPos[95], 15 * 180 + 5 * 6);
    ASSERT_NE(AlphaText, nullptr);
    EXPECT_EQ(AlphaText[0], Inks[0].rgb565); // cell 0, pixel (0, 0): lit, ink 0
}

TEST_F(Text, DrawTextPlacesEachCharacterInItsCell) {
    setup(Font8);
    struct Draw {
        int glyph, x, y;
    };
    struct Case {
        int x, y;
        std::string text;
        int result;
        std::vector<Draw> draws;
    };
    const Case cases[] = {
        {10, 10, "AB", 1, {{33, 10, 10}, {34, 19, 10}}},
        {312, 0, "A", 0, {{33, 312, 0}}},                 // ends at column 319
        {313, 0, "AB", 1, {}},                            // A would pass 319, B at 322 too
        {303, 0, "ABC", 2, {{33, 303, 0}, {34, 312, 0}}}, // C at 321 is left out
        {0, 0, "A\nB", 2, {{33, 0, 0}, {34, 18, 0}}},     // the line feed leaves a cell empty
        {0, 0, " A", 1, {{33, 9, 0}}},                    // a black space still advances
        {0, 232, "A", 0, {{33, 0, 232}}},                 // ends at row 239
        {0, 233, "A", 0, {}},
        {0,
         0,
         "\x1f\x80"
         "A\x7f",
         3,
         {{33, 18, 0}, {95, 27, 0}}}, // 31 and 128 skipped, 127 drawn
        {-1, 0, "AB", -1, {}},
        {0, -1, "AB", -1, {}},
        {5, 5, "", -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "\"" << c.text << "\" at (" << c.x << ", " << c.y << ")");
        target_.clear(0);
        std::vector<uint16_t> want(320 * 240, 0);
        for (const Draw& d : c.draws) Font8.paintGlyph(want, d.glyph, d.x, d.y);
        EXPECT_EQ(TXT_DrawText(c.x, c.y, c.text.c_str()), c.result);
        EXPECT_EQ(differences(screen(), want), 0);
    }
}

TEST_F(Text, BlackGlyphPixelsLeaveTheScreenAsItWas) {
    setup(Font8);
    target_.clear(0x1234);
    std::vector<uint16_t> want(320 * 240, 0x1234);
    Font8.paintGlyph(want, 33, 100, 50);
    TXT_DrawText(100, 50, "A");
    EXPECT_EQ(differences(screen(), want), 0);
}

TEST_F(Text, DrawLetterClipsAtTheEdgesAndIgnoresGlyphsOutOfRange) {
    setup(Font8);
    struct Case {
        int x, y, glyph;
        bool drawn;
    };
    const Case cases[] = {
        {-3, -2, 33, true}, {316, 236, 40, true}, {-7, 100, 41, true}, {100, 239, 42, true},
        {320, 0, 43, true}, // wholly off: nothing to paint, nothing written
        {-8, -8, 44, true}, {10, 10, 96, false},  {10, 10, -1, false}, {10, 10, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "glyph " << c.glyph << " at (" << c.x << ", " << c.y << ")");
        target_.clear(0);
        std::vector<uint16_t> want(320 * 240, 0);
        if (c.drawn) Font8.paintGlyph(want, c.glyph, c.x, c.y);
        TXT_DrawLetter(c.x, c.y, c.glyph);
        EXPECT_EQ(differences(screen(), want), 0);
    }
}

TEST_F(Text, CharactersWithoutACellDrawTheFirstCell) {
    // 4 x 2 cells: codes 40 (cell 8) and above have no cell of their own.
    const FontFixture small{8, 8, 2, 4, {}};
    setup(small);
    EXPECT_EQ(AlphaPos[8], 0);
    EXPECT_EQ(AlphaPos[95], 0);
    std::vector<uint16_t> want(320 * 240, 0);
    small.paint(want, 0, 0, 0, 0); // "A" (cell 33) draws cell 0
    small.paint(want, 1, 3, 9, 0); // "'" (code 39, cell 7) has its own
    EXPECT_EQ(TXT_DrawText(0, 0, "A'"), 1);
    EXPECT_EQ(differences(screen(), want), 0);
}

TEST_F(Text, MoreThan96CellsUseTheFirst96) {
    // 10 x 10 cells of 4 x 4: cells 96 to 99 exist in the picture but not in the table.
    const FontFixture big{4, 4, 10, 10, {}};
    setup(big);
    EXPECT_EQ(AlphaPos[95], 9 * 160 + 5 * 4);
    std::vector<uint16_t> want(320 * 240, 0);
    big.paint(want, 9, 5, 20, 30);
    TXT_DrawLetter(20, 30, 95);
    EXPECT_EQ(differences(screen(), want), 0);
}

TEST_F(Text, ASecondSetupReplacesTheFirstFont) {
    setup(Font8, "first.bmp");
    const FontFixture small{8, 8, 2, 4, {}};
    setup(small, "second.bmp");
    EXPECT_EQ(TxtColumns, 4);
    EXPECT_EQ(TxtRows, 2);
    EXPECT_EQ(AlphaPos[50], 0); // the first font's cell 50 is gone
    std::vector<uint16_t> want(320 * 240, 0);
    small.paint(want, 1, 1, 40, 40);
    TXT_DrawLetter(40, 40, 5);
    EXPECT_EQ(differences(screen(), want), 0);
}

TEST_F(Text, AFontThatCannotBeReadDrawsNothing) {
    testing::internal::CaptureStderr();
    TXT_Setup("/nonexistent/ostra/Font.bmp", 8, 8, 6, 16);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("/nonexistent/ostra/Font.bmp"), std::string::npos) << err;
    EXPECT_EQ(TxtPxWidth, 8);
    EXPECT_EQ(TXT_DrawText(0, 0, "Hello"), 4);
    EXPECT_EQ(target_.countNot(0), 0);
}

TEST_F(Text, NoFontMeansNothingDrawn) {
    struct Case {
        int w, h, rows, columns;
    };
    for (Case c : {Case{0, 8, 6, 16}, Case{8, -1, 6, 16}, Case{8, 8, 0, 16}, Case{8, 8, 6, -4}}) {
        testing::internal::CaptureStderr();
        TXT_Setup("unused.bmp", c.w, c.h, c.rows, c.columns);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(AlphaText, nullptr);
        TXT_DrawText(0, 0, "Hello");
        TXT_DrawLetter(0, 0, 40);
        EXPECT_EQ(target_.countNot(0), 0);
    }

    setup(Font8);
    TXT_Clean();
    EXPECT_EQ(AlphaText, nullptr);
    EXPECT_EQ(TXT_DrawText(0, 0, "AB"), 1);
    TXT_DrawLetter(0, 0, 33);
    EXPECT_EQ(target_.countNot(0), 0);
}
