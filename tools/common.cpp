/*
 * Turns command lines into checked values, loads and checks models, reads and extends texture
 * lists, converts colours and pictures, and writes output files. A sub-command starts in
 * startCommand; the loaders after it return an exit status or a bool and put the reason into an
 * error text, which fail() prints while handing the status back. Finished output is built as bytes
 * in memory and goes to replaceFiles, which prepares the whole set before it commits.
 * refuseOverlaps has to run before that, because the writing functions do not compare their paths
 * with the inputs. The functions share no changing state of their own.
 */
#include "common.h"
#include "commands.h"

#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <strings.h>

#include <sys/stat.h>
#include <unistd.h>

#include "normals.h"
#include "safefiles.h"
#include "texlist.h"

namespace ostra {

// The numbers are typed into the text, so a status whose value or meaning changes has to be
// changed here too.
const char* const StatusHelp = "Exit status:\n"
                               "  0  done (info: the model is sound)\n"
                               "  1  info only: the model was read but fails a check\n"
                               "  2  bad arguments\n"
                               "  3  an input cannot be opened or read\n"
                               "  4  an input was read but does not fit the engine or designer\n"
                               "  5  an output could not be written (an old file is kept)\n";

namespace {

// The length of the well-formed UTF-8 character that starts at text[i] (2 to 4 bytes, no
// overlong form, surrogate or code point above U+10FFFF), or 0 when the bytes there are not one.
size_t utf8Length(const std::string& text, size_t i) {
    // The cast matters where char is signed: a byte such as 0xC2 would be negative and match none
    // of the ranges below.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII. A byte
    // that matches no range, ASCII and stray continuation bytes included, leaves n at 0.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        // Only the second byte needs a narrower range. After E0 it starts at A0, which shuts out
        // overlong forms; after ED it ends at 9F, which shuts out surrogates: ED A0 80 would be
        // U+D800, and A0 is above 9F, so the result is 0.
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        // The same for four bytes: F0 needs at least 90 to get past U+FFFF, and F4 at most 8F to
        // stay within U+10FFFF.
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    }
    // A character cut off by the end of the text counts as malformed. This also keeps the loop
    // below, and a caller that looks at text[i + 1] after a nonzero result, inside the string.
    if (n == 0 || i + n > text.size()) return 0;
    for (size_t k = 1; k < n; k++) {
        const unsigned char b = static_cast<unsigned char>(text[i + k]);
        if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return 0;
    }
    return n;
}

// Control characters escaped: C0 and DEL as \n, \t, \r or \xNN, C1 (U+0080..U+009F, which some
// terminals also obey) as \u0080..\u009F, and every byte that is not part of a well-formed UTF-8
// character as \xNN (a lone 0x9B is the control sequence introducer to a terminal that takes
// 8-bit controls). With names, a backslash is doubled too, so that an escape in a message cannot
// be mistaken for one in the name; at most limit characters are kept, then "...".
std::string escaped(const std::string& text, bool name, size_t limit) {
    std::string out;
    // Counts characters of the input, not bytes of the output: a three-byte character or one that
    // becomes \xNN counts as one, so the result can be longer than limit.
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); i++) {
        // Tested before a further character is taken, so a text of exactly limit characters comes
        // back whole and only the next one brings the dots. With npos as limit the test never
        // succeeds.
        if (characters++ == limit) return out + "...";
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const size_t n = utf8Length(text, i);
            if (n == 0)
                out += format("\\x%02X", c);
            else if (c == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F)
                out += format("\\u%04X", static_cast<unsigned char>(text[i + 1]));
            else
                out.append(text, i, n);
            // Skips the continuation bytes already dealt with. After a malformed byte nothing is
            // skipped, so the scan resumes at the very next byte and can still find a good
            // character there.
            if (n > 0) i += n - 1;
        } else if (c == '\n' && name) {
            out += "\\n";
        } else if (c == '\t' && name) {
            out += "\\t";
        } else if (c == '\r' && name) {
            out += "\\r";
        } else if (c == '\\' && name) {
            // Done for names only. A whole message may hold names that went through shown(), and
            // doubling here would turn their \n into \\n.
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7F) {
            // In a whole message, where name is false, line breaks and tabs end up here as well: a
            // newline prints as \x0A, which keeps the message on one line.
            out += format("\\x%02X", c);
        } else {
            out += char(c);
        }
    }
    return out;
}

} // namespace

