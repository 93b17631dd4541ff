// Whole frames of one benchmark scene on the device, drawn through the delivered objects, for
// bench/arm_count.sh to count the ARMv4T instructions of each part under qemu-arm:
//
//   device_frames SCENE.frames FRAMES
//
// The scene comes from raster_bench --export. Each frame is Video_Cls (0), the scene turned to
// its frame and drawn with Z3D_DrawModel, and Video_Sync's copy to the framebuffer (no frame
// rate is set, so it does not wait). Between the parts the program calls the empty markers
// below, whose addresses the script finds in the program's symbols.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ostra2d.h"
#include "ostra3d.h"
#include "primitives.h"

extern "C" {
// Out of line and unmangled: each is one instruction at a known address.
__attribute__((noinline)) void ostraMarkFrame() {
    __asm__ volatile("");
}
__attribute__((noinline)) void ostraMarkDraw() {
    __asm__ volatile("");
}
__attribute__((noinline)) void ostraMarkCopy() {
    __asm__ volatile("");
}
__attribute__((noinline)) void ostraMarkEnd() {
    __asm__ volatile("");
}
}

namespace {

struct Frames {
    int32_t spin, frames, blend, points, triangles, slot;
    Model3D model;
    PolyPoint3D* vertices;
    DeltaList3D* tris;
    CullVector3D* culling;
    PolyPoint3D* centres;
};

template <typename T> T* readArray(std::FILE* f, int32_t count) {
    T* a = static_cast<T*>(std::calloc(count > 0 ? count : 1, sizeof(T)));
    if (a && std::fread(a, sizeof(T), count, f) != static_cast<size_t>(count)) {
        std::free(a);
        return nullptr;
    }
    return a;
}

bool load(const char* path, Frames& s) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    char magic[8];
    int32_t head[6];
    bool ok = std::fread(magic, 8, 1, f) == 1 && std::memcmp(magic, "OSTRAFRM", 8) == 0 &&
              std::fread(head, sizeof head, 1, f) == 1 &&
              std::fread(&s.model, sizeof s.model, 1, f) == 1;
    if (ok) {
        s.spin = head[0], s.frames = head[1], s.blend = head[2];
        s.points = head[3], s.triangles = head[4], s.slot = head[5];
        ok = s.points > 0 && s.points <= 100000 && s.triangles > 0 && s.triangles <= 100000 &&
             s.slot < Z3D_TextureSlots;
    }
    ok = ok && (s.vertices = readArray<PolyPoint3D>(f, s.points)) &&
         (s.tris = readArray<DeltaList3D>(f, s.triangles)) &&
         (s.culling = readArray<CullVector3D>(f, s.triangles)) &&
         (s.centres = static_cast<PolyPoint3D*>(std::calloc(s.triangles, sizeof(PolyPoint3D))));
    if (ok && s.slot >= 0)
        ok = std::fread(&Texture[s.slot * Z3D_TextureTexels], 2, Z3D_TextureTexels, f) ==
             static_cast<size_t>(Z3D_TextureTexels);
    std::fclose(f);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    static Frames scene;
    const int frames = argc == 3 ? std::atoi(argv[2]) : 0;
    if (frames <= 0 || !load(argv[1], scene)) {
        std::fprintf(stderr, "usage: device_frames SCENE.frames FRAMES (a scene of raster_bench "
                             "--export, FRAMES above 0)\n");
        return 2;
    }
    Video_Setup();
    Z3D_Setup();
    Z3D_EnableAlphaBlending(scene.blend ? 1 : 0);
    Z3D_SetAlpha(50);
    Z3D_SetupCBuffer(scene.model, scene.vertices, scene.tris, scene.centres);
    for (int f = 0; f < frames; f++) {
        const int frame = scene.spin == 0 ? 0 : f % scene.frames;
        ostraMarkFrame();
        Video_Cls(0);
        ostraMarkDraw();
        scene.model.AngleY = static_cast<int32_t>((static_cast<int64_t>(frame) * scene.spin) % 360);
        if (scene.model.AngleY < 0) scene.model.AngleY += 360;
        Z3D_DrawModel(scene.model, scene.vertices, scene.tris, scene.culling, scene.centres);
        ostraMarkCopy();
        Video_Sync();
        ostraMarkEnd();
    }
    // A hash of the last frame, so that runs before and after a change can be compared.
    uint32_t hash = 2166136261u;
    for (uint16_t p : bb) hash = (hash ^ p) * 16777619u;
    std::printf("frames %d hash %08lx\n", frames, static_cast<unsigned long>(hash));
    return 0;
}
