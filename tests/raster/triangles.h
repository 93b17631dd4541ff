// Triangles for the rasteriser's tests and tools: one triangle given by its screen corners,
// drawn straight through the build's rasteriser into an in-memory target; textures built in
// code; the engine settings reset; and the bridge to the reference model.
#ifndef OSTRA_TEST_TRIANGLES_H
#define OSTRA_TEST_TRIANGLES_H

#include <cstdint>
#include <string>
#include <vector>

#include "build.h"
#include "ostra3d.h"
#include "primitives.h"
#include "reference.h"
#include "target.h"

namespace raster {

constexpr bool Desktop = OSTRA_DESKTOP != 0;

// Texture slots the tests fill; slot 63 is never written, so it holds zeros as at program load.
constexpr int CoordSlot = 1;     // texel (u, v) = coordTexel(u, v), never 0
constexpr int HolesSlot = 2;     // like CoordSlot, but 0 wherever u + v is odd
constexpr int LastZeroSlot = 3;  // like CoordSlot, but its last texel (31, 31) is 0
constexpr int SparseSlot = 4;    // like CoordSlot, but 0 at 28 texels scattered over it
constexpr int FirstZeroSlot = 5; // like CoordSlot, but its first texel (0, 0) is 0
constexpr int EmptySlot = 63;

inline uint16_t coordTexel(int u, int v) {
    return static_cast<uint16_t>(0x0400 + v * 32 + u);
}

inline void fillTestTextures() {
    for (int v = 0; v < 32; v++)
        for (int u = 0; u < 32; u++) {
            Texture[CoordSlot * Z3D_TextureTexels + v * 32 + u] = coordTexel(u, v);
            Texture[HolesSlot * Z3D_TextureTexels + v * 32 + u] =
                (u + v) % 2 ? uint16_t{0} : coordTexel(u, v);
            Texture[LastZeroSlot * Z3D_TextureTexels + v * 32 + u] =
                u == 31 && v == 31 ? uint16_t{0} : coordTexel(u, v);
            Texture[SparseSlot * Z3D_TextureTexels + v * 32 + u] =
                (7 * u + 13 * v) % 37 == 0 ? uint16_t{0} : coordTexel(u, v);
            Texture[FirstZeroSlot * Z3D_TextureTexels + v * 32 + u] =
                u == 0 && v == 0 ? uint16_t{0} : coordTexel(u, v);
        }
}

// A corner on the screen: column, row, texture column, texture row.
struct Corner {
    int x, y, u, v;
};

struct Triangle {
    Corner c[3];
    int useTexture = 0;
    uint16_t colour = 0xFFFF;
    int slot = CoordSlot;
};

inline Triangle flat(Corner a, Corner b, Corner c, uint16_t colour = 0xFFFF) {
    Triangle t;
    t.c[0] = a, t.c[1] = b, t.c[2] = c;
    t.colour = colour;
    return t;
}

inline Triangle textured(Corner a, Corner b, Corner c, int slot = CoordSlot) {
    Triangle t = flat(a, b, c);
    t.useTexture = 1;
    t.slot = slot;
    return t;
}

inline void resetSettings() {
    Z3D_SetRenderBounds(0, 0, 319, 239);
    Z3D_EnableAlphaBlending(0);
    Z3D_SetAlpha(0);
    Video_SetColorKey(0);
}

// The build's one-triangle call on a model whose three vertices hold the corners, placed
// around the model centre (cx, cy).
inline int rasterise(TestTarget& target, const Triangle& t, int cx = 0, int cy = 0) {
    Model3D model{};
    model.PointCount = 3;
    model.CenterX = cx;
    model.CenterY = cy;
    PolyPoint3D points[3] = {};
    for (int k = 0; k < 3; k++) {
        points[k].TX = t.c[k].x - cx;
        points[k].TY = t.c[k].y - cy;
    }
    DeltaList3D tri{};
    Z3D_SetDeltaList(0, 1, 2, tri);
    Z3D_SetDeltaUV(t.c[0].u, t.c[0].v, t.c[1].u, t.c[1].v, t.c[2].u, t.c[2].v, tri);
    Z3D_SetUseTexture(t.useTexture, tri);
    Z3D_SetColor(t.colour, tri);
    Z3D_SetTexture(t.slot, tri);
    return fillTriangle(target, model, points, tri);
}

// The reference's view of the same triangle under the current settings.
inline ref::Result referenceEdges(const Triangle& t) {
    auto corner = [](const Corner& c) { return ref::Corner{c.x, c.y, c.u, c.v}; };
    return ref::edges(corner(t.c[0]), corner(t.c[1]), corner(t.c[2]));
}

inline ref::Settings referenceSettings(const Triangle& t) {
    ref::Settings s;
    s.loX = Z3D_GetRenderLoX();
    s.loY = Z3D_GetRenderLoY();
    s.hiX = Z3D_GetRenderHiX();
    s.hiY = Z3D_GetRenderHiY();
    s.desktop = Desktop;
    s.colour = t.colour;
    s.textured = t.useTexture == 1 && t.slot >= 0 && t.slot < Z3D_TextureSlots;
    if (s.textured) s.texels = &Texture[t.slot * Z3D_TextureTexels];
    return s;
}

// The reference picture of t drawn over a background.
inline ref::Picture referencePicture(const Triangle& t, uint16_t background) {
    ref::Picture p;
    p.pixels.assign(p.pixels.size(), background);
    ref::fill(referenceEdges(t), referenceSettings(t), p);
    return p;
}

// Empty when the target shows the picture; otherwise the first differences.
inline std::string differences(TestTarget& target, ref::Picture& picture) {
    std::string out;
    int count = 0;
    for (int y = 0; y < ScreenHeight; y++)
        for (int x = 0; x < ScreenWidth; x++)
            if (target.at(x, y) != picture.at(x, y) && count++ < 4)
                out += "(" + std::to_string(x) + "," + std::to_string(y) + ") drawn " +
                       std::to_string(target.at(x, y)) + " expected " +
                       std::to_string(picture.at(x, y)) + "; ";
    if (count) out += std::to_string(count) + " pixels differ";
    return out;
}

inline std::string describe(const Triangle& t) {
    std::string s;
    for (const Corner& c : t.c)
        s += "(" + std::to_string(c.x) + "," + std::to_string(c.y) + " uv " + std::to_string(c.u) +
             "," + std::to_string(c.v) + ") ";
    s += t.useTexture == 1 ? "textured" : "flat";
    s += " bounds " + std::to_string(Z3D_GetRenderLoX()) + "," +
         std::to_string(Z3D_GetRenderLoY()) + "," + std::to_string(Z3D_GetRenderHiX()) + "," +
         std::to_string(Z3D_GetRenderHiY());
    return s;
}

} // namespace raster

#endif
