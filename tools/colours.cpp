#include "colours.h"

#include <cmath>

namespace ostra {

namespace {

// Nearest level of a channel with levels 0..top for an 8-bit value. 255 is odd and top * c * 2
// even, so no value lies halfway between two levels.
int levelFromByte(int value, int top) {
    return (value * top + 127) / 255;
}
// Nearest 8-bit value of a level; no halfway cases either (top is odd).
int byteFromLevel(int level, int top) {
    return (level * 255 + top / 2) / top;
}

int levelFromUnit(double value, int top) {
    if (!(value > 0)) return 0; // also catches NaN
    if (value >= 1) return top;
    return int(std::lround(value * top));
}

uint16_t pack(int r, int g, int b) {
    return uint16_t(r << 11 | g << 5 | b);
}

} // namespace

uint16_t rgb565FromRgb8(int r, int g, int b) {
    return pack(levelFromByte(r, 31), levelFromByte(g, 63), levelFromByte(b, 31));
}

uint16_t rgb565FromUnit(double r, double g, double b) {
    return pack(levelFromUnit(r, 31), levelFromUnit(g, 63), levelFromUnit(b, 31));
}

void rgb8FromRgb565(uint16_t colour, unsigned char rgb[3]) {
    rgb[0] = (unsigned char)byteFromLevel(colour >> 11, 31);
    rgb[1] = (unsigned char)byteFromLevel((colour >> 5) & 63, 63);
    rgb[2] = (unsigned char)byteFromLevel(colour & 31, 31);
}

void unitFromRgb565(uint16_t colour, double rgb[3]) {
    rgb[0] = (colour >> 11) / 31.0;
    rgb[1] = ((colour >> 5) & 63) / 63.0;
    rgb[2] = (colour & 31) / 31.0;
}

} // namespace ostra
