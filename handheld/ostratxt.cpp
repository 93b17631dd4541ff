// Bitmap-font text: the font picture, its cell table and the glyph drawing.
#include "ostratxt.h"
#include "ostra2d.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

uint16_t* AlphaText = nullptr;
int32_t AlphaPos[TxtGlyphs];
int32_t TxtPxWidth = 0;
int32_t TxtPxHeight = 0;
int32_t TxtColumns = 0;
int32_t TxtRows = 0;
int32_t TxtLineJump = 0;
int32_t TxtRowJump = 0;

namespace {

void forgetFont() {
    free(AlphaText);
    AlphaText = nullptr;
    memset(AlphaPos, 0, sizeof AlphaPos);
    TxtPxWidth = TxtPxHeight = TxtColumns = TxtRows = TxtLineJump = TxtRowJump = 0;
}

// Pixel counts above this cannot be addressed with the module's 32-bit offsets.
constexpr long long MaxFontPixels = 0x7FFFFFFF;

} // namespace

void TXT_Setup(const char* file, int width, int height, int rows, int columns) {
    forgetFont();
    if (width <= 0 || height <= 0 || rows <= 0 || columns <= 0) {
        fprintf(stderr, "OstraTxt: %s: cells of %dx%d in %d rows of %d make no font\n", file, width,
                height, rows, columns);
        return;
    }
    const long long pictureWidth = static_cast<long long>(columns) * width;
    const long long pictureHeight = static_cast<long long>(rows) * height;
    if (pictureWidth * pictureHeight > MaxFontPixels ||
        !(AlphaText = static_cast<uint16_t*>(
              calloc(static_cast<size_t>(pictureWidth * pictureHeight), sizeof(uint16_t))))) {
        fprintf(stderr, "OstraTxt: %s: no room for a font picture of %lldx%lld\n", file,
                pictureWidth, pictureHeight);
        return;
    }
    // Whatever the file holds, the block stays as sized: blank where it was not filled.
    if (Video_LoadBMP24(file, static_cast<int>(pictureWidth), static_cast<int>(pictureHeight),
                        AlphaText) != 1)
        fprintf(stderr, "OstraTxt: cannot read all of the font picture %s\n", file);
    TxtPxWidth = width;
    TxtPxHeight = height;
    TxtRows = rows;
    TxtColumns = columns;
    TxtLineJump = static_cast<int32_t>(pictureWidth);
    TxtRowJump = static_cast<int32_t>(height * pictureWidth);
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < columns; j++) {
            const long long cell = static_cast<long long>(columns) * i + j;
            if (cell >= TxtGlyphs) return;
            AlphaPos[cell] = i * TxtRowJump + j * width;
        }
}

void TXT_DrawLetter(int x, int y, int glyph) {
    if (!AlphaText || glyph < 0 || glyph >= TxtGlyphs) return;
    // Only the part of the cell on the screen: 64-bit so that no position can overflow.
    const long long left = x, top = y;
    const long long firstColumn = left < 0 ? -left : 0;
    const long long firstRow = top < 0 ? -top : 0;
    const long long endColumn =
        left + TxtPxWidth > ScreenWidth ? ScreenWidth - left : static_cast<long long>(TxtPxWidth);
    const long long endRow =
        top + TxtPxHeight > ScreenHeight ? ScreenHeight - top : static_cast<long long>(TxtPxHeight);
    const uint16_t* cell = AlphaText + AlphaPos[glyph];
    for (long long i = firstRow; i < endRow; i++)
        for (long long j = firstColumn; j < endColumn; j++) {
            const uint16_t p = cell[i * TxtLineJump + j];
            if (p != 0) Video_DrawPixel(static_cast<int>(left + j), static_cast<int>(top + i), p);
        }
}

int TXT_DrawText(int x, int y, const char* text) {
    if (x < 0 || y < 0 || !text) return -1;
    const size_t length = strlen(text);
    // Once a cell would pass the right edge every later one does too, so the walk can stop
    // there; it also keeps x far from overflowing.
    for (size_t i = 0; i < length && x <= ScreenWidth - TxtPxWidth; i++) {
        const unsigned k = static_cast<unsigned char>(text[i]);
        if (k >= 32 && k <= 127 && y <= ScreenHeight - TxtPxHeight)
            TXT_DrawLetter(x, y, static_cast<int>(k) - 32);
        x += TxtPxWidth + 1;
    }
    return static_cast<int>(length) - 1;
}

void TXT_Clean() {
    forgetFont();
}
