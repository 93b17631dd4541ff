// What the sub-commands of the ostra tool share: exit statuses and messages, option parsing,
// RGB565 conversions, the designer's texture-list format, checked model loading and the
// soundness checks, culling normals, and files replaced in one rename.
//
// Messages go to standard error as "ostra <command>: <what>", reports to standard output.
#ifndef OSTRA_TOOL_COMMON_H
#define OSTRA_TOOL_COMMON_H

#include <cstdint>
#include <string>
#include <vector>

#include "ostra3d.h"

namespace ostra {

// ---------------------------------------------------------------------------------------------
// Exit statuses, the same for every sub-command
// ---------------------------------------------------------------------------------------------

enum Status {
    StatusOK = 0,
    StatusUnsound = 1,     // info: the model was read but fails a check
    StatusUsage = 2,       // bad arguments: unknown command or option, missing or bad value
    StatusUnreadable = 3,  // an input cannot be opened or is not what its name says
    StatusDoesNotFit = 4,  // an input was read but exceeds what the engine or designer takes
    StatusCannotWrite = 5, // an output could not be written; no existing file was changed
};

// Prints "ostra <command>: <message>" on standard error and returns status.
int fail(int status, const std::string& command, const std::string& message);

// Prints "ostra <command>: <message>" on standard error for something worth knowing that is no
// failure.
void note(const std::string& command, const std::string& message);

// printf into a std::string.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// A name (of a file, a material, a texture) as messages show it: control characters and DEL
// escaped as \n, \t, \r or \xNN and a backslash doubled, so that no name can drive the
// terminal; cut after 200 characters with "..." so that a huge name cannot flood it.
std::string shown(const std::string& name);

// ---------------------------------------------------------------------------------------------
// Arguments
// ---------------------------------------------------------------------------------------------

// A sub-command's arguments: operands in order and "--name value" (or "--name=value") options.
// Options named in flags take no value. "--help" anywhere sets help.
struct Arguments {
    std::vector<std::string> operands;
    std::vector<std::pair<std::string, std::string>> options; // name without "--", value
    bool help = false;

