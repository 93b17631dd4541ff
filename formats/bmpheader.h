// BmpHeader - a BMP picture's size, read from its headers before anything decodes it.
//
// Used where BMP pictures are loaded: the designer's pictures and the engine's BMP texture
// loader (before SDL sees them) and the handheld demo's font (before the text module allocates
// for it). A header costs a few bytes to read and says how much a decoder would allocate, so a
// picture of a few bytes that declares 30000x30000 pixels is refused at once. Plain C++, no SDL.
#ifndef OSTRA_BMPHEADER_H
#define OSTRA_BMPHEADER_H

#include <cstdint>
#include <cstdio>

constexpr int BmpHeader_MaxSide = 4096; // pixels, in each direction

// Reasons beside the errno values and SafeFile's codes.
constexpr int BmpHeader_NotBmp = -100;   // "not a BMP picture"
constexpr int BmpHeader_TooLarge = -101; // "larger than 4096x4096 pixels"

struct BmpHeader {
    int32_t width, height; // pixels; height is positive whether rows run up or down
    int bitsPerPixel;      // 1, 4, 8, 16, 24 or 32
    uint32_t compression;  // 0 none, 1 and 2 run-length, 3 bit fields ...; 0 for old headers
};

// Reads the file header and the size fields of the info header from the start of file, and
// leaves file at its start again. 0, or the reason: a read error (errno), BmpHeader_NotBmp
// (no "BM", a header too short, a width or height of 0 or less), BmpHeader_TooLarge.
int BmpHeader_Read(FILE* file, BmpHeader& header);
// The same on the file at path, which is opened without blocking and must be a regular file.
int BmpHeader_ReadFile(const char* path, BmpHeader& header);
// The text for a reason of these calls (SafeFile_Reason for the others).
const char* BmpHeader_Reason(int reason);

#endif
