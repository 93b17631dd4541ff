// Engine internals shared between the engine's own sources; not part of the public header.
#ifndef OSTRA3D_INTERNAL_H
#define OSTRA3D_INTERNAL_H

#include "ostra3d.h"
#include "primitives.h"

// The factor Z3D_LensCap was last filled with; 0 while it was never filled.
extern int32_t lensTableFactor;

// (v * t) >> 16 with an arithmetic shift, the engine's fixed-point product. It is formed in 64
// bits: for the coordinates the engine supports (within +-32767) that is exactly the 32-bit
// product, and beyond them it stays defined instead of overflowing.
inline int64_t fixMul(int32_t v, int32_t t) {
    return (static_cast<int64_t>(v) * t) >> 16;
}

// A sum of products back to 32 bits: exact within the supported range, wrapped beyond it.
inline int32_t to32(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// An angle reduced to 0..359, so that a stray angle from a model file cannot index outside the
// sine and cosine tables. Angles already in range are unchanged.
inline int wrapAngle(int32_t a) {
    int r = a % 360;
    return r < 0 ? r + 360 : r;
}

// True when all three corners of the triangle name vertices of the model. A triangle that names
// any other index (possible only in a damaged model file) is never drawn: its corners would be
// read from outside the vertex array.
inline bool cornersInModel(const Model3D& model, const DeltaList3D& tri) {
    auto isVertex = [&](int32_t p) { return p >= 0 && p < model.PointCount; };
    return isVertex(tri.P1) && isVertex(tri.P2) && isVertex(tri.P3);
}

// A turned coordinate plus the model's screen offset, wrapped to 32 bits instead of overflowing
// (far off the screen either way).
inline int32_t screenAt(int32_t turned, int32_t centre) {
    return to32(static_cast<int64_t>(turned) + centre);
}

// The rasteriser. It fills the triangle exactly as Z3D_TextureDelta / Z3D_TexturePoly does;
// with writeLists false it leaves Left and Right untouched where it can fill without them (a
// triangle inside the tables' limits walks its edges as it fills), for the draw loop, which
// writes the lists once after its last triangle (walkTriangleEdges). Gives the last list entry
// the triangle's walk writes (0..239), or -1 when it writes none: a degenerate triangle, or one
// whose corners name no vertex.
int rasteriseTriangle(OSTRA_TARGET Model3D& model, PolyPoint3D* vertices, DeltaList3D& triangle,
                      bool writeLists);
// The draws so far, wrapping: each call of Z3D_DrawModel and each direct call of the
// rasteriser (Z3D_TexturePoly) is one. A draw writes no texel, so within one the handheld's
// rasteriser remembers for each texture slot what its look through the whole slot for texel 0
// found, instead of looking again for each triangle; a program may write Texture between its
// calls, so each starts afresh. The desktop never looks for texel 0, and counts nothing.
extern uint32_t drawNumber;
void forgetTexelLooks();
inline void beginDraw() {
    if (!OSTRA_DESKTOP && ++drawNumber == 0) forgetTexelLooks();
}

// Writes the rows of Left and Right that the triangle's walk writes, as Z3D_TextureDelta /
// Z3D_TexturePoly would, and paints nothing.
void walkTriangleEdges(Model3D& model, PolyPoint3D* vertices, DeltaList3D& triangle);

// The rasteriser under the build's own name: Z3D_TextureDelta on the desktop, Z3D_TexturePoly
// on the handheld.
inline int fillTriangle(OSTRA_TARGET Model3D& model, PolyPoint3D* vertices, DeltaList3D& triangle) {
#if OSTRA_DESKTOP
    return Z3D_TextureDelta(target, model, vertices, triangle);
#else
    return Z3D_TexturePoly(model, vertices, triangle);
#endif
}

#endif
