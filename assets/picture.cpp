/*
 * Colours are computed in double and brought back to bytes through clampByte, so mix, shade and
 * hsv round and saturate alike. A Picture keeps its pixels in one row-major vector, top row first;
 * fill clamps its ranges and writes the vector directly, while line, blend and paste go through
 * set, which drops points outside. The BMP writers build the whole file in memory, header first,
 * then the colour masks of the 16-bit form, then the rows from the bottom up, and hand it to
 * writeAll in one piece.
 */
#include "picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Rounds halves away from zero (127.5 gives 128) and only then clamps, so v itself must fit an
// int.
int clampByte(double v) {
    return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
}

// Low byte first, as BMP fields are stored: 0x1234 becomes 34 12. Bits above the sixteenth are
// dropped.
void put16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// File header and BITMAPINFOHEADER; the caller appends masks (if any) and the rows.
std::vector<uint8_t> bmpHeader(int width, int height, int bits, uint32_t compression,
                               uint32_t extra, uint32_t rowBytes) {
    std::vector<uint8_t> out;
    // extra counts the bytes between the headers and the rows; the three masks take 12, which puts
    // the rows at byte 66.
    const uint32_t offset = 14 + 40 + extra;
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
    out.push_back('B');
    out.push_back('M');
    put32(out, offset + imageBytes);
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, static_cast<uint32_t>(width));
    put32(out, static_cast<uint32_t>(height)); // positive: bottom row first
    put16(out, 1);
    put16(out, static_cast<unsigned>(bits));
    put32(out, compression);
    put32(out, imageBytes);
    put32(out, 2835); // 72 dots per inch, as picture tools expect
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    return out;
}

bool writeAll(const std::vector<uint8_t>& bytes, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // A short write still goes on to fclose, so the handle is released; buffered data may fail to
    // reach the disk only at that close, hence both results count.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool closed = std::fclose(f) == 0;
    return written && closed;
}

} // namespace

// The channels promote to int, so b.r - a.r may be negative. A t outside 0..1 extrapolates until
// clampByte stops it.
Rgb mix(Rgb a, Rgb b, double t) {
    return rgb(clampByte(a.r + (b.r - a.r) * t), clampByte(a.g + (b.g - a.g) * t),
               clampByte(a.b + (b.b - a.b) * t));
}

Rgb shade(Rgb c, double f) {
    return rgb(clampByte(c.r * f), clampByte(c.g * f), clampByte(c.b * f));
}

uint16_t toRgb565(Rgb c) {
    // Adding 127, about half the divisor, turns truncation into rounding: 128 gives 4095 / 255 =
    // 16.
    const unsigned r = (c.r * 31u + 127u) / 255u;
    const unsigned g = (c.g * 63u + 127u) / 255u;
    const unsigned b = (c.b * 31u + 127u) / 255u;
    return static_cast<uint16_t>(r << 11 | g << 5 | b);
}

Rgb fromRgb565(uint16_t v) {
    // The same rounding in reverse: 16 widens to 4095 / 31 = 132, which toRgb565 turns back into
    // 16.
    const unsigned r = v >> 11, g = (v >> 5) & 63, b = v & 31;
    return rgb((r * 255 + 15) / 31, (g * 255 + 31) / 63, (b * 255 + 15) / 31);
}

Rgb hsv(double hue, double saturation, double value) {
    double h = std::fmod(hue, 360.0);
    // fmod keeps the sign of the hue, so -30 becomes 330 here.
    if (h < 0) h += 360.0;
    const double c = value * saturation;
    // c is the strongest channel and x the one rising or falling within the 60-degree sector. Hue
    // 90 at full saturation and value has x = 0.5 in sector 1, giving (128, 255, 0).
    const double x = c * (1 - std::fabs(std::fmod(h / 60.0, 2.0) - 1));
    const double m = value - c;
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(h / 60.0)) {
    case 0:
        r = c, g = x;
        break;
    case 1:
        r = x, g = c;
        break;
    case 2:
        g = c, b = x;
        break;
    case 3:
        g = x, b = c;
        break;
    case 4:
        r = x, b = c;
        break;
    default:
        r = c, b = x;
        break;
    }
    return rgb(clampByte((r + m) * 255), clampByte((g + m) * 255), clampByte((b + m) * 255));
}