// Every message is made printable as a whole as well, in case a name reached it unescaped.
int fail(int status, const std::string& command, const std::string& message) {
    // The text is passed as an argument to a fixed pattern, so a percent sign in a file name is
    // printed and not read as a conversion.
    std::fprintf(stderr, "ostra %s: %s\n", command.c_str(),
                 escaped(message, false, std::string::npos).c_str());
    // Handing the status back lets a caller report and leave in one statement, as in "return
    // fail(...)".
    return status;
}

// Prints in the same form as fail() but yields no status, for remarks after which the command
// carries on.
void note(const std::string& command, const std::string& message) {
    std::fprintf(stderr, "ostra %s: %s\n", command.c_str(),
                 escaped(message, false, std::string::npos).c_str());
}

// Meant for names put into a message, one name at a time. It must not be applied twice to the same
// name, because the second pass would double the backslashes of the first.
std::string shown(const std::string& name) {
    return escaped(name, true, 200);
}

// Works in two passes: the first vsnprintf only measures, the second writes into a string of that
// size. The arguments must match the pattern as for printf, so a std::string has to be passed with
// c_str().
std::string format(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    // The measuring pass uses up args, so the writing pass needs a copy taken beforehand.
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, pattern, args);
    va_end(args);
    // A negative length, vsnprintf's sign of an encoding error, gives an empty string. The size
    // passed below is one more than the text because vsnprintf counts the final zero, which lands
    // on the string's own terminator.
    std::string text(length > 0 ? size_t(length) : 0, '\0');
    if (length > 0) std::vsnprintf(&text[0], text.size() + 1, pattern, again);
    va_end(again);
    return text;
}

// ---------------------------------------------------------------------------------------------
// Arguments
// ---------------------------------------------------------------------------------------------

bool Arguments::has(const std::string& name) const {
    // A flag is stored with an empty value, so the test is for a null pointer and not for an empty
    // string.
    return value(name) != nullptr;
}

// The search runs through to the end, so the last use of a repeated option wins: after "--size 1
// --size 2" the value is "2". The pointer leads into options and is valid only while that list
// stays unchanged.
const std::string* Arguments::value(const std::string& name) const {
    const std::string* found = nullptr;
    for (const auto& option : options)
        if (option.first == name) found = &option.second;
    return found;
}

// Sorts the arguments into operands, flags and options with a value, in the order given. It stops
// at the first error, and out then keeps what was collected up to that point.
bool parseArguments(int argc, char** argv, int first, const std::vector<std::string>& known,
                    const std::vector<std::string>& flags, Arguments& out, std::string& error) {
    bool optionsEnded = false;
    for (int i = first; i < argc; i++) {
        std::string arg = argv[i];
        // Anything too short to be "--" plus a name is an operand, so "-", "-5" and "-x" are
        // operands and not options. After a lone "--" even "--name" is one.
        if (optionsEnded || arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
            if (arg == "--") {
                optionsEnded = true;
                continue;
            }
            out.operands.push_back(arg);
            continue;
        }
        std::string name = arg.substr(2), value;
        bool inlineValue = false;
        // Splits at the first equals sign only, so "--textures=a=b" gives the value "a=b".
        size_t equals = name.find('=');
        if (equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            inlineValue = true;
        }
        // Parsing goes on after --help, so a later mistake still ends in an error and the help is
        // not printed.
        if (name == "help") {
            out.help = true;
            continue;
        }
        if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
            if (inlineValue) {
                error = "option --" + name + " takes no value";
                return false;
            }
            out.options.emplace_back(name, "");
            continue;
        }
        // Checked before a value is taken, so an unknown option is reported as unknown even when
        // it stands last.
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            error = "unknown option --" + name;
            return false;
        }
        if (!inlineValue) {
            if (i + 1 >= argc) {
                error = "option --" + name + " needs a value";
                return false;
            }
            // Takes the next argument whatever it looks like, so "--textures --help" makes
            // "--help" the value. Advancing i keeps the loop from reading it again.
            value = argv[++i];
        }
        out.options.emplace_back(name, value);
    }
    return true;
}

