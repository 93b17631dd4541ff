// ostra texture: pictures to the engine's 32x32 RGB565 raw textures and back.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <stb_image.h>
#include <stb_image_resize.h>

#include "commands.h"
#include "common.h"

namespace ostra {

namespace {

const char* const TextureHelp =
    "Usage: ostra texture IN.png OUT.raw [--fit] [--force]\n"
    "       ostra texture IN.raw OUT.png\n"
    "\n"
    "A picture in any common format (PNG, BMP, JPEG, TGA, GIF, PSD, PNM, ...) becomes a raw\n"
    "texture: 2048 bytes, 32 rows of 32 little-endian RGB565 texels, top row first. Each\n"
    "8-bit channel goes to the nearest of the 32 (red, blue) or 64 (green) levels:\n"
    "red = (r x 31 + 127) / 255, green = (g x 63 + 127) / 255, blue = (b x 31 + 127) / 255,\n"
    "rounded down. In a picture with an alpha channel, a pixel under half opacity (alpha\n"
    "below 128) becomes texel 0, which the handheld leaves transparent, and an opaque pixel\n"
    "that would become 0 becomes 0x0020 (the lowest green step, still black) so that it is\n"
    "drawn; in a picture without alpha, black stays 0.\n"
    "The picture must be 32x32 unless --fit is given: --fit crops the middle square (the\n"
    "odd pixel of a crop going to the right and bottom) and scales it to 32x32 with a box\n"
    "filter in sRGB space: averaged areas when shrinking, repeated pixels when growing.\n"
    "OUT must end in .raw; --force writes the raw texels under any other name.\n"
    "\n"
    "A file whose name ends in .raw becomes a 32x32 RGB picture, each level expanded to the\n"
    "nearest 8-bit value (level x 255 / 31 or / 63, rounded), so a texture converted to PNG\n"
    "and back is unchanged. The name of OUT chooses the format: .png, .bmp, .tga, or .jpg and\n"
    ".jpeg for JPEG (quality 95, which does not keep every texel), in any case; another\n"
    "ending is refused.\n"
    "\n";

constexpr int Side = 32;

int rawToPicture(const std::string& in, const std::string& out, PictureFormat type) {
    const char* const name = "texture";
    Z3D_FileResult loaded = Z3D_LoadTextureChecked(in.c_str(), 0);
    if (loaded != Z3D_FileOK)
        return fail(StatusUnreadable, name,
                    format("cannot read the raw texture %s: %s (a raw texture is exactly 2048 "
                           "bytes)",
                           in.c_str(), Z3D_FileReason(loaded)));
    if (uint64_t extra = Z3D_FileExtraBytes())
        note(name, format("note: %s is longer than 2048 bytes; the %llu byte%s after the 1,024 "
                          "texels %s ignored",
                          in.c_str(), static_cast<unsigned long long>(extra), extra == 1 ? "" : "s",
                          extra == 1 ? "is" : "are"));
    unsigned char rgb[Side * Side * 3];
    for (int i = 0; i < Side * Side; i++) rgb8FromRgb565(Texture[i], &rgb[i * 3]);
    std::vector<unsigned char> encoded;
    if (!encodePicture(type, Side, Side, rgb, encoded))
        return fail(StatusCannotWrite, name, "cannot encode the picture for " + out);
    std::string error;
    if (!replaceFile(out, encoded.data(), encoded.size(), error))
        return fail(StatusCannotWrite, name, error);
    return StatusOK;
}

int pictureToRaw(const std::string& in, const std::string& out, bool fit) {
    const char* const name = "texture";
    FILE* file = std::fopen(in.c_str(), "rb");
    if (!file) return fail(StatusUnreadable, name, "cannot open " + in + ": " + strerror(errno));
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load_from_file(file, &width, &height, &channels, 4);
    std::fclose(file);
    if (!pixels)
        return fail(StatusUnreadable, name,
                    "cannot read " + in + " as a picture: " + stbi_failure_reason());
    std::vector<unsigned char> rgba(pixels, pixels + size_t(width) * size_t(height) * 4);
    stbi_image_free(pixels);

    if (width != Side || height != Side) {
        if (!fit)
            return fail(StatusDoesNotFit, name,
                        format("%s is %dx%d pixels; a texture is 32x32 (--fit scales and crops "
                               "it)",
                               in.c_str(), width, height));
        const int side = std::min(width, height);
        const int x0 = (width - side) / 2, y0 = (height - side) / 2;
        std::vector<unsigned char> square(Side * Side * 4);
        if (!stbir_resize_uint8_generic(&rgba[(size_t(y0) * size_t(width) + size_t(x0)) * 4], side,
                                        side, width * 4, square.data(), Side, Side, Side * 4, 4, 3,
                                        0, STBIR_EDGE_CLAMP, STBIR_FILTER_BOX,
                                        STBIR_COLORSPACE_SRGB, nullptr))
            return fail(StatusUnreadable, name, "cannot scale " + in);
        rgba.swap(square);
    }

    const bool hasAlpha = channels == 2 || channels == 4;
    for (int i = 0; i < Side * Side; i++) {
        const unsigned char* p = &rgba[size_t(i) * 4];
        uint16_t texel = rgb565FromRgb8(p[0], p[1], p[2]);
        if (hasAlpha) {
            if (p[3] < 128)
                texel = 0;
            else if (texel == 0)
                texel = 0x0020;
        }
        Texture[i] = texel;
    }
    Z3D_FileResult saved = Z3D_SaveTextureChecked(out.c_str(), 0);
    if (saved != Z3D_FileOK)
        return fail(StatusCannotWrite, name, "cannot write " + out + ": " + Z3D_FileReason(saved));
    return StatusOK;
}

} // namespace

int runTexture(int argc, char** argv, int first) {
    const char* const name = "texture";
    Arguments args;
    std::string error;
    if (!parseArguments(argc, argv, first, {}, {"fit", "force"}, args, error))
        return fail(StatusUsage, name, error + "; see ostra texture --help");
    if (args.help) {
        std::fputs(TextureHelp, stdout);
        std::fputs(StatusHelp, stdout);
        return StatusOK;
    }
    if (args.operands.size() != 2)
        return fail(StatusUsage, name,
                    "needs an input and an output file; see ostra texture "
                    "--help");
    const std::string& in = args.operands[0];
    const std::string& out = args.operands[1];
    if (isRawName(in)) {
        if (args.has("fit"))
            return fail(StatusUsage, name, "--fit is for pictures; a raw texture is 32x32");
        PictureFormat type;
        if (!pictureFormatFor(out, type))
            return fail(StatusUsage, name,
                        format("%s: a raw texture becomes a picture whose name ends in %s, "
                               "which chooses its format",
                               out.c_str(), PictureExtensions));
        return rawToPicture(in, out, type);
    }
    // Raw texels under a picture's name would look like a broken picture to every viewer.
    if (!isRawName(out) && !args.has("force"))
        return fail(StatusUsage, name,
                    format("%s: a raw texture's name ends in .raw (--force writes the raw "
                           "texels under another name)",
                           out.c_str()));
    return pictureToRaw(in, out, args.has("fit"));
}

} // namespace ostra
