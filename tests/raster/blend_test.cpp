// Blended triangles: every pixel and the blend globals against a per-pixel model of the blend,
// over a background of noise, for flat and textured fills, with and without a colour key hit.
#include <random>

#include "raster_support.h"

namespace raster {
namespace {

// ALPHA's rule worked out directly: v scaled to a percent, rounded down in two steps.
uint32_t scaled(uint32_t v, int alpha) {
    const uint64_t factor = uint64_t{65536} * static_cast<uint64_t>(alpha) / 100;
    return static_cast<uint32_t>(v * factor / 65536);
}

// The globals a single blend of colour over under leaves, channel by channel.
struct Globals {
    uint16_t sColor, gc, dColor, rColor, sRed, sGreen, sBlue, dRed, dGreen, dBlue, red, green, blue;
    bool operator==(const Globals& o) const {
        return sColor == o.sColor && gc == o.gc && dColor == o.dColor && rColor == o.rColor &&
               sRed == o.sRed && sGreen == o.sGreen && sBlue == o.sBlue && dRed == o.dRed &&
               dGreen == o.dGreen && dBlue == o.dBlue && red == o.red && green == o.green &&
               blue == o.blue;
    }
};

std::ostream& operator<<(std::ostream& os, const Globals& g) {
    return os << "sColor " << g.sColor << " gc " << g.gc << " dColor " << g.dColor << " rColor "
              << g.rColor << " s " << g.sRed << "," << g.sGreen << "," << g.sBlue << " d " << g.dRed
              << "," << g.dGreen << "," << g.dBlue << " mixed " << g.red << "," << g.green << ","
              << g.blue;
}

Globals blendOnce(uint16_t colour, uint16_t under, int alpha) {
    Globals g{};
    g.sColor = colour;
    g.gc = under;
    g.sRed = colour >> 11, g.sGreen = (colour >> 6) & 31, g.sBlue = colour & 31;
    g.dRed = under >> 11, g.dGreen = (under >> 6) & 31, g.dBlue = under & 31;
    g.red = static_cast<uint16_t>(scaled(g.sRed, alpha) + scaled(g.dRed, 100 - alpha));
    g.green = static_cast<uint16_t>(scaled(g.sGreen, alpha) + scaled(g.dGreen, 100 - alpha));
    g.blue = static_cast<uint16_t>(scaled(g.sBlue, alpha) + scaled(g.dBlue, 100 - alpha));
    g.dColor = 0;
    g.rColor = static_cast<uint16_t>((g.red << 11) | (g.green << 6) | g.blue);
    return g;
}

Globals currentGlobals() {
    return {sColor, gc, dColor, rColor, sRed, sGreen, sBlue, dRed, dGreen, dBlue, red, green, blue};
}

TEST_F(Raster, BlendedTrianglesMatchABlendOfEveryPixelInTurn) {
    std::mt19937 rng(4242);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const uint16_t marker = 0xBEEF; // in the globals until a pixel is blended
    struct Case {
        const char* name;
        int useTexture, slot;
        uint16_t colour, key;
    } cases[] = {
        {"flat", 0, CoordSlot, 0x7BCF, 0},
        {"flat in the key colour blends nothing", 0, CoordSlot, 0x0420, 0x0420},
        {"textured", 1, CoordSlot, 0, 0},
        {"textured, holes of 0 skipped as the key", 1, HolesSlot, 0, 0},
        {"textured, holes of 0 blended, one texel keyed", 1, HolesSlot, 0, coordTexel(6, 6)},
    };
    const int alphas[] = {-30, 0, 1, 33, 50, 99, 100, 170};
    for (const Case& c : cases)
        for (int alpha : alphas)
            for (int round = 0; round < 6; round++) {
                Triangle t =
                    flat({pick(-60, 380), pick(-40, 280), pick(-8, 40), pick(-8, 40)},
                         {pick(-60, 380), pick(-40, 280), pick(-8, 40), pick(-8, 40)},
                         {pick(-60, 380), pick(-40, 280), pick(-8, 40), pick(-8, 40)}, c.colour);
                t.useTexture = c.useTexture;
                t.slot = c.slot;
                SCOPED_TRACE(std::string(c.name) + ", alpha " + std::to_string(alpha) + ", " +
                             describe(t));
                resetSettings();
                Z3D_SetRenderBounds(0, pick(-1, 30), 319, pick(200, 240));

                // Where the triangle paints and with which colour, from the opaque model (its
                // desktop rules hand texel 0 on like any other texel, as blending does).
                ref::Settings s = referenceSettings(t);
                s.desktop = true;
                ref::Picture source;
                ref::fill(referenceEdges(t), s, source);
                ref::Settings cover = s;
                cover.textured = false;
                cover.colour = 1;
                ref::Picture covered;
                ref::fill(referenceEdges(t), cover, covered);

                ref::Picture expected;
                for (int y = 0; y < ScreenHeight; y++)
                    for (int x = 0; x < ScreenWidth; x++) {
                        const uint16_t noise = static_cast<uint16_t>(pick(0, 0xFFFF));
                        target.at(x, y) = noise;
                        expected.at(x, y) = noise;
                    }
                const int clamped = std::clamp(alpha, 0, 100);
                Globals want = blendOnce(marker, marker, 50);
                for (int y = 0; y < ScreenHeight; y++)
                    for (int x = 0; x < ScreenWidth; x++) {
                        if (!covered.at(x, y) || source.at(x, y) == c.key) continue;
                        want = blendOnce(source.at(x, y), expected.at(x, y), clamped);
                        expected.at(x, y) = want.rColor;
                    }

                Video_SetBlendGlobals(marker, marker, 50);
                Z3D_EnableAlphaBlending(1);
                // Set directly: the setter ignores levels outside 0..100, the fill clamps them.
                Z3D_Alpha = alpha;
                Video_SetColorKey(c.key);
                rasterise(target, t);
                ASSERT_EQ(differences(target, expected), "");
                ASSERT_EQ(currentGlobals(), want);
                ASSERT_TRUE(target.guardsIntact());
            }
}

} // namespace
} // namespace raster
