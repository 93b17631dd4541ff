// Console bitmap fonts (PSF1 and PSF2, plain or gzip-compressed) for the artwork's labels and
// the handheld's font picture. Glyphs are found by Unicode code point through the font's own
// table; a font without a table is taken to be in code-point order.
#ifndef OSTRA_ASSETS_FONT_H
#define OSTRA_ASSETS_FONT_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "picture.h"

class ConsoleFont {
  public:
    // Reads the font; false with a message in error when the file is missing or malformed.
    bool load(const std::string& path, std::string& error);

    int width() const { return width_; }   // cell width in pixels
    int height() const { return height_; } // cell height in pixels
    bool has(uint32_t code) const { return glyphOf_.count(code) != 0; }
    // Pixel (x, y) of the cell of code; false for a code the font lacks.
    bool ink(uint32_t code, int x, int y) const;

    // Rows from the top of the cell that the ink of text spans (first and last, inclusive); -1
    // and -1 for text without ink.
    void inkRows(const std::string& text, int& top, int& bottom) const;
    // Columns the ink of text spans, counted from the left of its first cell.
    void inkColumns(const std::string& text, int& left, int& right) const;

    // Draws text with the top-left of its first cell at (x, y), one cell per character.
    void draw(Picture& picture, int x, int y, const std::string& text, Rgb colour) const;
    // Draws text so that its ink is centred on (cx, cy) (rounded up and to the left).
    void drawCentred(Picture& picture, int cx, int cy, const std::string& text, Rgb colour) const;

  private:
    int width_ = 0, height_ = 0, rowBytes_ = 0, glyphBytes_ = 0;
    std::vector<uint8_t> glyphs_;
    std::map<uint32_t, int> glyphOf_;
};

#endif