// True means the command should go on with args. False means it is finished and should return
// status: either a usage error, already printed, or help that was asked for.
bool startCommand(int argc, char** argv, int first, const char* command,
                  const std::vector<std::string>& known, const std::vector<std::string>& flags,
                  const char* help, const char* statuses, Arguments& args, int& status) {
    std::string error;
    if (!parseArguments(argc, argv, first, known, flags, args, error)) {
        status =
            fail(StatusUsage, command, error + "; see ostra " + std::string(command) + " --help");
        return false;
    }
    if (args.help) {
        // Help goes to standard output because it was requested, while errors go to standard error
        // through fail().
        std::fputs(help, stdout);
        std::fputs(statuses, stdout);
        status = StatusOK;
        return false;
    }
    return true;
}

// Accepts a decimal number within lo..hi, both included, and leaves out alone on failure. The
// whole text must be used up: "12x" stops at the x and is refused, though strtol does skip leading
// spaces.
bool parseInt(const std::string& text, long lo, long hi, long& out) {
    if (text.empty()) return false;
    // strtol sets errno on overflow but never clears it, so a value left by an earlier call would
    // look like a failure.
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < lo || value > hi) return false;
    out = value;
    return true;
}

// Needs exactly count numbers, each within lo..hi. The list is built in values, so out changes
// only when all of it is good.
bool parseIntList(const std::string& text, int count, long lo, long hi, std::vector<long>& out) {
    std::vector<long> values;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        long value;
        // For the last piece comma is npos and the length becomes huge; substr cuts it to what is
        // left. An empty piece fails in parseInt, so "1,,2" and "1,2," are both refused.
        if (!parseInt(text.substr(start, comma - start), lo, hi, value)) return false;
        values.push_back(value);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (int(values.size()) != count) return false;
    out = values;
    return true;
}

bool parsePositive(const std::string& text, double& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // strtod also reads "inf" and "nan", hence the test for a finite value. An overflow such as
    // "1e999" shows in errno, and zero and negative numbers fail the last test.
    if (errno != 0 || *end != '\0' || !std::isfinite(value) || !(value > 0)) return false;
    out = value;
    return true;
}

