/*
 * Reads a texture list into memory, prepares its text with names added, and derives the keys by
 * which textures are matched. Reading goes through the TexList functions, whose result is copied
 * into strings and then freed. Adding names reads the file again as plain bytes and uses the
 * number of names already read to find where they end, so the list must have been read first and
 * the file left unchanged since. Nothing here writes a file.
 */
#include "texturelist.h"
#include "messages.h"
#include "outputs.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "safefiles.h"
#include "texlist.h"

namespace ostra {

int readTextureList(const std::string& path, TextureList& list, std::string& error) {
    TexList read;
    if (int reason = TexList_Read(path.c_str(), read)) {
        error = format("cannot %s the texture list %s: %s",
                       reason == TexList_NameTooLong ? "read" : "open", shown(path).c_str(),
                       TexList_Reason(reason));
        return StatusUnreadable;
    }
    // Only a successful read reaches this point, so a failure leaves the caller's list as it was.
    // Starting afresh makes the first name land at index 0, which is its slot, even when the list
    // was used before.
    list = TextureList();
    list.path = path;
    for (int slot = 0; slot < read.count; slot++) {
        list.names.push_back(read.names[slot]);
        list.files.push_back(read.files[slot]);
    }
    list.ignored = size_t(read.ignored);
    TexList_Free(read);
    return StatusOK;
}

bool textureListWithNames(const TextureList& list, const std::vector<std::string>& names,
                          std::string& text, std::string& error) {
    uint64_t size = 0;
    const int fd = openRegularFile(list.path, size, error, "the texture list ");
    FILE* file = fd < 0 ? nullptr : fdopen(fd, "rb");
    if (!file) {
        if (fd >= 0) close(fd);
        return false;
    }
    text.clear();
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
    const bool readFault = std::ferror(file) != 0;
    std::fclose(file);
    if (readFault) {
        error = format("cannot read the texture list %s", shown(list.path).c_str());
        return false;
    }
    // The names take the first list.names.size() words; a word after them is the one that
    // ended the list (no name is ignored when names are added), and the new ones go before it.
    size_t marker = std::string::npos, words = 0;
    // Counts words until one follows the known names. With two names read from "a b end x", the
    // third word starts at 4, so adding "c" gives "a b c", a line break and "end x". White space
    // at the end of the file yields an empty word, which is not counted.
    for (size_t at = 0; at < text.size() && marker == std::string::npos;) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) at++;
        size_t end = at;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) end++;
        if (end > at && words++ == list.names.size()) marker = at;
        at = end;
    }
    std::string added;
    for (const std::string& name : names) added += name + "\n";
    // Without an ending word the names go at the end, after a line break if the text lacks one;
    // otherwise the last old name and the first new one would run together.
    if (marker != std::string::npos)
        text.insert(marker, added);
    else
        text +=
            (text.empty() || std::isspace(static_cast<unsigned char>(text.back())) ? "" : "\n") +
            added;
    return true;
}

int readTextureListOption(const Arguments& args, const std::string& command, TextureList& list) {
    const std::string* path = args.value("textures");
    if (!path) return StatusOK;
    std::string error;
    int status = readTextureList(*path, list, error);
    if (status != StatusOK) return fail(status, command, error);
    if (list.ignored > 0)
        note(command, format("note: the texture list %s names %zu more than the %d slots; they "
                             "are ignored",
                             shown(*path).c_str(), list.ignored, Z3D_TextureSlots));
    return StatusOK;
}

// The folder goes first, so a dot in a folder's name is not taken for an extension. A leading dot
// is no extension either: ".raw" stays whole, while "a.tar.gz" gives "a.tar".
std::string stem(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string textureMatchKey(const std::string& path) {
    std::string key = stem(path);
    for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

} // namespace ostra
