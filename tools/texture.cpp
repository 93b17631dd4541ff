// ostra texture: pictures to the engine's 32x32 RGB565 raw textures and back.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "commands.h"
#include "bounds.h"
#include "common.h"

namespace ostra {

namespace {

// The sizes, defaults and formulas here are written out as text, so a change to the code that
// applies them needs the same change here. The formulas round to the nearest level: a red of 128
// gives (128 x 31 + 127) / 255 = 4095 / 255, which rounds down to 16, where the exact value is
// 15.56.
const char* const TextureHelp =
    "Usage: ostra texture IN.png OUT.raw [--fit] [--force] [--max-memory SIZE]\n"
    "                     [--max-cpu-seconds N] [--max-file-size SIZE]\n"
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
    "OUT must end in .raw; --force writes the raw texels under any other name. A picture of\n"
    "more than 16,777,216 pixels (4096 x 4096) is refused from its header, unread.\n"
    "The picture is decoded within limits that end the command with status 4:\n"
    "  --max-memory SIZE      memory it may take beyond its start (default 1G)\n"
    "  --max-cpu-seconds N    CPU time for the picture (default 30)\n"
    "  --max-file-size SIZE   size of IN, checked before it is read (default 64M)\n"
    "SIZE is bytes, or a number with K, M or G.\n"
    "\n"
    "A file whose name ends in .raw becomes a 32x32 RGB picture, each level expanded to the\n"
    "nearest 8-bit value (level x 255 / 31 or / 63, rounded), so a texture converted to PNG\n"
    "and back is unchanged. The name of OUT chooses the format: .png, .bmp, .tga, or .jpg and\n"
    ".jpeg for JPEG (quality 95, which does not keep every texel), in any case; another\n"
    "ending is refused.\n"
    "\n";

// The numbers must agree with the Status constants that the functions below hand to fail. A
// picture of the wrong dimensions and a file over its size limit both end with StatusDoesNotFit,
// so they share one entry.
const char* const TextureStatuses =
    "Exit status:\n"
    "  0  done\n"
    "  2  bad arguments, an output name of the wrong kind, or an output that is the input\n"
    "  3  IN cannot be opened or read as a picture or a raw texture, or the picture claims\n"
    "     more than 4096 x 4096 pixels\n"
    "  4  the picture is not 32x32 without --fit, or a limit was reached (--max-memory,\n"
    "     --max-cpu-seconds, --max-file-size)\n"
    "  5  the output could not be written (no old file is changed)\n";

constexpr int Side = 32;

// The loader returns only a result code: the texels arrive in the shared Texture array, from which
// the loop below takes the first 1,024. Nothing may load another texture between the two steps.
// The output is replaced last, so an unreadable input or a failed encoding leaves it alone.
int rawToPicture(const std::string& in, const std::string& out, PictureFormat type) {
    const char* const name = "texture";
    Z3D_FileResult loaded = Z3D_LoadTextureChecked(in.c_str(), 0);
    if (loaded != Z3D_FileOK)
        return fail(StatusUnreadable, name,
                    format("cannot read the raw texture %s: %s (a raw texture is exactly 2048 "
                           "bytes)",
                           shown(in).c_str(), Z3D_FileReason(loaded)));
    // A file that is too long is accepted with a note, unlike one that fails to load. The count is
    // asked for without naming a file, so this must follow the load it is about.
    if (uint64_t extra = Z3D_FileExtraBytes())
        note(name, format("note: %s is longer than 2048 bytes; the %llu byte%s after the 1,024 "
                          "texels %s ignored",
                          shown(in).c_str(), static_cast<unsigned long long>(extra),
                          extra == 1 ? "" : "s", extra == 1 ? "is" : "are"));
    unsigned char rgb[Side * Side * 3];
    // Texels and pixels run in the same row order, three bytes to a pixel: texel 33, the second of
    // the second row, fills bytes 99 to 101 of the 3,072.
    for (int i = 0; i < Side * Side; i++) rgb8FromRgb565(Texture[i], &rgb[i * 3]);
    std::vector<unsigned char> encoded;
    if (!encodePicture(type, Side, Side, 3, rgb, encoded))
        return fail(StatusCannotWrite, name, "cannot encode the picture for " + shown(out));
    std::string error;
    if (!replaceFile(out, encoded.data(), encoded.size(), error))
        return fail(StatusCannotWrite, name, error);
    return StatusOK;
}

// Works in stages that each end the command on failure: open, check the size, set the limits,
// read, decode, scale, write. The descriptor is open only until the reading ends, so each return
// before that point has to close it, and those after it must not.
int pictureToRaw(const std::string& in, const std::string& out, bool fit,
                 const ReadLimits& limits) {
    const char* const name = "texture";
    std::string error;
    uint64_t size = 0;
    int fd = openRegularFile(in, size, error);
    if (fd < 0) return fail(StatusUnreadable, name, error);
    // Sized before anything is read: a file of gigabytes costs nothing.
    if (size > limits.maxFileSize) {
        close(fd);
        return fail(StatusDoesNotFit, name,
                    format("%s is %llu bytes, over the file-size limit of %llu bytes "
                           "(--max-file-size)",
                           shown(in).c_str(), (unsigned long long)size,
                           (unsigned long long)limits.maxFileSize));
    }
    // Set before the buffer is allocated and the picture decoded, the steps whose cost depends on
    // the input. It comes after the size check, so that a file that is too large gets the message
    // naming its own option.
    boundWork(name, in, limits);
    // One byte more than the size shows a file that grew meanwhile, which is read no further.
    std::vector<unsigned char> bytes(size_t(size) + 1);
    size_t got = 0;
    // A read may return less than was asked for, so this goes on until the end of the file or a
    // full buffer. For a file of 100 bytes the buffer holds 101: normally got stops at 100 when
    // read returns 0, and only a file that has grown brings it to 101, which the test after the
    // loop refuses.
    while (got < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return fail(StatusUnreadable, name,
                        "cannot read " + shown(in) + ": " + std::strerror(errno));
        }
        if (n == 0) break;
        got += size_t(n);
    }
    close(fd);
    if (got > size) return fail(StatusUnreadable, name, shown(in) + " grew while it was read");
    // Drops the spare byte, and also the unread tail if the file shrank meanwhile, so that the
    // decoder sees only bytes that were read. For an empty file the length becomes 0.
    bytes.resize(got);
    Picture picture;
    if (!decodePicture(bytes.data(), bytes.size(), picture, error))
        return fail(StatusUnreadable, name, "cannot read " + shown(in) + " as a picture: " + error);
    // The dimensions are known only once the picture is decoded. --fit does no more than lift this
    // check: the call below is the same either way and works from the picture's own size. A 64x32
    // picture therefore stops here without --fit and goes on to be cropped and scaled with it.
    if ((picture.width != Side || picture.height != Side) && !fit)
        return fail(StatusDoesNotFit, name,
                    format("%s is %dx%d pixels; a texture is 32x32 (--fit scales and crops "
                           "it)",
                           shown(in).c_str(), picture.width, picture.height));
    uint16_t texels[Z3D_TextureTexels];
    if (!texelsOfPicture(picture, texels))
        return fail(StatusUnreadable, name, "cannot scale " + shown(in));
    // The whole file is made in memory before the output is touched, so no failure in reading,
    // decoding or scaling can leave a partial texture behind.
    const std::vector<unsigned char> raw = rawTextureBytes(texels);
    if (!replaceFile(out, raw.data(), raw.size(), error))
        return fail(StatusCannotWrite, name, error);
    return StatusOK;
}

} // namespace

