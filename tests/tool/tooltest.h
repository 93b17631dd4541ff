// Runs the built ostra program (its path comes from the build as OSTRA_TOOL) on fixtures that
// each test writes into a scratch folder of its own, and reads back what it wrote.
#ifndef OSTRA_TOOL_TEST_H
#define OSTRA_TOOL_TEST_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stb_image.h>
#include <stb_image_write.h>

#include "ostra3d.h"

// The exit statuses that the tool documents.
enum ToolStatus {
    Done = 0,
    Unsound = 1,
    BadArguments = 2,
    Unreadable = 3,
    DoesNotFit = 4,
    CannotWrite = 5,
};

struct ToolRun {
    int status; // the exit status, or -1 when the program did not exit normally
    std::string out, err;
    long peakKiB = 0; // the largest resident size of the program or a process it waited for
    double cpuSeconds =
        0; // user and system CPU time of the program and the processes it waited for
};

using Bytes = std::vector<uint8_t>;

class ToolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/ostra-tool-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Runs ostra with the arguments; names are used as given (tests pass path(...)). With
    // fileSizeLimit above 0 no file the program writes may grow past that many bytes
    // (RLIMIT_FSIZE, a write beyond failing with EFBIG): a full disk.
    ToolRun run(const std::vector<std::string>& args, rlim_t fileSizeLimit = 0) const {
        const std::string outPath = path(".stdout"), errPath = path(".stderr");
        pid_t child = fork();
        if (child == 0) {
            int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || err < 0) _exit(126);
            dup2(out, 1);
            dup2(err, 2);
            if (fileSizeLimit > 0) {
                signal(SIGXFSZ, SIG_IGN);
                const rlimit limit = {fileSizeLimit, fileSizeLimit};
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
            }
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(OSTRA_TOOL));
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(OSTRA_TOOL, argv.data());
            _exit(127);
        }
        ToolRun result{-1, "", ""};
        int status = 0;
        rusage used{};
        if (child > 0 && wait4(child, &status, 0, &used) == child && WIFEXITED(status))
            result.status = WEXITSTATUS(status);
        result.peakKiB = used.ru_maxrss;
        result.cpuSeconds = double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                            double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
        result.out = readText(".stdout");
        result.err = readText(".stderr");
        return result;
    }

    void writeText(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    void writeBytes(const std::string& name, const Bytes& bytes) const {
        std::ofstream(path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    Bytes readBytes(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string readText(const std::string& name) const {
        Bytes bytes = readBytes(name);
        return std::string(bytes.begin(), bytes.end());
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }

    // A PNG of width x height pixels with channels (3 or 4) bytes each, row by row.
    void writePng(const std::string& name, int width, int height, int channels,
                  const Bytes& pixels) const {
        ASSERT_TRUE(stbi_write_png(path(name).c_str(), width, height, channels, pixels.data(),
                                   width * channels));
    }

    // A small picture (2x2 PNG, its folder made) for a model's texture to name.
    void writePicture(const std::string& name) const {
        std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
        writePng(name, 2, 2, 3, Bytes(12, 200));
    }

    struct Picture {
        int width = 0, height = 0;
        Bytes rgb; // 3 bytes a pixel
        const uint8_t* at(int x, int y) const { return &rgb[size_t(y * width + x) * 3]; }
    };
    Picture readPng(const std::string& name) const {
        Picture picture;
        int channels = 0;
        unsigned char* data =
            stbi_load(path(name).c_str(), &picture.width, &picture.height, &channels, 3);
        if (data) {
            picture.rgb.assign(data, data + size_t(picture.width) * size_t(picture.height) * 3);
            stbi_image_free(data);
        }
        return picture;
    }

  private:
    std::string dir_;
};

// Little-endian fields of a file, at the offsets of the file formats.
inline int32_t le32(const Bytes& b, size_t offset) {
    return int32_t(uint32_t(b.at(offset)) | uint32_t(b.at(offset + 1)) << 8 |
                   uint32_t(b.at(offset + 2)) << 16 | uint32_t(b.at(offset + 3)) << 24);
}
inline uint16_t le16(const Bytes& b, size_t offset) {
    return uint16_t(b.at(offset) | b.at(offset + 1) << 8);
}

// Offsets in a model file: 60-byte header, 24-byte vertices, 48-byte triangles.
inline size_t vertexOffset(int i) {
    return 60 + 24 * size_t(i);
}
inline size_t triangleOffset(const Bytes& model, int i) {
    return 60 + 24 * size_t(le32(model, 0)) + 48 * size_t(i);
}

// A model file's bytes: the records as they lie in memory, which is the file format on the
// little-endian machines that run the engine. The header is taken as given, counts included.
inline Bytes modelFile(const Model3D& header, const std::vector<PolyPoint3D>& points,
                       const std::vector<DeltaList3D>& triangles) {
    Bytes bytes(sizeof header + points.size() * sizeof(PolyPoint3D) +
                triangles.size() * sizeof(DeltaList3D));
    std::memcpy(bytes.data(), &header, sizeof header);
    if (!points.empty())
        std::memcpy(&bytes[sizeof header], points.data(), points.size() * sizeof(PolyPoint3D));
    if (!triangles.empty())
        std::memcpy(&bytes[sizeof header + points.size() * sizeof(PolyPoint3D)], triangles.data(),
                    triangles.size() * sizeof(DeltaList3D));
    return bytes;
}

inline PolyPoint3D vertex(int x, int storedY, int z) {
    return {x, storedY, z, 0, 0, 0};
}

inline DeltaList3D flatTriangle(int p1, int p2, int p3, uint16_t colour) {
    DeltaList3D t{};
    t.P1 = p1;
    t.P2 = p2;
    t.P3 = p3;
    t.Color = colour;
    return t;
}

// The nearest 8-bit value to level / top of full scale, found by search: the c that makes
// |c * top - level * 255| smallest (top is odd, so there is never a tie).
inline int nearestByte(int level, int top) {
    int best = 0;
    for (int c = 1; c < 256; c++)
        if (std::abs(c * top - level * 255) < std::abs(best * top - level * 255)) best = c;
    return best;
}

// The 8-bit RGB that an RGB565 colour becomes in a picture.
inline std::vector<int> expanded(uint16_t colour) {
    return {nearestByte(colour >> 11, 31), nearestByte((colour >> 5) & 63, 63),
            nearestByte(colour & 31, 31)};
}

#endif
