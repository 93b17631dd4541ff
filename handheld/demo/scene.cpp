// The demo's model preparation.
#include "scene.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

void MakeCube(Scene& scene, int size) {
    scene.model = Model3D{};
    // Corners with y up (Z3D_SetVertex stores it negated); z grows away from the viewer.
    const int corner[8][3] = {{-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1},
                              {-1, 1, 1},  {1, 1, 1},  {1, -1, 1},  {-1, -1, 1}};
    for (int i = 0; i < 8; i++)
        Z3D_SetVertex(corner[i][0] * size, corner[i][1] * size, corner[i][2] * size,
                      scene.points[i]);
    // Each face as a quad, clockwise as seen from outside, and its colour.
    const struct {
        int a, b, c, d;
        uint16_t colour;
    } faces[6] = {
        {0, 1, 2, 3, 0xF800}, // front (z = -size): red
        {5, 4, 7, 6, 0x07E0}, // back: green
        {4, 0, 3, 7, 0x001F}, // left: blue
        {1, 5, 6, 2, 0xFFE0}, // right: yellow
        {4, 5, 1, 0, 0xFFFF}, // top: white
        {3, 2, 6, 7, 0xF81F}, // bottom: magenta
    };
    int n = 0;
    for (const auto& f : faces) {
        const int halves[2][3] = {{f.a, f.b, f.c}, {f.a, f.c, f.d}};
        for (const auto& t : halves) {
            DeltaList3D& tri = scene.triangles[n++];
            tri = DeltaList3D{};
            Z3D_SetDeltaList(t[0], t[1], t[2], tri);
            Z3D_SetColor(f.colour, tri);
        }
    }
    scene.model.PointCount = 8;
    scene.model.PolyCount = n;
}

bool LoadScene(const char* path, Scene& scene) {
    Z3D_FileResult r =
        Z3D_LoadModelChecked(path, scene.model, scene.points, scene.triangles, SceneCapacity);
    if (r == Z3D_FileOK) return true;
    fprintf(stderr, "ostra-demo: %s: %s; showing a cube instead\n", path, Z3D_FileResultText(r));
    MakeCube(scene, 30);
    return false;
}

void FitScene(Scene& scene, int radius) {
    int largest = 0;
    for (int i = 0; i < scene.model.PointCount; i++)
        for (int v : {scene.points[i].X, scene.points[i].Y, scene.points[i].Z})
            largest = std::max(largest, std::abs(v));
    if (largest == 0) return;
    if (largest * 2 <= radius)
        Z3D_MultiplyModel(scene.model, scene.points, radius / largest);
    else if (largest > radius * 2)
        Z3D_DivideModel(scene.model, scene.points, (largest + radius - 1) / radius);
}

void SetCullNormals(Scene& scene) {
    for (int i = 0; i < scene.model.PolyCount; i++) {
        const DeltaList3D& t = scene.triangles[i];
        const PolyPoint3D &p1 = scene.points[t.P1], &p2 = scene.points[t.P2],
                          &p3 = scene.points[t.P3];
        const long long ax = p2.X - p1.X, ay = p2.Y - p1.Y, az = p2.Z - p1.Z;
        const long long bx = p3.X - p1.X, by = p3.Y - p1.Y, bz = p3.Z - p1.Z;
        long long n[3] = {ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
        // Only the sign of the turned depth matters; the turn needs components within +-32767.
        const long long big = std::max({std::llabs(n[0]), std::llabs(n[1]), std::llabs(n[2])});
        if (big > 1024)
            for (long long& c : n) c = c * 1024 / big;
        CullVector3D& v = scene.culling[i];
        v.NX = static_cast<int32_t>(n[0]);
        v.NY = static_cast<int32_t>(n[1]);
        v.NZ = static_cast<int32_t>(n[2]);
        v.Visible = 1;
    }
}

int LoadTextureList(const char* path) {
    FILE* list = fopen(path, "r");
    if (!list) {
        fprintf(stderr, "ostra-demo: no texture list %s; textured triangles stay black\n", path);
        return 0;
    }
    int slot = 0;
    std::string word;
    for (int c = fgetc(list);; c = fgetc(list)) {
        if (c != EOF && !isspace(c)) {
            word += static_cast<char>(c);
            continue;
        }
        if (!word.empty()) {
            // Only the word's first three characters, and no more than it has, are compared.
            if (strncmp(word.c_str(), "end", std::min<size_t>(word.size(), 3)) == 0) break;
            if (slot == Z3D_TextureSlots) {
                fprintf(stderr, "ostra-demo: %s names more than %d textures; the rest are left\n",
                        path, Z3D_TextureSlots);
                break;
            }
            Z3D_FileResult r = Z3D_LoadTextureChecked(word.c_str(), slot);
            if (r != Z3D_FileOK)
                fprintf(stderr, "ostra-demo: texture %d, %s: %s\n", slot, word.c_str(),
                        Z3D_FileResultText(r));
            slot++;
            word.clear();
        }
        if (c == EOF) break;
    }
    fclose(list);
    return slot;
}

bool ReadFontCells(const char* path, FontCells& cells) {
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    unsigned char h[26];
    const bool whole = fread(h, 1, sizeof h, f) == sizeof h;
    fclose(f);
    if (!whole) return false;
    const long w = static_cast<int32_t>(h[18] | h[19] << 8 | h[20] << 16 | uint32_t(h[21]) << 24);
    const long ht = static_cast<int32_t>(h[22] | h[23] << 8 | h[24] << 16 | uint32_t(h[25]) << 24);
    if (w <= 0 || ht <= 0 || w % FontColumns || ht % FontRows) return false;
    cells.width = static_cast<int>(w / FontColumns);
    cells.height = static_cast<int>(ht / FontRows);
    return true;
}