// Both sizes are widened before the product, so it can't overflow int; a negative size would
// become a huge count.
Picture::Picture(int width, int height, Rgb fill)
    : width_(width), height_(height),
      pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), fill) {}

Rgb Picture::get(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return rgb(0, 0, 0);
    return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Picture::set(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * width_ + x] = c;
}

void Picture::blend(int x, int y, Rgb c, double coverage) {
    if (coverage <= 0) return;
    set(x, y, mix(get(x, y), c, std::min(coverage, 1.0)));
}

// With both ends clamped the index needs no further check, and a reversed range draws nothing.
void Picture::fill(int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = std::max(y0, 0); y <= std::min(y1, height_ - 1); y++)
        for (int x = std::max(x0, 0); x <= std::min(x1, width_ - 1); x++)
            pixels_[static_cast<size_t>(y) * width_ + x] = c;
}

void Picture::frame(int x0, int y0, int x1, int y1, Rgb c) {
    fill(x0, y0, x1, y0, c);
    fill(x0, y1, x1, y1, c);
    fill(x0, y0, x0, y1, c);
    fill(x1, y0, x1, y1, c);
}

// Bresenham's line with one error term for all directions, dy being kept negative. Both steps test
// the same e2, so a diagonal move is possible: (0,0) to (2,1) sets (0,0), (1,1) and (2,1). Equal
// ends set one pixel.
void Picture::line(int x0, int y0, int x1, int y1, Rgb c) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        set(x0, y0, c);
        if (x0 == x1 && y0 == y1) return;
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}

void Picture::paste(const Picture& source, int x, int y, bool keyBlack) {
    for (int sy = 0; sy < source.height(); sy++)
        for (int sx = 0; sx < source.width(); sx++) {
            const Rgb c = source.get(sx, sy);
            if (keyBlack && c == rgb(0, 0, 0)) continue;
            set(x + sx, y + sy, c);
        }
}

bool writeBmp565(const Picture& picture, const std::string& path) {
    // Rows are padded to a multiple of 4 bytes: 3 pixels take 6 bytes and are stored as 8.
    const uint32_t rowBytes = (static_cast<uint32_t>(picture.width()) * 2 + 3) & ~3u;
    std::vector<uint8_t> out =
        bmpHeader(picture.width(), picture.height(), 16, 3 /* BI_BITFIELDS */, 12, rowBytes);
    // Red, green, blue is the order a reader expects; these are the 12 extra bytes announced to
    // bmpHeader.
    put32(out, 0xF800);
    put32(out, 0x07E0);
    put32(out, 0x001F);
    for (int y = picture.height() - 1; y >= 0; y--) {
        const size_t start = out.size();
        for (int x = 0; x < picture.width(); x++) put16(out, toRgb565(picture.get(x, y)));
        while (out.size() - start < rowBytes) out.push_back(0);
    }
    return writeAll(out, path);
}

bool writeBmp24(const Picture& picture, const std::string& path) {
    const uint32_t rowBytes = (static_cast<uint32_t>(picture.width()) * 3 + 3) & ~3u;
    std::vector<uint8_t> out = bmpHeader(picture.width(), picture.height(), 24, 0, 0, rowBytes);
    for (int y = picture.height() - 1; y >= 0; y--) {
        const size_t start = out.size();
        for (int x = 0; x < picture.width(); x++) {
            const Rgb c = picture.get(x, y);
            // 24-bit BMP pixels are stored blue first.
            out.push_back(c.b);
            out.push_back(c.g);
            out.push_back(c.r);
        }
        while (out.size() - start < rowBytes) out.push_back(0);
    }
    return writeAll(out, path);
}
