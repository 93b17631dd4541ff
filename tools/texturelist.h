// The designer's texture lists as the ostra tool reads and extends them.
#ifndef OSTRA_TOOL_TEXTURELIST_H
#define OSTRA_TOOL_TEXTURELIST_H

#include <cstddef>
#include <string>
#include <vector>

#include "arguments.h"

namespace ostra {

// Texture lists in the designer's format, read by TexList_Read (texlist.h): names separated by
// white space for slots 0, 1, 2 ..., ended by a word that begins like "end" or by the file's
// end; names are found from the list's folder.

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
// The list's file with names added to the end of its names, just before the word that ends it
// (or at the end of the file), the rest of the file as it was, for the caller to write with its
// other outputs. The list must have no ignored names. False with the reason in error.
bool textureListWithNames(const TextureList& list, const std::vector<std::string>& names,
                          std::string& text, std::string& error);
// The list named by the option --textures, if given: read, with a note on standard error for
// ignored names. Returns StatusOK or the status to exit with (the message already printed).
int readTextureListOption(const Arguments& args, const std::string& command, TextureList& list);

// The file name without its folder and without its last extension: "tex/brick.png" -> "brick".
std::string stem(const std::string& path);
// What a texture is matched by, in the list and between a model's pictures: its file name
// without folder and extension, in lower case, for pictures travel between systems that differ
// on case ("tex/Brick.PNG" and "brick.raw" both give "brick").
std::string textureMatchKey(const std::string& path);

} // namespace ostra

#endif
