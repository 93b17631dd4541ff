/*
 * Turns the bytes of picture files into pixels, pixels into 32x32 engine texels, and pixels back
 * into encoded pictures, all in memory: no file is opened here. On the way in, decodePicture fills
 * a Picture, texelsOfPicture crops and scales it, and rawTextureBytes lays the texels out as
 * bytes. On the way out, pictureFormatFor picks the format from a name and encodePicture appends
 * the encoded bytes to the caller's vector. The functions keep no state between calls.
 */
#include "pictures.h"
#include "colours.h"
#include "bounds.h"
#include "messages.h"
#include "outputs.h"

#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <strings.h>

namespace ostra {

const char* const PictureExtensions = ".png, .bmp, .tga, .jpg or .jpeg";

// Leaves format untouched when it returns false, so a caller must test the result before using it.
bool pictureFormatFor(const std::string& path, PictureFormat& format) {
    static const struct {
        const char* extension;
        PictureFormat format;
    } known[] = {{".png", PictureFormat::Png},
                 {".bmp", PictureFormat::Bmp},
                 {".tga", PictureFormat::Tga},
                 {".jpg", PictureFormat::Jpeg},
                 {".jpeg", PictureFormat::Jpeg}};
    const std::string extension = extensionOf(path);
    for (const auto& k : known)
        if (strcasecmp(extension.c_str(), k.extension) == 0) {
            format = k.format;
            return true;
        }
    return false;
}

bool isRawName(const std::string& path) {
    return strcasecmp(extensionOf(path).c_str(), ".raw") == 0;
}

bool decodePicture(const unsigned char* bytes, size_t size, Picture& picture, std::string& error) {
    // stb takes the length as an int, so a larger size would not survive the casts below.
    if (size > size_t(INT32_MAX)) {
        error = "the picture is larger than 2 GB";
        return false;
    }
    // When the header cannot be read, the size check is passed over and the load below fails with
    // stb's reason. The product is taken in 64 bits: 4096x4096 still passes, 4097x4096 does not.
    int width = 0, height = 0, channels = 0;
    // A few bytes can claim a picture of gigabytes; the size in its header is checked before
    // anything is decoded.
    if (stbi_info_from_memory(bytes, int(size), &width, &height, &channels) &&
        int64_t(width) * height > PictureMaxPixels) {
        error = format("it is %dx%d pixels, more than the %lld a picture may have", width, height,
                       (long long)PictureMaxPixels);
        return false;
    }
    // The final 4 makes stb deliver RGBA whatever the file holds, while channels still reports the
    // file's own count.
    unsigned char* pixels = stbi_load_from_memory(bytes, int(size), &width, &height, &channels, 4);
    if (!pixels) {
        // In a process within --max-memory a picture too large for what is left is that limit.
        if (std::strcmp(stbi_failure_reason(), "outofmem") == 0) overMemoryIfBounded();
        error = stbi_failure_reason();
        return false;
    }
    picture.width = width;
    picture.height = height;
    // Two channels are grey with alpha, four are RGB with alpha.
    picture.hasAlpha = channels == 2 || channels == 4;
    picture.rgba.assign(pixels, pixels + size_t(width) * size_t(height) * 4);
    stbi_image_free(pixels);
    return true;
}

bool texelsOfPicture(const Picture& picture, uint16_t texels[Z3D_TextureTexels]) {
    constexpr int Side = 32;
    const std::vector<unsigned char>* rgba = &picture.rgba;
    std::vector<unsigned char> square;
    if (picture.width != Side || picture.height != Side) {
        // For 101x64, side is 64 and x0 is 37 / 2 = 18, which drops 18 columns on the left and 19
        // on the right.
        const int side = std::min(picture.width, picture.height);
        const int x0 = (picture.width - side) / 2, y0 = (picture.height - side) / 2;
        square.resize(Side * Side * 4);
        const unsigned char* corner =
            &picture.rgba[(size_t(y0) * size_t(picture.width) + size_t(x0)) * 4];
        // The input stride is that of the whole picture, so each row of the crop skips the columns
        // outside it. Naming channel 3 as alpha, with no flags, weights colours by opacity, so
        // transparent pixels do not tint their neighbours.
        if (!stbir_resize_uint8_generic(corner, side, side, picture.width * 4, square.data(), Side,
                                        Side, Side * 4, 4, 3, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_BOX,
                                        STBIR_COLORSPACE_SRGB, nullptr))
            return false;
        rgba = &square;
    }
    for (int i = 0; i < Side * Side; i++) {
        const unsigned char* p = &(*rgba)[size_t(i) * 4];
        uint16_t texel = rgb565FromRgb8(p[0], p[1], p[2]);
        if (picture.hasAlpha) {
            if (p[3] < 128)
                texel = 0;
            else if (texel == 0)
                texel = 0x0020;
        }
        texels[i] = texel;
    }
    return true;
}

std::vector<unsigned char> rawTextureBytes(const uint16_t texels[Z3D_TextureTexels]) {
    std::vector<unsigned char> bytes;
    for (int i = 0; i < Z3D_TextureTexels; i++) {
        // Shifting and masking fix the byte order on any machine: 0x1234 becomes 0x34, 0x12.
        bytes.push_back((unsigned char)(texels[i] & 0xFF));
        bytes.push_back((unsigned char)(texels[i] >> 8));
    }
    return bytes;
}

bool encodePicture(PictureFormat format, int width, int height, int channels,
                   const unsigned char* pixels, std::vector<unsigned char>& out) {
    // stb may call this many times for one picture, so it adds to what is there; a failed encode
    // can leave part of its output in out.
    auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<unsigned char*>(data);
        auto* into = static_cast<std::vector<unsigned char>*>(context);
        into->insert(into->end(), bytes, bytes + size);
    };
    switch (format) {
    case PictureFormat::Png:
        return stbi_write_png_to_func(append, &out, width, height, channels, pixels,
                                      width * channels) != 0;
    case PictureFormat::Bmp:
        return stbi_write_bmp_to_func(append, &out, width, height, channels, pixels) != 0;
    case PictureFormat::Tga:
        return stbi_write_tga_to_func(append, &out, width, height, channels, pixels) != 0;
    case PictureFormat::Jpeg:
        return stbi_write_jpg_to_func(append, &out, width, height, channels, pixels, 95) != 0;
    }
    return false;
}

} // namespace ostra
