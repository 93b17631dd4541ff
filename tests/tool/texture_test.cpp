// ostra texture: pictures written with stb_image_write to raw textures and back, checked
// texel by texel against the nearest RGB565 levels found by search.
#include "tooltest.h"

#include <array>

namespace {

// The nearest of top + 1 levels to an 8-bit value, found by search: the level whose value
// level x 255 / top lies closest (no ties: 255 and top are odd).
int nearestLevel(int byte, int top) {
    int best = 0;
    for (int level = 1; level <= top; level++)
        if (std::abs(level * 255 - byte * top) < std::abs(best * 255 - byte * top)) best = level;
    return best;
}

uint16_t nearest565(int r, int g, int b) {
    return uint16_t(nearestLevel(r, 31) << 11 | nearestLevel(g, 63) << 5 | nearestLevel(b, 31));
}

class TextureConversion : public ToolTest {
  protected:
    std::vector<uint16_t> texels(const std::string& name) const {
        const Bytes raw = readBytes(name);
        std::vector<uint16_t> out;
        for (size_t i = 0; i + 1 < raw.size(); i += 2) out.push_back(le16(raw, i));
        return out;
    }
    Bytes rawOf(const std::vector<uint16_t>& texels) const {
        Bytes raw;
        for (uint16_t t : texels) raw.insert(raw.end(), {uint8_t(t & 0xFF), uint8_t(t >> 8)});
        return raw;
    }
    // A picture of uniform colours: colourAt(x, y) gives RGBA.
    template <typename F> Bytes picture(int width, int height, int channels, F colourAt) const {
        Bytes pixels;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                std::array<uint8_t, 4> c = colourAt(x, y);
                pixels.insert(pixels.end(), c.begin(), c.begin() + channels);
            }
        return pixels;
    }
};

TEST_F(TextureConversion, PictureChannelsGoToTheNearestLevel) {
    // Every 8-bit value of each channel appears: red i, green 7i + 3, blue 255 - i (mod 256).
    Bytes rgb;
    for (int i = 0; i < 1024; i++)
        rgb.insert(rgb.end(), {uint8_t(i), uint8_t(i * 7 + 3), uint8_t(255 - i)});
    writePng("in.png", 32, 32, 3, rgb);
    ToolRun r = run({"texture", path("in.png"), path("out.raw")});
    ASSERT_EQ(r.status, Done) << r.err;
    const std::vector<uint16_t> t = texels("out.raw");
    ASSERT_EQ(readBytes("out.raw").size(), 2048u);
    for (int i = 0; i < 1024; i++)
        ASSERT_EQ(t[size_t(i)],
                  nearest565(rgb[size_t(i) * 3], rgb[size_t(i) * 3 + 1], rgb[size_t(i) * 3 + 2]))
            << "texel " << i << " (column " << i % 32 << ", row " << i / 32 << ")";
}

// Every level of each channel appears; each expands to the nearest 8-bit value, and the
// picture converts back to the same bytes.
TEST_F(TextureConversion, RawToPictureAndBackIsExact) {
    std::vector<uint16_t> levels;
    for (int i = 0; i < 1024; i++)
        levels.push_back(uint16_t((i % 32) << 11 | (i % 64) << 5 | i / 32));
    const Bytes raw = rawOf(levels);
    writeBytes("in.raw", raw);
    ToolRun r = run({"texture", path("in.raw"), path("view.png")});
    ASSERT_EQ(r.status, Done) << r.err;
    const Picture p = readPng("view.png");
    ASSERT_EQ(p.width, 32);
    ASSERT_EQ(p.height, 32);
    for (int i = 0; i < 1024; i++) {
        const uint8_t* px = p.at(i % 32, i / 32);
        const std::vector<int> want = expanded(levels[size_t(i)]);
        ASSERT_EQ(std::vector<int>(px, px + 3), want) << "texel " << i;
    }
    r = run({"texture", path("view.png"), path("back.raw")});
    ASSERT_EQ(r.status, Done) << r.err;
    EXPECT_TRUE(readBytes("back.raw") == raw);
}