bool parseSize(const std::string& text, uint64_t lo, uint64_t hi, uint64_t& out) {
    // strtoull accepts a minus sign and wraps the result round to a huge number, so the text must
    // begin with a digit. This also rules out leading spaces and a plus sign.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0) return false;
    // Whatever follows the digits has to be exactly one unit letter or nothing: "4K" is 4 << 10 =
    // 4096, while "4KB" and "4 K" are refused.
    const std::string unit = end;
    int shift = 0;
    if (unit == "K" || unit == "k")
        shift = 10;
    else if (unit == "M" || unit == "m")
        shift = 20;
    else if (unit == "G" || unit == "g")
        shift = 30;
    else if (!unit.empty())
        return false;
    // Compares before shifting, because the shift could drop high bits and make a huge size look
    // small. With hi = 4096, "5K" fails here since 4096 >> 10 is 4.
    if (value > (hi >> shift)) return false;
    const uint64_t bytes = uint64_t(value) << shift;
    if (bytes < lo || bytes > hi) return false;
    out = bytes;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------------------------

namespace {

// Nearest level of a channel with levels 0..top for an 8-bit value. 255 is odd and top * c * 2
// even, so no value lies halfway between two levels.
int levelFromByte(int value, int top) {
    // Adding 127, half of 255 rounded down, turns the truncating division into rounding: 128 with
    // top 31 gives (3968 + 127) / 255 = 16. A value of 0..255 stays within 0..top.
    return (value * top + 127) / 255;
}
// Nearest 8-bit value of a level; no halfway cases either (top is odd).
int byteFromLevel(int level, int top) {
    // Level 16 of 31 gives (4080 + 15) / 31 = 132, and levelFromByte turns 132 back into 16.
    // Levels lie at least four byte values apart, so this round trip keeps each level.
    return (level * 255 + top / 2) / top;
}

// Values outside 0..1 are clamped, which also keeps infinities away from lround. Halves round up
// here: 0.5 with top 31 is 15.5 and becomes 16.
int levelFromUnit(double value, int top) {
    if (!(value > 0)) return 0; // also catches NaN
    if (value >= 1) return top;
    return int(std::lround(value * top));
}

// Nothing is masked, so r and b must be within 0..31 and g within 0..63; a larger level would
// spill into the bits of its neighbour.
uint16_t pack(int r, int g, int b) {
    return uint16_t(r << 11 | g << 5 | b);
}

} // namespace

// Expects channels of 0..255 and does not clamp them, unlike rgb565FromUnit. Green has 6 bits and
// so 63 as its top level, the others 5 bits and 31.
uint16_t rgb565FromRgb8(int r, int g, int b) {
    return pack(levelFromByte(r, 31), levelFromByte(g, 63), levelFromByte(b, 31));
}

uint16_t rgb565FromUnit(double r, double g, double b) {
    return pack(levelFromUnit(r, 31), levelFromUnit(g, 63), levelFromUnit(b, 31));
}

// Each channel is stretched to the full range, so 0xF800 becomes 255, 0, 0 and white becomes 255
// in all three; shifting alone would stop at 248 or 252.
void rgb8FromRgb565(uint16_t colour, unsigned char rgb[3]) {
    rgb[0] = (unsigned char)byteFromLevel(colour >> 11, 31);
    rgb[1] = (unsigned char)byteFromLevel((colour >> 5) & 63, 63);
    rgb[2] = (unsigned char)byteFromLevel(colour & 31, 31);
}

// Divides by the top level, so the brightest level is exactly 1.0, and rgb565FromUnit gives the
// same colour back.
void unitFromRgb565(uint16_t colour, double rgb[3]) {
    rgb[0] = (colour >> 11) / 31.0;
    rgb[1] = ((colour >> 5) & 63) / 63.0;
    rgb[2] = (colour & 31) / 31.0;
}

// ---------------------------------------------------------------------------------------------
// Texture lists
// ---------------------------------------------------------------------------------------------

int readTextureList(const std::string& path, TextureList& list, std::string& error) {
    TexList read;
    if (int reason = TexList_Read(path.c_str(), read)) {
        error = format("cannot open the texture list %s: %s", shown(path).c_str(),
                       SafeFile_Reason(reason));
        return StatusUnreadable;
    }
    // Reached only after a successful read, so a failed one leaves the caller's list as it was.
    // Starting from an empty list drops names left from an earlier read.
    list = TextureList();
    list.path = path;
    // Names and files are appended together, so the same index in both means the same slot.
    for (int slot = 0; slot < read.count; slot++) {
        list.names.push_back(read.names[slot]);
        list.files.push_back(read.files[slot]);
    }
    list.ignored = size_t(read.ignored);
    // The strings have been copied into the list by now, so nothing in it depends on read any
    // longer.
    TexList_Free(read);
    return StatusOK;
}

// Adds names to the file by editing its text, so existing words and spacing stay as they are. The
// list must be the one read from this file, because its path and its number of names decide where
// the new ones go.
bool addTextureNames(const TextureList& list, const std::vector<std::string>& names,
                     std::string& error) {
    FILE* file = std::fopen(list.path.c_str(), "rb");
    if (!file) {
        error =
            format("cannot open the texture list %s: %s", list.path.c_str(), std::strerror(errno));
        return false;
    }
    std::string text;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
    // fread returns 0 both at the end and on an error. Without this test a half-read file would be
    // written back and lose its tail.
    const bool readFault = std::ferror(file) != 0;
    std::fclose(file);
    if (readFault) {
        error = format("cannot read the texture list %s", list.path.c_str());
        return false;
    }
    // The names take the first list.names.size() words; a word after them is the one that
    // ended the list (no name is ignored when names are added), and the new ones go before it.
    size_t marker = std::string::npos, words = 0;
    for (size_t at = 0; at < text.size() && marker == std::string::npos;) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) at++;
        size_t end = at;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) end++;
        // words counts the words before this one. With two names in the list and the text "a b
        // end", the third word finds words == 2, so marker is 4, and adding c gives "a b c", a
        // line break and "end".
        if (end > at && words++ == list.names.size()) marker = at;
        at = end;
    }
    std::string added;
    // Each new name ends its own line, which also parts the last one from the word at the marker.
    // When there is no marker, a line break is put first if the text does not already end in white
    // space, or the first new name would join the last old one.
    for (const std::string& name : names) added += name + "\n";
    if (marker != std::string::npos)
        text.insert(marker, added);
    else
        text +=
            (text.empty() || std::isspace(static_cast<unsigned char>(text.back())) ? "" : "\n") +
            added;
    return replaceFile(list.path, text.data(), text.size(), error);
}

