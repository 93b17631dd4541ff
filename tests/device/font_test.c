/* The kit's font layout against the kit's own font picture, from a C program built with the
 * README's C line and run in the kit's workspace folder: the picture's size is the named cells'
 * (its BMP header), and set up from the named constants, the space's cell is blank and every
 * letter's cell has ink. */
#include <stdio.h>

#include "ostra2d.h"
#include "ostratxt.h"

static int failures;

static void check(int condition, const char* what, int glyph) {
    if (!condition) {
        printf("glyph %d: %s\n", glyph, what);
        failures++;
    }
}

/* Pixels of glyph's cell, as drawn at the top left of the back buffer, that are not black. */
static int ink(int glyph, int rows, int columns) {
    int x, y, n = 0;
    Video_Cls(0);
    TXT_DrawLetter(0, 0, glyph);
    for (y = 0; y < rows; y++)
        for (x = 0; x < columns; x++) n += bb[y * ScreenWidth + x] != 0;
    return n;
}

/* A little-endian 32-bit word of the file at offset. */
static long word(FILE* file, long offset) {
    unsigned char b[4] = {0, 0, 0, 0};
    if (fseek(file, offset, SEEK_SET) != 0 || fread(b, 1, 4, file) != 4) return -1;
    return (long)b[0] | (long)b[1] << 8 | (long)b[2] << 16 | (long)b[3] << 24;
}

int main(void) {
    int glyph;
    FILE* picture = fopen("graphics/Font.bmp", "rb");
    check(picture != 0, "no graphics/Font.bmp", -1);
    if (!picture) return 1;
    check(word(picture, 18) == TxtFontColumns * TxtFontCellWidth, "the picture's width", -1);
    check(word(picture, 22) == TxtFontRows * TxtFontCellHeight, "the picture's height", -1);
    fclose(picture);

    Video_Setup();
    TXT_Setup("graphics/Font.bmp", TxtFontCellWidth, TxtFontCellHeight, TxtFontRows,
              TxtFontColumns);
    check(AlphaText != 0, "the font did not load", -1);
    check(TxtFontColumns * TxtFontRows == TxtGlyphs, "the cells are not the 96 glyphs", -1);
    if (!AlphaText) return 1;
    check(ink(0, TxtFontCellHeight, TxtFontCellWidth) == 0, "the space's cell has ink", 0);
    for (glyph = 'A' - 32; glyph <= 'Z' - 32; glyph++)
        check(ink(glyph, TxtFontCellHeight, TxtFontCellWidth) > 5, "a letter without ink", glyph);
    for (glyph = 'a' - 32; glyph <= 'z' - 32; glyph++)
        check(ink(glyph, TxtFontCellHeight, TxtFontCellWidth) > 5, "a letter without ink", glyph);
    printf("font layout: %s\n", failures ? "checks failed" : "every check held");
    return failures ? 1 : 0;
}