// The output's name chooses the format, in any case: each file starts with its format's own
// signature, and the lossless ones hold the exact expanded levels. JPEG is lossy, so its
// uniform picture is checked to lie near the colour.
TEST_F(TextureConversion, WritesThePictureFormatThatItsNameAsksFor) {
    std::vector<uint16_t> levels;
    for (int i = 0; i < 1024; i++) levels.push_back(uint16_t((i * 37) & 0xFFFF));
    writeBytes("in.raw", rawOf(levels));
    writeBytes("flat.raw", rawOf(std::vector<uint16_t>(1024, 0x7BEF)));
    struct Case {
        const char* name;
        Bytes signature;
        bool lossless;
    };
    const Case cases[] = {
        {"a.png", {0x89, 'P', 'N', 'G'}, true},
        {"b.PNG", {0x89, 'P', 'N', 'G'}, true},
        {"c.bmp", {'B', 'M'}, true},
        {"d.Tga", {0, 0, 10}, true}, // no identifier, no palette, run-length true colour
        {"e.jpg", {0xFF, 0xD8, 0xFF}, false},
        {"f.JPEG", {0xFF, 0xD8, 0xFF}, false},
    };
    for (const Case& c : cases) {
        ToolRun r = run({"texture", path(c.lossless ? "in.raw" : "flat.raw"), path(c.name)});
        ASSERT_EQ(r.status, Done) << c.name << ": " << r.err;
        const Bytes bytes = readBytes(c.name);
        ASSERT_GE(bytes.size(), c.signature.size()) << c.name;
        EXPECT_TRUE(Bytes(bytes.begin(), bytes.begin() + long(c.signature.size())) == c.signature)
            << c.name;
        const Picture p = readPng(c.name);
        ASSERT_EQ(p.width, 32) << c.name;
        ASSERT_EQ(p.height, 32) << c.name;
        for (int i = 0; i < 1024; i++) {
            const uint8_t* px = p.at(i % 32, i / 32);
            const std::vector<int> want = expanded(c.lossless ? levels[size_t(i)] : 0x7BEF);
            for (int k = 0; k < 3; k++)
                if (c.lossless)
                    ASSERT_EQ(px[k], want[size_t(k)]) << c.name << " texel " << i;
                else
                    ASSERT_NEAR(px[k], want[size_t(k)], 4) << c.name << " texel " << i;
        }
    }
}

TEST_F(TextureConversion, WritesRawTexelsOnlyUnderARawNameUnlessForced) {
    writePng("in.png", 32, 32, 3, Bytes(32 * 32 * 3, 200));
    writeBytes("in.raw", Bytes(2048, 1));
    struct Case {
        std::string in, out;
        const char* message;
    };
    const Case cases[] = {
        {"in.png", "out.png", "a raw texture's name ends in .raw"},
        {"in.png", "out", "a raw texture's name ends in .raw"},
        {"in.raw", "out.gif", "ends in .png, .bmp, .tga, .jpg or .jpeg"},
        {"in.raw", "out", "ends in .png, .bmp, .tga, .jpg or .jpeg"},
        {"in.raw", "out.raw", "ends in .png, .bmp, .tga, .jpg or .jpeg"},
    };
    for (const Case& c : cases) {
        ToolRun r = run({"texture", path(c.in), path(c.out)});
        EXPECT_EQ(r.status, BadArguments) << c.in << " -> " << c.out << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(exists(c.out)) << c.out;
    }
    ToolRun r = run({"texture", path("in.png"), path("texels.bin"), "--force"});
    ASSERT_EQ(r.status, Done) << r.err;
    EXPECT_EQ(readBytes("texels.bin").size(), 2048u);
    EXPECT_EQ(le16(readBytes("texels.bin"), 0), nearest565(200, 200, 200));
}

TEST_F(TextureConversion, AlphaDecidesTransparentTexels) {
    struct Case {
        int channels;
        std::array<uint8_t, 4> pixel;
        uint16_t texel;
    };
    const Case cases[] = {
        {4, {255, 0, 0, 0}, 0x0000},   // clear: 0, which the handheld does not draw
        {4, {255, 0, 0, 127}, 0x0000}, // under half
        {4, {255, 0, 0, 128}, 0xF800}, // half or more: the colour
        {4, {0, 0, 0, 255}, 0x0020},   // opaque black stays drawn: the lowest green step
        {4, {3, 1, 3, 255}, 0x0020},   // rounds to 0 as well
        {3, {0, 0, 0, 0}, 0x0000},     // no alpha channel: black stays 0
        {3, {0, 0, 8, 0}, 0x0001},
    };
    for (const Case& c : cases) {
        writePng("in.png", 32, 32, c.channels,
                 picture(32, 32, c.channels, [&](int, int) { return c.pixel; }));
        ToolRun r = run({"texture", path("in.png"), path("out.raw")});
        ASSERT_EQ(r.status, Done) << r.err;
        const std::vector<uint16_t> t = texels("out.raw");
        ASSERT_EQ(t.size(), 1024u);
        for (uint16_t texel : t) ASSERT_EQ(texel, c.texel) << int(c.pixel[3]);
    }
}

