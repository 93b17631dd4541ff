// RGB565 conversions from and to 8-bit and fractional channels.
#ifndef OSTRA_TOOL_COLOURS_H
#define OSTRA_TOOL_COLOURS_H

#include <cstdint>

namespace ostra {

// Colours. 8-bit channels are rounded to the nearest RGB565 level, and expanded back to the
// nearest 8-bit value, so a 565 colour survives the trip to 8 bits and back unchanged.

uint16_t rgb565FromRgb8(int r, int g, int b);               // channels 0..255
uint16_t rgb565FromUnit(double r, double g, double b);      // channels 0..1, clamped
void rgb8FromRgb565(uint16_t colour, unsigned char rgb[3]); // each 0..255
// The 565 channels as fractions: red / 31, green / 63, blue / 31.
void unitFromRgb565(uint16_t colour, double rgb[3]);

} // namespace ostra

#endif
