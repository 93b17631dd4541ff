// 24-bit BMP files built byte by byte for the handheld reader's tests, and scratch file paths.
#ifndef OSTRA_TEST_BMPFILE_H
#define OSTRA_TEST_BMPFILE_H

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

struct Rgb {
    uint8_t r, g, b;
};

struct BmpLayout {
    bool padRows = true; // pad each row to a multiple of 4 bytes, as BMP writers do
    std::optional<int32_t> headerWidth, headerHeight; // written instead of the real size
    uint32_t pixelOffset = 54;
};

// A BMP of width x height pixels given top row first; the file stores the bottom row first,
// each pixel as blue, green, red.
inline std::vector<uint8_t> bmp24(int width, int height, const std::vector<Rgb>& topFirst,
                                  BmpLayout layout = BmpLayout()) {
    std::vector<uint8_t> out;
    auto put16 = [&](uint32_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    const int padding = layout.padRows ? (4 - (3 * width) % 4) % 4 : 0;
    const uint32_t pixelBytes = uint32_t((3 * width + padding) * height);
    put16(0x4D42); // "BM"
    put32(layout.pixelOffset + pixelBytes);
    put16(0);
    put16(0);
    put32(layout.pixelOffset);
    put32(40);
    put32(uint32_t(layout.headerWidth.value_or(width)));
    put32(uint32_t(layout.headerHeight.value_or(height)));
    // The rest of the information header (planes 1, 24 bits, no compression), then zeros up to
    // the pixel data.
    put16(1);
    put16(24);
    while (out.size() < layout.pixelOffset) out.push_back(0);
    out.resize(layout.pixelOffset);
    for (int row = height - 1; row >= 0; row--) {
        for (int column = 0; column < width; column++) {
            const Rgb& p = topFirst[size_t(row * width + column)];
            out.push_back(p.b);
            out.push_back(p.g);
            out.push_back(p.r);
        }
        for (int i = 0; i < padding; i++) out.push_back(0);
    }
    return out;
}

// A file of its own for each test, removed when the test's object goes.
class ScratchFile {
  public:
    explicit ScratchFile(const std::string& name)
        : path_(testing::TempDir() + "ostra-" + std::to_string(getpid()) + "-" + name) {}
    ~ScratchFile() { std::remove(path_.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const char* path() const { return path_.c_str(); }
    void write(const std::vector<uint8_t>& bytes) const {
        FILE* f = std::fopen(path_.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path_;
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
    }

  private:
    std::string path_;
};

#endif
