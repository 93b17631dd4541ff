// ostra-artwork FONT DIR: writes the designer's workspace template into DIR - the pictures
// under graphics/, the textures under textures/, the texture list "Polyvane.txt", the sample
// model "Model3D.vxm" and the handheld's font picture graphics/Font.bmp. FONT is a PSF
// console font; its glyphs label the panel and fill the font picture.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "artwork.h"

namespace {

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the disk only on closing, so fclose can be what reports a full
    // disk. It stands first so that the file is closed even after a short write.
    return std::fclose(f) == 0 && written;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ostra-artwork FONT DIR\n");
        return 2;
    }
    ConsoleFont font;
    std::string error;
    if (!font.load(argv[1], error)) {
        std::fprintf(stderr, "ostra-artwork: %s\n", error.c_str());
        return 1;
    }
    const std::string dir = argv[2];
    std::error_code ec;
    for (const char* sub : {"/graphics", "/textures"}) {
        // Missing parents are created too, DIR itself among them, and a directory that already
        // exists is no error.
        std::filesystem::create_directories(dir + sub, ec);
        if (ec) {
            std::fprintf(stderr, "ostra-artwork: cannot create %s%s: %s\n", dir.c_str(), sub,
                         ec.message().c_str());
            return 1;
        }
    }

    bool ok = true;
    // A failed write is reported and remembered, but the remaining files are still attempted; the
    // exit status tells at the end.
    const auto check = [&ok](bool written, const std::string& path) {
        if (!written) std::fprintf(stderr, "ostra-artwork: cannot write %s\n", path.c_str());
        ok = ok && written;
    };
    const auto picture = [&](const Picture& p, const std::string& name) {
        const std::string path = dir + "/graphics/" + name;
        check(writeBmp565(p, path), path);
    };
    picture(makePanel(font), "Polyvane.bmp");
    picture(makeSpectrum(), "Spectrum.bmp");
    picture(makeMarker(Marker::Ball), "Ball3D.bmp");
    picture(makeMarker(Marker::BlueBall), "BlueBall3D.bmp");
    picture(makeMarker(Marker::YellowBall), "YellowBall3D.bmp");
    picture(makeMarker(Marker::Corner1), "IDBall1.bmp");
    picture(makeMarker(Marker::Corner2), "IDBall2.bmp");
    picture(makeMarker(Marker::Corner3), "IDBall3.bmp");
    // The font picture is written with writeBmp24, so it cannot go through the picture helper,
    // which writes RGB565.
    check(writeBmp24(makeFontPicture(font), dir + "/graphics/Font.bmp"),
          dir + "/graphics/Font.bmp");

    const std::vector<TextureArt> textures = makeTextures();
    std::string list;
    for (const TextureArt& t : textures) {
        std::vector<uint8_t> bytes;
        for (uint16_t v : t.texels) {
            // Low byte first, whatever the host's byte order: 0xF81F is stored as 1F F8, and 1024
            // texels make 2048 bytes.
            bytes.push_back(static_cast<uint8_t>(v));
            bytes.push_back(static_cast<uint8_t>(v >> 8));
        }
        const std::string path = dir + "/textures/" + t.name;
        check(writeBytes(path, bytes), path);
        // The list keeps the order of the vector, which the sample model relies on for its slot
        // numbers. Paths are relative to DIR.
        list += "textures/" + t.name + "\n";
    }
    list += "end\n";
    check(writeBytes(dir + "/Polyvane.txt", std::vector<uint8_t>(list.begin(), list.end())),
          dir + "/Polyvane.txt");

    try {
        // makeSampleModel throws when a texture it names is not in the vector. It runs before
        // writeBytes opens the file, so an existing model is then left untouched.
        check(writeBytes(dir + "/Model3D.vxm", makeSampleModel(textures)), dir + "/Model3D.vxm");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ostra-artwork: %s\n", e.what());
        ok = false;
    }
    return ok ? 0 : 1;
}
