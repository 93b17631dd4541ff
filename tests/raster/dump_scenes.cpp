// Draws a fixed set of scenes on which the two builds must agree and writes one line per scene,
// a 64-bit FNV-1a hash of its pixels, to the file named by the first argument: triangles inside the
// tables' limits, flat and textured (no texel 0, textured spans within the screen's columns),
// opaque and blended, under row bounds and flat column bounds; and a turning, culled, depth-ordered
// model. Exits 1 when the scenes painted too little for the comparison to mean anything.
#include <cstdio>
#include <vector>

#include "triangles.h"

namespace {

void appendPicture(TestTarget& target, std::vector<uint64_t>& out) {
    uint64_t hash = 14695981039346656037u;
    for (int y = 0; y < ScreenHeight; y++)
        for (int x = 0; x < ScreenWidth; x++)
            for (int byte : {target.at(x, y) & 0xFF, target.at(x, y) >> 8})
                hash = (hash ^ static_cast<uint64_t>(byte)) * 1099511628211u;
    out.push_back(hash);
}

// A cube of edge 120 around the origin, two textured or flat triangles per face, with outward
// normals given negated so that faces towards the viewer count as visible.
struct Cube {
    PolyPoint3D vertices[8];
    DeltaList3D tris[12];
    CullVector3D culling[12];
    PolyPoint3D centres[12];
    Model3D model{};

    Cube() {
        for (int i = 0; i < 8; i++)
            Z3D_SetVertex(i & 1 ? 60 : -60, i & 2 ? 60 : -60, i & 4 ? 60 : -60, vertices[i]);
        // Faces as four corners going round, and their outward normal in stored (negated-y)
        // space.
        const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                 {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        const int normals[6][3] = {{0, 0, -1}, {0, 0, 1},  {0, 1, 0},
                                   {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}};
        for (int f = 0; f < 6; f++)
            for (int h = 0; h < 2; h++) {
                DeltaList3D& t = tris[2 * f + h];
                t = DeltaList3D{};
                const int* q = faces[f];
                if (h == 0) {
                    Z3D_SetDeltaList(q[0], q[1], q[2], t);
                    Z3D_SetDeltaUV(0, 0, 31, 0, 31, 31, t);
                } else {
                    Z3D_SetDeltaList(q[0], q[2], q[3], t);
                    Z3D_SetDeltaUV(0, 0, 31, 31, 0, 31, t);
                }
                Z3D_SetUseTexture(f % 2, t);
                Z3D_SetTexture(raster::CoordSlot, t);
                Z3D_SetColor(static_cast<uint16_t>(0x1111 * (f + 1)), t);
                culling[2 * f + h] = {-normals[f][0] * 100, -normals[f][1] * 100,
                                      -normals[f][2] * 100, 0};
            }
        model.PointCount = 8;
        model.PolyCount = 12;
        model.CenterX = 160;
        model.CenterY = 120;
        model.RotXStage = 1;
        model.AngleX = 30;
        model.RotYStage = 2;
        model.DepthSort = 1;
        model.BackCull = 1;
        Z3D_SetupCBuffer(model, vertices, tris, centres);
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s output-file\n", argv[0]);
        return 2;
    }
    engineSetup();
    raster::fillTestTextures();
    TestTarget target;
    std::vector<uint64_t> hashes;
    int paintedScenes = 0;
    auto painted = [&] { paintedScenes += target.countNot(0x0841) > 0; };

    // A generator of our own, so that every machine and library draws the same scenes and the
    // dumps of an ARM build compare with the native ones too.
    uint32_t state = 424242;
    auto pick = [&](int lo, int hi) {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        return lo + static_cast<int>(state % static_cast<uint32_t>(hi - lo + 1));
    };
    for (int n = 0; n < 600; n++) {
        raster::resetSettings();
        raster::Triangle t;
        // Corners anywhere in the tables' columns, but mostly where the screen shows them.
        const int top = pick(-60, 200), height = pick(1, 239);
        for (raster::Corner& c : t.c)
            c = {pick(0, 2) ? pick(0, 360) : pick(0, 639), top + pick(0, height), pick(0, 40),
                 pick(0, 40)};
        t.useTexture = pick(0, 1);
        t.colour = static_cast<uint16_t>(pick(1, 0xFFFF));
        // Picked before the call: the order in which call arguments are worked out differs by
        // target, and the scenes must not.
        const int loX = pick(0, 80), loY = pick(-1, 60), hiX = pick(240, 319), hiY = pick(180, 240);
        if (t.useTexture)
            Z3D_SetRenderBounds(0, loY, 319, hiY);
        else
            Z3D_SetRenderBounds(loX, loY, hiX, hiY);
        Z3D_EnableAlphaBlending(pick(0, 3) == 0);
        Z3D_SetAlpha(pick(0, 100));
        target.clear(0x0841);
        raster::rasterise(target, t);
        painted();
        appendPicture(target, hashes);
    }

    raster::resetSettings();
    Cube cube;
    for (int angle = 0; angle < 360; angle += 15) {
        cube.model.AngleY = angle;
        target.clear(0x0841);
        drawModel(target, cube.model, cube.vertices, cube.tris, cube.culling, cube.centres);
        painted();
        appendPicture(target, hashes);
    }

    std::FILE* f = std::fopen(argv[1], "w");
    bool written = f != nullptr;
    for (size_t i = 0; written && i < hashes.size(); i++)
        // In two halves: the device runtime's C library prints no 64-bit or size_t values.
        written = std::fprintf(f, "scene %u %08lx%08lx\n", static_cast<unsigned>(i),
                               static_cast<unsigned long>(hashes[i] >> 32),
                               static_cast<unsigned long>(hashes[i] & 0xFFFFFFFFu)) > 0;
    if (f && std::fclose(f) != 0) written = false;
    if (!written) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 2;
    }
    if (paintedScenes < 350) {
        std::fprintf(stderr, "only %d scenes painted anything\n", paintedScenes);
        return 1;
    }
    return 0;
}