int readTextureListOption(const Arguments& args, const std::string& command, TextureList& list) {
    const std::string* path = args.value("textures");
    // The option may be left out; the list then stays as the caller passed it.
    if (!path) return StatusOK;
    std::string error;
    int status = readTextureList(*path, list, error);
    if (status != StatusOK) return fail(status, command, error);
    // Surplus names are no error: the command is told about them and goes on with those that fit.
    if (list.ignored > 0)
        note(command, format("note: the texture list %s names %zu more than the %d slots; they "
                             "are ignored",
                             shown(*path).c_str(), list.ignored, Z3D_TextureSlots));
    return StatusOK;
}

// Both kinds of slash end a folder. Only the last extension goes, so "a/b.tar.gz" gives "b.tar",
// and a leading dot is kept as part of the name, so ".hidden" stays whole.
std::string stem(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// ---------------------------------------------------------------------------------------------
// Models
// ---------------------------------------------------------------------------------------------

int loadModel(const std::string& path, ModelData& model, std::string& error) {
    ModelData loaded;
    // The loader fills plain arrays and gets their capacity, so both are made as large as a model
    // may be and cut to the real counts afterwards.
    loaded.points.resize(ModelCapacity);
    loaded.triangles.resize(ModelCapacity);
    Z3D_FileResult result = Z3D_LoadModelChecked(path.c_str(), loaded.header, loaded.points.data(),
                                                 loaded.triangles.data(), ModelCapacity);
    if (result == Z3D_FileOK) {
        // Makes the vector sizes agree with the counts in the header, which checkModel and
        // modelBytes depend on.
        loaded.points.resize(size_t(loaded.header.PointCount));
        loaded.triangles.resize(size_t(loaded.header.PolyCount));
        model = std::move(loaded);
        return StatusOK;
    }
    if (result == Z3D_FileOverCapacity) {
        // The file is opened again just for its first two 32-bit numbers, so that the message can
        // say how large the model is. If they cannot be read in full both are shown as 0, not one
        // real and one stale.
        int32_t counts[2] = {0, 0};
        int fd = -1;
        if (SafeFile_OpenRead(path.c_str(), &fd) == 0) {
            if (pread(fd, counts, sizeof counts, 0) != ssize_t(sizeof counts))
                counts[0] = counts[1] = 0;
            close(fd);
        }
        error = format("%s holds %d vertices and %d triangles; a model holds at most %d of each",
                       shown(path).c_str(), counts[0], counts[1], ModelCapacity);
        return StatusDoesNotFit;
    }
    error = format("cannot read the model %s: %s", shown(path).c_str(), Z3D_FileReason(result));
    return StatusUnreadable;
}

// Gathers all findings instead of stopping at the first. The leading flag of a Problem is true
// only for a triangle corner that is not a vertex; the other findings carry false.
std::vector<Problem> checkModel(const ModelData& model) {
    std::vector<Problem> problems;
    const Model3D& h = model.header;
    const struct {
        char axis;
        int32_t stage, angle;
    } turns[] = {
        {'X', h.RotXStage, h.AngleX}, {'Y', h.RotYStage, h.AngleY}, {'Z', h.RotZStage, h.AngleZ}};
    // An angle is looked at only when its stage is 1 to 3; with other stages any angle passes.
    for (const auto& turn : turns)
        if (turn.stage >= 1 && turn.stage <= 3 && (turn.angle < 0 || turn.angle > 359))
            problems.push_back({false, format("Angle%c %d is outside 0..359 (Rot%cStage is %d)",
                                              turn.axis, turn.angle, turn.axis, turn.stage)});

    const int64_t limit2 = int64_t(CoordinateLimit) * CoordinateLimit;
    for (size_t i = 0; i < model.points.size(); i++) {
        const PolyPoint3D& p = model.points[i];
        const int32_t coordinates[3] = {p.X, p.Y, p.Z};
        bool inRange = true;
        for (int k = 0; k < 3; k++)
            if (coordinates[k] < -CoordinateLimit || coordinates[k] > CoordinateLimit) {
                problems.push_back({false, format("vertex %zu: %c = %d is outside +-%d", i,
                                                  "XYZ"[k], coordinates[k], CoordinateLimit)});
                inRange = false;
            }
        // Only coordinates within +-32767 get here, so the squares sum well inside 64 bits.
        if (!inRange) continue;
        int64_t d2 = int64_t(p.X) * p.X + int64_t(p.Y) * p.Y + int64_t(p.Z) * p.Z;
        // A vertex can pass the test of each coordinate and still fail here: (30000, 30000, 0)
        // lies 42426.4 from the origin. Equality counts as too far, and comparing squares keeps
        // that decision free of rounding.
        if (d2 >= limit2)
            problems.push_back({false, format("vertex %zu lies %.1f from the origin, not under %d",
                                              i, std::sqrt(double(d2)), CoordinateLimit)});
    }

    for (size_t i = 0; i < model.triangles.size(); i++) {
        const DeltaList3D& t = model.triangles[i];
        const int32_t corners[3] = {t.P1, t.P2, t.P3};
        // Compares with the header's PointCount, not with points.size(). In a model without
        // vertices each corner is reported.
        for (int k = 0; k < 3; k++)
            if (corners[k] < 0 || corners[k] >= h.PointCount)
                problems.push_back({true, format("triangle %zu: P%d = %d is not a vertex (0..%d)",
                                                 i, k + 1, corners[k], h.PointCount - 1)});
        const int32_t texels[6] = {t.U1, t.V1, t.U2, t.V2, t.U3, t.V3};
        // The array alternates U and V, so k % 2 picks the letter and k / 2 + 1 the corner: k = 3
        // is V2. The test applies to untextured triangles as well.
        for (int k = 0; k < 6; k++)
            if (texels[k] < 0 || texels[k] > 31)
                problems.push_back({false, format("triangle %zu: %c%d = %d is outside 0..31", i,
                                                  k % 2 ? 'V' : 'U', k / 2 + 1, texels[k])});
        // The engine fills from the texture only when UseTexture is 1, but the designer's
        // preview shows the texture whenever it is nonzero.
        if (t.UseTexture != 0 && (t.TextureNo < 0 || t.TextureNo >= Z3D_TextureSlots))
            problems.push_back(
                {false, format("triangle %zu: TextureNo %d is outside 0..63 (UseTexture is %d)", i,
                               t.TextureNo, t.UseTexture)});
    }
    return problems;
}

std::vector<CullVector3D> cullingNormals(const ModelData& model) {
    // Sized beforehand because Normals_Compute gets only a bare pointer for its results.
    std::vector<CullVector3D> normals(model.triangles.size());
    Normals_Compute(model.points.data(), int(model.points.size()), model.triangles.data(),
                    int(model.triangles.size()), normals.data());
    return normals;
}

// ---------------------------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------------------------

namespace {

// Who a path is for the overlap check: its device and inode when it exists, and its path with
// every link resolved (for a file not there yet, its folder's resolved path and its name).
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    // Stays empty when not even the folder can be resolved; sameFile then ignores it, so two such
    // paths do not pass for one file.
    std::string resolved;
};

FileIdentity identify(const std::string& path) {
    FileIdentity id;
    struct stat st;
    // stat follows links, so a link and its target get the same device and inode.
    if (stat(path.c_str(), &st) == 0) {
        id.exists = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
    }
    char real[PATH_MAX];
    if (realpath(path.c_str(), real)) {
        id.resolved = real;
        return id;
    }
    const size_t slash = path.rfind('/');
    // The slash is kept so that a file directly under the root gets "/" as its folder and not an
    // empty string. A bare name belongs to the current folder.
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (realpath(folder.c_str(), real)) id.resolved = std::string(real) + "/" + name;
    return id;
}

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
    // The inode finds hard links, whose resolved paths differ. The resolved path finds outputs
    // that do not exist yet: "a.png" and "./a.png" both resolve to the current folder plus
    // "/a.png".
    if (a.exists && b.exists && a.device == b.device && a.inode == b.inode) return true;
    return !a.resolved.empty() && a.resolved == b.resolved;
}

} // namespace