// Checks the arguments from the general to the particular, then hands over to one of the two
// conversions, whose status becomes the command's own. The name of the input alone chooses the
// direction; its contents are not looked at here.
int runTexture(int argc, char** argv, int first) {
    const char* const name = "texture";
    Arguments args;
    int status = StatusOK;
    if (!startCommand(argc, argv, first, name, {"max-memory", "max-cpu-seconds", "max-file-size"},
                      {"fit", "force"}, TextureHelp, TextureStatuses, args, status))
        return status;
    ReadLimits limits;
    // The assignment inside the condition is meant: any status but zero ends the command with that
    // status. The overlap check below uses the same form.
    if ((status = parseLimitOptions(args, name, limits))) return status;
    if (args.operands.size() != 2)
        return fail(StatusUsage, name,
                    "needs an input and an output file; see ostra texture "
                    "--help");
    const std::string& in = args.operands[0];
    const std::string& out = args.operands[1];
    // Done before the direction is chosen, because both conversions end by replacing the output
    // file, which would destroy an input of the same name.
    if ((status = refuseOverlaps(name, {in}, {out}))) return status;
    // A raw input needs an output with a picture's ending, so raw to raw is refused as a usage
    // error. --force is not consulted on this path.
    if (isRawName(in)) {
        if (args.has("fit"))
            return fail(StatusUsage, name, "--fit is for pictures; a raw texture is 32x32");
        // Has no value until pictureFormatFor succeeds, so it may be used only after the check
        // below.
        PictureFormat type;
        if (!pictureFormatFor(out, type))
            return fail(StatusUsage, name,
                        format("%s: a raw texture becomes a picture whose name ends in %s, "
                               "which chooses its format",
                               shown(out).c_str(), PictureExtensions));
        return rawToPicture(in, out, type);
    }
    // Raw texels under a picture's name would look like a broken picture to every viewer.
    if (!isRawName(out) && !args.has("force"))
        return fail(StatusUsage, name,
                    format("%s: a raw texture's name ends in .raw (--force writes the raw "
                           "texels under another name)",
                           shown(out).c_str()));
    return pictureToRaw(in, out, args.has("fit"), limits);
}

} // namespace ostra
