// Model file bytes -> the checked load (capacity 256) -> the transformation with settings taken
// from the input -> the model draw, points and wire frames, in the build this is compiled for.
//
// Input: 32 bytes of settings, then the model file. Nothing may be read or written outside the
// arrays, the tables or the 320x240 target, whatever the bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "build.h"
#include "scratch_file.h"
#include "ostra3d.h"
#include "target.h"

namespace {

constexpr int Capacity = 256;
constexpr size_t SettingsBytes = 32;

struct Scene {
    Model3D model{};
    PolyPoint3D points[Capacity]{};
    DeltaList3D tris[Capacity]{};
    CullVector3D culling[Capacity]{};
    PolyPoint3D centres[Capacity]{};
};

int16_t int16At(const uint8_t* p) {
    return int16_t(uint16_t(p[0] | p[1] << 8));
}

void applySettings(const uint8_t* s) {
    Z3D_EnableAlphaBlending(s[0] % 3);
    Z3D_SetAlpha(int8_t(s[1]));
    Z3D_SetLensStatus(s[2] % 3);
    Z3D_SetLensFactor(int16At(s + 3));
    Z3D_SetRenderBounds(int16At(s + 5), int16At(s + 7), int16At(s + 9), int16At(s + 11));
    // A few texture slots get texels from the input, so textured spans read real values.
    for (int i = 0; i < 8; i++)
        Texture[(s[13 + i] % 64) * 1024 + (s[21 + i] * 4 + i) % 1024] = uint16_t(s[13 + i] * 257);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        engineSetup();
        ready = true;
    }
    if (size < SettingsBytes) return 0;
    const uint8_t* settings = data;

    const char* path = writeScratch(data + SettingsBytes, size - SettingsBytes);

    static Scene scene;
    scene = Scene{};
    Z3D_FileResult r = Z3D_LoadModelChecked(path, scene.model, scene.points, scene.tris, Capacity);
    if (r != Z3D_FileOK) return 0;
    for (int i = 0; i < Capacity; i++) {
        const uint8_t* p = settings + (i % 24);
        scene.culling[i] = CullVector3D{int8_t(p[0]), int8_t(p[1]), int8_t(p[2]), 0};
    }
    applySettings(settings);

    static TestTarget target;
    Z3D_SetupCBuffer(scene.model, scene.points, scene.tris, scene.centres);
    switch (settings[29] % 3) {
    case 0:
        drawModel(target, scene.model, scene.points, scene.tris, scene.culling, scene.centres);
        break;
    case 1:
        Z3D_TransformModel(scene.model, scene.points);
        dotPoly(target, scene.model, scene.points, scene.tris);
        break;
    default:
        Z3D_TransformModel(scene.model, scene.points);
        linePoly(target, scene.model, scene.points, scene.tris);
        break;
    }
    if (!target.guardsIntact()) std::abort();
    return 0;
}