TEST_F(TextureConversion, FitCropsTheMiddleSquareAndScalesIt) {
    using RGBA = std::array<uint8_t, 4>;
    const RGBA red = {255, 0, 0, 255}, blue = {0, 0, 255, 255}, white = {255, 255, 255, 255},
               black = {0, 0, 0, 255}, green = {0, 255, 0, 255};
    // Quadrants red, blue over white, black in a square of side s placed at (x0, y0), green
    // around it; after the fit texel (u, v) shows the quadrant of (u / 16, v / 16).
    auto quadrants = [&](int s, int x0, int y0) {
        return [=](int x, int y) {
            int qx = x - x0, qy = y - y0;
            if (qx < 0 || qy < 0 || qx >= s || qy >= s) return green;
            return qy < s / 2 ? (qx < s / 2 ? red : blue) : (qx < s / 2 ? white : black);
        };
    };
    struct Case {
        int width, height, side;
    };
    const Case cases[] = {
        {96, 64, 64}, // wide: 16 columns cut on each side, then halved
        {32, 80, 32}, // tall: 24 rows cut above and below, no scaling
        {16, 16, 16}, // grown: every pixel repeated 2 x 2
        {33, 32, 32}, // the odd column goes from the right
    };
    for (const Case& c : cases) {
        const int x0 = (c.width - c.side) / 2, y0 = (c.height - c.side) / 2;
        writePng("in.png", c.width, c.height, 3,
                 picture(c.width, c.height, 3, quadrants(c.side, x0, y0)));
        ToolRun r = run({"texture", path("in.png"), path("out.raw"), "--fit"});
        ASSERT_EQ(r.status, Done) << r.err;
        const std::vector<uint16_t> t = texels("out.raw");
        ASSERT_EQ(t.size(), 1024u);
        for (int v = 0; v < 32; v++)
            for (int u = 0; u < 32; u++) {
                const uint16_t want = v < 16 ? (u < 16 ? 0xF800 : 0x001F) : (u < 16 ? 0xFFFF : 0);
                ASSERT_EQ(t[size_t(v * 32 + u)], want)
                    << c.width << "x" << c.height << " at " << u << "," << v;
            }
        // The same picture without --fit is refused, naming its size.
        r = run({"texture", path("in.png"), path("plain.raw")});
        EXPECT_EQ(r.status, DoesNotFit);
        EXPECT_NE(r.err.find(std::to_string(c.width) + "x" + std::to_string(c.height) +
                             " pixels; a texture is 32x32"),
                  std::string::npos)
            << r.err;
        EXPECT_FALSE(exists("plain.raw"));
    }
}

TEST_F(TextureConversion, RefusesWhatItCannotReadOrWrite) {
    writeText("text.png", "not a picture");
    writeBytes("short.raw", Bytes(2047, 1));
    writeBytes("long.raw", Bytes(2049, 1));
    writeBytes("good.raw", Bytes(2048, 1));
    writePng("in.png", 32, 32, 3, Bytes(32 * 32 * 3, 200));
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {{"texture", path("in.png")}, BadArguments, "needs an input and an output file"},
        {{"texture", path("good.raw"), path("out.png"), "--fit"},
         BadArguments,
         "--fit is for pictures"},
        {{"texture", path("in.png"), path("out.raw"), "--fit=yes"},
         BadArguments,
         "--fit takes no value"},
        {{"texture", path("none.png"), path("out.raw")}, Unreadable, "cannot open"},
        {{"texture", path("text.png"), path("out.raw")}, Unreadable, "as a picture"},
        {{"texture", path("short.raw"), path("out.png")}, Unreadable, "exactly 2048 bytes"},
        {{"texture", path("in.png"), path("none/out.raw")}, CannotWrite, "cannot write"},
        {{"texture", path("good.raw"), path("none/out.png")}, CannotWrite, "cannot"},
    };
    for (const Case& c : cases) {
        ToolRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.message << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(exists("out.raw") || exists("out.png")) << c.message;
    }

    // A longer raw file (padded by another program) holds its 1,024 texels first: they are
    // taken, and the rest is named as ignored.
    ToolRun r = run({"texture", path("long.raw"), path("out.png")});
    EXPECT_EQ(r.status, Done) << r.err;
    EXPECT_NE(r.err.find("1 byte after the 1,024 texels is ignored"), std::string::npos) << r.err;
    EXPECT_TRUE(exists("out.png"));
}

// A PNG whose header claims 16000 x 16000 pixels (1 GB decoded) in a few dozen bytes is
// refused from its header, before anything is allocated for it.
TEST_F(TextureConversion, RefusesAPictureThatClaimsTooManyPixels) {
    auto be32 = [](Bytes& b, uint32_t v) {
        for (int k = 3; k >= 0; k--) b.push_back(uint8_t(v >> (8 * k)));
    };
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    be32(png, 13);
    png.insert(png.end(), {'I', 'H', 'D', 'R'});
    be32(png, 16000);                       // width
    be32(png, 16000);                       // height
    png.insert(png.end(), {8, 2, 0, 0, 0}); // 8-bit RGB
    be32(png, 0);                           // the CRC, which the reader does not check
    be32(png, 0);
    png.insert(png.end(), {'I', 'E', 'N', 'D'});
    be32(png, 0);
    writeBytes("huge.png", png);
    ToolRun r = run({"texture", path("huge.png"), path("out.raw"), "--fit"});
    EXPECT_EQ(r.status, Unreadable) << r.err;
    EXPECT_NE(r.err.find("it is 16000x16000 pixels, more than the 16777216"), std::string::npos)
        << r.err;
    EXPECT_FALSE(exists("out.raw"));
}

TEST_F(TextureConversion, KeepsAnOldFileWhenTheInputIsRefused) {
    writePng("big.png", 40, 40, 3, Bytes(40 * 40 * 3, 9));
    writeText("out.raw", "old");
    EXPECT_EQ(run({"texture", path("big.png"), path("out.raw")}).status, DoesNotFit);
    EXPECT_EQ(readText("out.raw"), "old");
}

} // namespace
