#include "messages.h"
#include "commands.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace ostra {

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
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    }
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
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); i++) {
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
            if (n > 0) i += n - 1;
        } else if (c == '\n' && name) {
            out += "\\n";
        } else if (c == '\t' && name) {
            out += "\\t";
        } else if (c == '\r' && name) {
            out += "\\r";
        } else if (c == '\\' && name) {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7F) {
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
    std::fprintf(stderr, "ostra %s: %s\n", command.c_str(),
                 escaped(message, false, std::string::npos).c_str());
    return status;
}

void note(const std::string& command, const std::string& message) {
    std::fprintf(stderr, "ostra %s: %s\n", command.c_str(),
                 escaped(message, false, std::string::npos).c_str());
}

std::string shown(const std::string& name) {
    return escaped(name, true, 200);
}

std::string format(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, pattern, args);
    va_end(args);
    std::string text(length > 0 ? size_t(length) : 0, '\0');
    if (length > 0) std::vsnprintf(&text[0], text.size() + 1, pattern, again);
    va_end(again);
    return text;
}

} // namespace ostra
