// Pictures the ostra tool reads and writes, and raw textures made from them.
#ifndef OSTRA_TOOL_PICTURES_H
#define OSTRA_TOOL_PICTURES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ostra3d.h"

namespace ostra {

// Pictures written by the name's extension, in any case: .png, .bmp, .tga, .jpg or .jpeg.

enum class PictureFormat { Png, Bmp, Tga, Jpeg };
// The extensions a picture output may have, for messages.
extern const char* const PictureExtensions;

// The format that an output's name asks for; false for any other extension.
bool pictureFormatFor(const std::string& path, PictureFormat& format);
// True when the name ends in .raw, in any case: the engine's raw texture files.
bool isRawName(const std::string& path);
// A picture as 8-bit RGBA pixels, top row first.
struct Picture {
    int width = 0, height = 0;
    bool hasAlpha = false; // the file had an alpha channel
    std::vector<unsigned char> rgba;
};
// Pictures of more pixels than this (4096 x 4096, 64 MB decoded) are refused unread.
constexpr int64_t PictureMaxPixels = int64_t(4096) * 4096;
// Decodes a picture file's bytes in any format stb reads (PNG, BMP, JPEG, TGA, GIF, PSD, PNM,
// ...), at most PictureMaxPixels. False with the reason in error.
bool decodePicture(const unsigned char* bytes, size_t size, Picture& picture, std::string& error);
// The 32x32 RGB565 texels of a picture: a 32x32 picture as it is, any other's middle square
// (the odd pixel of a crop going right and down) scaled to 32x32 with a box filter in sRGB
// space. Channels go to the nearest level; with alpha, pixels under half opacity become 0 (the
// handheld's transparent texel) and opaque ones that would be 0 become 0x0020. False only when
// the scaling fails.
bool texelsOfPicture(const Picture& picture, uint16_t texels[Z3D_TextureTexels]);
// A raw texture file's 2048 bytes: the texels little-endian, row by row.
std::vector<unsigned char> rawTextureBytes(const uint16_t texels[Z3D_TextureTexels]);

// width x height pixels of channels (3: RGB, 4: RGBA) bytes, top row first, encoded in format
// (JPEG at quality 95, the only lossy one) and appended to out. False when the encoder fails.
bool encodePicture(PictureFormat format, int width, int height, int channels,
                   const unsigned char* pixels, std::vector<unsigned char>& out);

} // namespace ostra

#endif