// Only the first operand counts as an input, along with the texture list if one was named. Other
// files a command reads have to be added by the caller.
std::vector<std::string> inputsOf(const Arguments& args) {
    std::vector<std::string> inputs;
    if (!args.operands.empty()) inputs.push_back(args.operands[0]);
    if (const std::string* list = args.value("textures")) inputs.push_back(*list);
    return inputs;
}

int refuseOverlaps(const std::string& command, const std::vector<std::string>& inputs,
                   const std::vector<std::string>& outputs) {
    // Each path is looked up once, before any comparison, and keeps the index of its name for the
    // messages.
    std::vector<FileIdentity> in, out;
    for (const std::string& path : inputs) in.push_back(identify(path));
    for (const std::string& path : outputs) out.push_back(identify(path));
    for (size_t o = 0; o < outputs.size(); o++) {
        for (size_t i = 0; i < inputs.size(); i++)
            if (sameFile(out[o], in[i]))
                return fail(StatusUsage, command,
                            format("the output %s is the input %s; it would be overwritten",
                                   shown(outputs[o]).c_str(), shown(inputs[i]).c_str()));
        // Looking only at earlier outputs compares each pair once and never an output with itself.
        for (size_t other = 0; other < o; other++)
            if (sameFile(out[o], out[other]))
                return fail(StatusUsage, command,
                            format("the outputs %s and %s are one file",
                                   shown(outputs[other]).c_str(), shown(outputs[o]).c_str()));
    }
    return StatusOK;
}

