// A designer workspace built in code for the start-up tests: a private temporary folder made
// the working directory, the eight pictures as 24-bit BMPs whose every pixel is known, raw
// texture files whose every texel is known, and the texture list.
#ifndef OSTRA_TEST_WORKSPACE_H
#define OSTRA_TEST_WORKSPACE_H

#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace workspace {

// Background pixel (x, y), 8 bits a channel; every value differs from its neighbours.
inline void backgroundRGB(int x, int y, uint8_t& r, uint8_t& g, uint8_t& b) {
    r = uint8_t(x * 7 + y);
    g = uint8_t(y * 5 + x / 3);
    b = uint8_t((x ^ y) * 3);
}

// An 8-bit-a-channel colour as the 16-bit RGB565 screen holds it: each channel cut to its top
// five (green six) bits.
inline uint16_t to565(uint8_t r, uint8_t g, uint8_t b) {
    return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// The marker pictures: 7x7, each a colour of its own with a black centre pixel.
struct Marker {
    const char* file;
    uint8_t r, g, b;
};
inline const std::vector<Marker>& markers() {
    static const std::vector<Marker> m = {
        {"graphics/Ball3D.bmp", 0, 200, 0},         {"graphics/BlueBall3D.bmp", 0, 0, 200},
        {"graphics/YellowBall3D.bmp", 200, 200, 0}, {"graphics/IDBall1.bmp", 200, 0, 0},
        {"graphics/IDBall2.bmp", 0, 200, 200},      {"graphics/IDBall3.bmp", 200, 0, 200},
    };
    return m;
}

template <typename F> bool savePicture(const std::string& path, int w, int h, F rgb) {
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    if (!s) return false;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t r, g, b;
            rgb(x, y, r, g, b);
            uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 3;
            Uint32 v = SDL_MapRGB(s->format, r, g, b);
            p[0] = uint8_t(v);
            p[1] = uint8_t(v >> 8);
            p[2] = uint8_t(v >> 16);
        }
    bool ok = SDL_SaveBMP(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline std::string readFile(const std::string& path, bool* exists = nullptr) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (exists) *exists = f != nullptr;
    std::string s;
    if (!f) return s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
    return s;
}

// Texel i (row-major, 0..1023) of the texture file numbered k.
inline uint16_t texel(int k, int i) {
    return uint16_t((k + 1) * 769 + i * 3 + 1);
}

// A 2048-byte raw texture, little-endian RGB565, of file number k.
inline void writeTexture(const std::string& path, int k) {
    std::string bytes;
    for (int i = 0; i < 1024; i++) {
        bytes.push_back(char(texel(k, i) & 0xFF));
        bytes.push_back(char(texel(k, i) >> 8));
    }
    writeFile(path, bytes);
}

// A fresh folder under $TMPDIR (or /tmp), the working directory while the object lives.
class Folder {
  public:
    Folder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/ostra-startup-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data())) path_ = name.data();
        char* here = getcwd(nullptr, 0);
        if (here) before_ = here;
        std::free(here);
        if (!path_.empty() && chdir(path_.c_str()) != 0) path_.clear();
    }
    ~Folder() {
        if (!before_.empty() && chdir(before_.c_str()) != 0) std::perror("chdir");
        if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    bool ready() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

  private:
    std::string path_, before_;
};

// The eight pictures in graphics/ of the working directory.
inline bool writePictures() {
    if (mkdir("graphics", 0755) != 0) return false;
    bool ok = savePicture("graphics/Polyvane.bmp", 320, 240, backgroundRGB);
    ok = ok && savePicture("graphics/Spectrum.bmp", 175, 175,
                           [](int x, int y, uint8_t& r, uint8_t& g, uint8_t& b) {
                               r = uint8_t(x);
                               g = uint8_t(y);
                               b = 128;
                           });
    for (const Marker& m : markers())
        ok =
            ok && savePicture(m.file, 7, 7, [&m](int x, int y, uint8_t& r, uint8_t& g, uint8_t& b) {
                bool centre = x == 3 && y == 3;
                r = centre ? 0 : m.r;
                g = centre ? 0 : m.g;
                b = centre ? 0 : m.b;
            });
    return ok;
}

// Everything written to standard error while the object lives, by file descriptor, so that
// C stdio and SDL output are both caught.
class StderrCapture {
  public:
    StderrCapture() {
        std::fflush(stderr);
        char name[] = "/tmp/ostra-stderr-XXXXXX";
        fd_ = mkstemp(name);
        path_ = name;
        saved_ = dup(2);
        dup2(fd_, 2);
    }
    // Stops capturing and returns what was written.
    std::string text() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, 2);
            close(saved_);
            close(fd_);
            saved_ = -1;
            text_ = readFile(path_);
            unlink(path_.c_str());
        }
        return text_;
    }
    ~StderrCapture() { text(); }

  private:
    int fd_ = -1, saved_ = -1;
    std::string path_, text_;
};

inline int lineCount(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

} // namespace workspace

#endif