    bool has(const std::string& name) const;
    const std::string* value(const std::string& name) const; // the last one given, or null
};

// Splits argv[first ..]; an option outside known (value options) and flags is an error, whose
// text lands in error. Returns false on error.
bool parseArguments(int argc, char** argv, int first, const std::vector<std::string>& known,
                    const std::vector<std::string>& flags, Arguments& out, std::string& error);

// The start of every sub-command's driver: its arguments parsed against the options it knows
// (known take a value, flags do not), and on "--help" its help and its own exit statuses
// printed. Returns true to go on; false when the command is done, with status set to exit with.
bool startCommand(int argc, char** argv, int first, const char* command,
                  const std::vector<std::string>& known, const std::vector<std::string>& flags,
                  const char* help, const char* statuses, Arguments& args, int& status);

// Whole decimal numbers, the full text or nothing; false when the text is no integer or lies
// outside lo..hi.
bool parseInt(const std::string& text, long lo, long hi, long& out);
// A list of exactly count integers separated by commas, each in lo..hi.
bool parseIntList(const std::string& text, int count, long lo, long hi, std::vector<long>& out);
// A finite decimal number greater than 0.
bool parsePositive(const std::string& text, double& out);
// A size in bytes: a whole number with an optional K, M or G (times 1024, 1024^2, 1024^3), in
// lo..hi bytes.
bool parseSize(const std::string& text, uint64_t lo, uint64_t hi, uint64_t& out);

// ---------------------------------------------------------------------------------------------
// Colours. 8-bit channels are rounded to the nearest RGB565 level, and expanded back to the
// nearest 8-bit value, so a 565 colour survives the trip to 8 bits and back unchanged.
// ---------------------------------------------------------------------------------------------

uint16_t rgb565FromRgb8(int r, int g, int b);               // channels 0..255
uint16_t rgb565FromUnit(double r, double g, double b);      // channels 0..1, clamped
void rgb8FromRgb565(uint16_t colour, unsigned char rgb[3]); // each 0..255
// The 565 channels as fractions: red / 31, green / 63, blue / 31.
void unitFromRgb565(uint16_t colour, double rgb[3]);

// ---------------------------------------------------------------------------------------------
// Texture lists in the designer's format, read by TexList_Read (texlist.h): names separated by
// white space for slots 0, 1, 2 ..., ended by a word that begins like "end" or by the file's
// end; names are found from the list's folder.
// ---------------------------------------------------------------------------------------------

struct TextureList {
    std::string path;               // the list file as given
    std::vector<std::string> names; // names[slot] as the list writes them, at most 64
    std::vector<std::string> files; // files[slot]: the name found from the list's folder
    size_t ignored = 0;             // names after the 64th, which no slot takes
};

// Reads a list, as the designer does: the first 64 names take the slots, later ones are
// counted in ignored. Returns StatusOK or StatusUnreadable (a missing list, a folder, a FIFO),
// with the reason in error.
int readTextureList(const std::string& path, TextureList& list, std::string& error);
// Adds names to the end of a list's names, just before the word that ends it (or at the end of
// the file), leaving the rest of the file as it was; the list is replaced in one rename. The
// list must have no ignored names. False with the reason in error.
bool addTextureNames(const TextureList& list, const std::vector<std::string>& names,
                     std::string& error);
// The list named by the option --textures, if given: read, with a note on standard error for
// ignored names. Returns StatusOK or the status to exit with (the message already printed).
int readTextureListOption(const Arguments& args, const std::string& command, TextureList& list);

// The file name without its folder and without its last extension: "tex/brick.png" -> "brick".
std::string stem(const std::string& path);

// ---------------------------------------------------------------------------------------------
// Models
// ---------------------------------------------------------------------------------------------

// The designer's arrays and the depth sort hold 256 vertices and 256 triangles.
constexpr int ModelCapacity = 256;
// Coordinates must stay within +-32767 and so must every vertex's distance from the origin,
// so that no turned coordinate overflows the engine's 16.16 products.
constexpr int CoordinateLimit = 32767;

struct ModelData {
    Model3D header{};
    std::vector<PolyPoint3D> points;
    std::vector<DeltaList3D> triangles;
};

// Loads through the engine's checked load, capacity 256. Returns StatusOK, StatusUnreadable
// (cannot open, short, long, negative counts) or StatusDoesNotFit (counts above 256), with the
// reason in error.
int loadModel(const std::string& path, ModelData& model, std::string& error);

// One thing a loaded model breaks among what the engine and the designer rely on. Structural
// problems (a corner that names no vertex) make the model meaningless; the others make
// drawing it unsafe.
struct Problem {
    bool structural;
    std::string text;
};
std::vector<Problem> checkModel(const ModelData& model);

// The culling normals of Normals_Compute (normals.h): (P2 - P1) x (P3 - P1), within +-32767.
std::vector<CullVector3D> cullingNormals(const ModelData& model);

// ---------------------------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------------------------

// Writes bytes to a temporary file beside path, flushed, and renames it over path once complete
// (SafeFile_ReplaceWith, safefiles.h: links followed, write-protected files refused), so an
// existing file survives any failure. False on failure, with the system's reason in error.
bool replaceFile(const std::string& path, const void* bytes, size_t size, std::string& error);

// One output of a command: its name and its whole contents.
struct OutputFile {
    std::string path;
    std::string bytes;
};
// Every output of one command, all or nothing: each written to a temporary beside it, all
// flushed (file and folder), and only then renamed over their targets; on any failure no old
// file has changed and no temporary stays (SafeFile_Commit). False on failure, with the file and
// the system's reason in error.
bool replaceFiles(const std::vector<OutputFile>& outputs, std::string& error);

// What a command reads: its first operand and the texture list of --textures, if given.
std::vector<std::string> inputsOf(const Arguments& args);

// Refuses, with status StatusUsage and its message printed, an output that is the same file as
// an input or as another output: the same device and inode, or the same path once every link
// is resolved. Run before anything is read, so that a slip of the keyboard costs nothing.
// Returns StatusOK when every output is a file of its own.
int refuseOverlaps(const std::string& command, const std::vector<std::string>& inputs,
                   const std::vector<std::string>& outputs);

// Opens path for reading without waiting on a FIFO or a device and checks that it is a regular
// file. Returns the descriptor (close-on-exec), or -1 with error set to "cannot open WHAT NAME:
// REASON" or "WHAT NAME is not a regular file" (what as "the texture list ", or ""). size
// receives the file's length.
int openRegularFile(const std::string& path, uint64_t& size, std::string& error,
                    const std::string& what = "");

// The bytes of a model file: the header, the vertices and the triangles as they lie in memory,
// which is the file format on the little-endian machines that run the engine.
std::vector<uint8_t> modelBytes(const ModelData& model);
// path with its extension (from the last '.' after the last '/') replaced by extension.
std::string withExtension(const std::string& path, const std::string& extension);
// The extension of path, its '.' included, as written ("" when it has none).
std::string extensionOf(const std::string& path);

// ---------------------------------------------------------------------------------------------
// Pictures written by the name's extension, in any case: .png, .bmp, .tga, .jpg or .jpeg.
// ---------------------------------------------------------------------------------------------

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