// On success the caller owns the descriptor and has to close it; on failure the result is -1 and
// error is set. The text in what is put straight before the name, so unless empty it should end in
// a space.
int openRegularFile(const std::string& path, uint64_t& size, std::string& error,
                    const std::string& what) {
    int fd = -1;
    int reason = SafeFile_OpenRead(path.c_str(), &fd);
    if (reason == SafeFile_NotRegular || reason == EISDIR) {
        error = what + shown(path) + " is not a regular file";
        return -1;
    }
    if (reason) {
        error = "cannot open " + what + shown(path) + ": " + SafeFile_Reason(reason);
        return -1;
    }
    struct stat st;
    // A size of 0 can also mean that fstat failed, so it does not prove that the file is empty.
    size = fstat(fd, &st) == 0 ? uint64_t(st.st_size) : 0;
    return fd;
}

bool replaceFile(const std::string& path, const void* bytes, size_t size, std::string& error) {
    return replaceFiles({{path, std::string(static_cast<const char*>(bytes), size)}}, error);
}

// Three stages for the whole set: begin each file, write each file, then commit them together. A
// failure in the first two means that none of them is committed.
bool replaceFiles(const std::vector<OutputFile>& outputs, std::string& error) {
    std::vector<SafeFile_Replace> files(outputs.size());
    size_t begun = 0;
    int reason = 0;
    const std::string* failing = nullptr;
    // begun counts only the files whose start succeeded. If the third of four fails, it stays 2,
    // and exactly those two are abandoned below.
    for (; begun < outputs.size(); begun++) {
        failing = &outputs[begun].path;
        reason = SafeFile_Begin(files[begun], outputs[begun].path.c_str(), SafeFile_FollowLinks);
        if (reason) break;
    }
    for (size_t i = 0; i < begun && !reason; i++) {
        failing = &outputs[i].path;
        reason = SafeFile_Write(files[i], outputs[i].bytes.data(), outputs[i].bytes.size());
    }
    if (reason) {
        SafeFile_Abandon(files.data(), int(begun));
    } else {
        // failing still points to the last file written, which would be the wrong one to blame if
        // the commit fails.
        failing = nullptr;
        reason = SafeFile_Commit(files.data(), int(files.size()));
    }
    if (reason) {
        // A failed commit does not say which file failed; name them all.
        std::string names;
        if (failing) {
            names = shown(*failing);
        } else {
            for (const OutputFile& out : outputs)
                names += (names.empty() ? "" : ", ") + shown(out.path);
        }
        error = format("cannot write %s: %s", names.c_str(), SafeFile_Reason(reason));
    }
    return reason == 0;
}

// modelBytes copies the structures just as they lie in memory, so the byte order of the machine
// becomes that of the file.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "model files are little-endian dumps");

// Lays out the header, then the points, then the triangles, with nothing between them. The header
// is copied as it stands, so its PointCount and PolyCount must already match the two vectors.
std::vector<uint8_t> modelBytes(const ModelData& model) {
    std::vector<uint8_t> bytes(sizeof(Model3D) + model.points.size() * sizeof(PolyPoint3D) +
                               model.triangles.size() * sizeof(DeltaList3D));
    uint8_t* at = bytes.data();
    std::memcpy(at, &model.header, sizeof(Model3D));
    at += sizeof(Model3D);
    // An empty vector may return a null pointer, which memcpy must not be given even for a length
    // of 0.
    if (!model.points.empty())
        std::memcpy(at, model.points.data(), model.points.size() * sizeof(PolyPoint3D));
    at += model.points.size() * sizeof(PolyPoint3D);
    if (!model.triangles.empty())
        std::memcpy(at, model.triangles.data(), model.triangles.size() * sizeof(DeltaList3D));
    return bytes;
}

