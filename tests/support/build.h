// Every name that differs between the two builds, in one place, for tests that run one source
// against either: the engine's set-up and distance helpers, its drawing calls, and the target
// argument that the desktop's drawing calls take first and the handheld's do not.
#ifndef OSTRA_TEST_BUILD_H
#define OSTRA_TEST_BUILD_H

// A test of the 2D layer alone sees no engine header, and a test of the engine alone may see no
// target: each part is there when what it names is.
#if __has_include("primitives.h")
#include "target.h"

// The target argument of a drawing call on the TestTarget t: its surface on the desktop,
// nothing on the handheld, whose calls draw on the back buffer.
#if OSTRA_DESKTOP
#define OSTRA_TARGET_OF(t) (t).surface(),
#else
#define OSTRA_TARGET_OF(t)
#endif
#endif

#if __has_include("ostra3d.h")
#include "ostra3d.h"

#if __has_include("primitives.h")
// The engine's drawing calls on a test target.
inline int fillTriangle([[maybe_unused]] TestTarget& target, Model3D& model, PolyPoint3D* vertices,
                        DeltaList3D& triangle) {
#if OSTRA_DESKTOP
    return Z3D_TextureDelta(target.surface(), model, vertices, triangle);
#else
    return Z3D_TexturePoly(model, vertices, triangle);
#endif
}

inline void drawModel([[maybe_unused]] TestTarget& target, Model3D& model, PolyPoint3D* vertices,
                      DeltaList3D* triangles, CullVector3D* culling, PolyPoint3D* centres) {
    Z3D_DrawModel(OSTRA_TARGET_OF(target) model, vertices, triangles, culling, centres);
}

inline void dotPoly([[maybe_unused]] TestTarget& target, Model3D& model, PolyPoint3D* vertices,
                    DeltaList3D* triangles) {
    Z3D_DotPoly(OSTRA_TARGET_OF(target) model, vertices, triangles);
}

inline void linePoly([[maybe_unused]] TestTarget& target, Model3D& model, PolyPoint3D* vertices,
                     DeltaList3D* triangles) {
    Z3D_LinePoly(OSTRA_TARGET_OF(target) model, vertices, triangles);
}
#endif

// Fills the engine's tables under the build's own name.
inline void engineSetup() {
#if OSTRA_DESKTOP
    Setup3D();
#else
    Z3D_Setup();
#endif
}

inline int distance2D(int dx, int dy) {
#if OSTRA_DESKTOP
    return FindDistance2D(dx, dy);
#else
    return Z3D_FindDistance2D(dx, dy);
#endif
}

inline int distance3D(int dx, int dy, int dz) {
#if OSTRA_DESKTOP
    return FindDistance3D(dx, dy, dz);
#else
    return Z3D_FindDistance3D(dx, dy, dz);
#endif
}
#endif

#endif
