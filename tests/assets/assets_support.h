// What the artwork tests share: where the build put the workspace template and the tools, and
// small readers for files and RGB565 pixels.
#ifndef OSTRA_TEST_ASSETS_SUPPORT_H
#define OSTRA_TEST_ASSETS_SUPPORT_H

#include <SDL/SDL.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// Set by tests/assets/CMakeLists.txt.
const std::string Template = OSTRA_WORKSPACE_TEMPLATE;
const std::string MakeWorkspace = OSTRA_MAKE_WORKSPACE;
const std::string Artwork = OSTRA_ARTWORK;
const std::string ArtworkFont = OSTRA_ARTWORK_FONT_FILE;

inline bool readBytes(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

inline int32_t le32(const std::vector<uint8_t>& d, size_t at) {
    return static_cast<int32_t>(d[at] | d[at + 1] << 8 | d[at + 2] << 16 |
                                static_cast<uint32_t>(d[at + 3]) << 24);
}
inline uint16_t le16(const std::vector<uint8_t>& d, size_t at) {
    return static_cast<uint16_t>(d[at] | d[at + 1] << 8);
}

// 8-bit channels of an RGB565 value, each widened by its exact ratio (31 or 63 to 255).
struct Channels {
    int r, g, b;
};
inline Channels widen(uint16_t v) {
    return {(v >> 11) * 255 / 31, ((v >> 5) & 63) * 255 / 63, (v & 31) * 255 / 31};
}
// Rec. 601 luma, 0..255.
inline int luma(uint16_t v) {
    const Channels c = widen(v);
    return (299 * c.r + 587 * c.g + 114 * c.b) / 1000;
}
// Largest difference of one channel between two colours, 0..255.
inline int distance(uint16_t a, uint16_t b) {
    const Channels x = widen(a), y = widen(b);
    int d = std::abs(x.r - y.r);
    if (std::abs(x.g - y.g) > d) d = std::abs(x.g - y.g);
    if (std::abs(x.b - y.b) > d) d = std::abs(x.b - y.b);
    return d;
}

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// A picture loaded the way the designer loads it.
inline Surface loadPicture(const std::string& path) {
    return Surface(SDL_LoadBMP(path.c_str()), &SDL_FreeSurface);
}

// Pixel (x, y) of a 16-bit surface.
inline uint16_t pixel16(const SDL_Surface* s, int x, int y) {
    const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
    return reinterpret_cast<const uint16_t*>(row)[x];
}

// The whitespace-separated words of a text file, as the designer reads its texture list.
std::vector<std::string> listWords(const std::string& path);

// Runs a shell command line; its exit status, or -1 when it did not exit normally.
int run(const std::string& command);
// A fresh empty directory under the system's temporary directory, removed by the destructor.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};
// The command-line form of a path, quoted for the shell.
std::string quoted(const std::string& path);

#endif