// "out/a.obj" with ".mtl" gives "out/a.mtl". A path without an extension simply gets the new one
// added.
std::string withExtension(const std::string& path, const std::string& extension) {
    return path.substr(0, path.size() - extensionOf(path).size()) + extension;
}

std::string extensionOf(const std::string& path) {
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // The last dot counts only if it comes after the last slash and not directly behind it:
    // "dir.v1/file" and "dir/.hidden" have no extension. The result includes the dot.
    bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return hasExtension ? path.substr(dot) : "";
}

// ---------------------------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------------------------

const char* const PictureExtensions = ".png, .bmp, .tga, .jpg or .jpeg";

// Goes by the name alone, in upper or lower case, and leaves format unchanged when the extension
// is not in the table.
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
    // The decoder takes the length as an int, so a larger size would not survive the conversion.
    if (size > size_t(INT32_MAX)) {
        error = "the picture is larger than 2 GB";
        return false;
    }
    int width = 0, height = 0, channels = 0;
    // A few bytes can claim a picture of gigabytes; the size in its header is checked before
    // anything is decoded.
    if (stbi_info_from_memory(bytes, int(size), &width, &height, &channels) &&
        int64_t(width) * height > PictureMaxPixels) {
        error = format("it is %dx%d pixels, more than the %lld a picture may have", width, height,
                       (long long)PictureMaxPixels);
        return false;
    }
    // The last argument asks for four channels whatever the file holds, so the rest of the code
    // deals only with RGBA. A picture whose header could not be read also gets this far, and the
    // decoder then supplies the reason.
    unsigned char* pixels = stbi_load_from_memory(bytes, int(size), &width, &height, &channels, 4);
    if (!pixels) {
        error = stbi_failure_reason();
        return false;
    }
    picture.width = width;
    picture.height = height;
    // channels still tells what the file holds, not the four that were asked for; 2 is grey with
    // alpha.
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
        // Takes the largest centred square, so nothing is stretched: 100x60 gives side 60 and x0 =
        // 20, y0 = 0, cutting 20 columns from the left and right. When the difference is odd, the
        // extra row or column goes from the far side.
        const int side = std::min(picture.width, picture.height);
        const int x0 = (picture.width - side) / 2, y0 = (picture.height - side) / 2;
        square.resize(Side * Side * 4);
        const unsigned char* corner =
            &picture.rgba[(size_t(y0) * size_t(picture.width) + size_t(x0)) * 4];
        // The input stride is that of the whole picture, since the rows of the square lie that far
        // apart. Naming channel 3 as alpha weights the colours by it, so hidden colours do not
        // bleed into visible edges, and the sRGB setting averages in linear light.
        if (!stbir_resize_uint8_generic(corner, side, side, picture.width * 4, square.data(), Side,
                                        Side, Side * 4, 4, 3, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_BOX,
                                        STBIR_COLORSPACE_SRGB, nullptr))
            return false;
        rgba = &square;
    }
    for (int i = 0; i < Side * Side; i++) {
        const unsigned char* p = &(*rgba)[size_t(i) * 4];
        uint16_t texel = rgb565FromRgb8(p[0], p[1], p[2]);
        // In a picture with alpha, 0 is kept for texels less than half opaque. An opaque colour
        // that rounds to 0, such as black or (4, 2, 4), becomes 0x0020, the darkest green level.
        // Without alpha, black stays 0.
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

// Two bytes for each texel, low byte first on any machine, with no header: 0xF800 becomes 00 F8.
std::vector<unsigned char> rawTextureBytes(const uint16_t texels[Z3D_TextureTexels]) {
    std::vector<unsigned char> bytes;
    for (int i = 0; i < Z3D_TextureTexels; i++) {
        bytes.push_back((unsigned char)(texels[i] & 0xFF));
        bytes.push_back((unsigned char)(texels[i] >> 8));
    }
    return bytes;
}

// Expects rows without padding, width * channels bytes each. The encoded bytes are added to
// whatever out already holds, so it should be empty at the start, and after a failure it may hold
// part of a picture.
bool encodePicture(PictureFormat format, int width, int height, int channels,
                   const unsigned char* pixels, std::vector<unsigned char>& out) {
    // The encoders may deliver a picture in several pieces, so each is added at the end. The
    // lambda captures nothing because it has to convert to a plain function pointer; the vector
    // comes in through context.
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
