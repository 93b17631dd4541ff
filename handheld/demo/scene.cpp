// The demo's model preparation.
#include "scene.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include "bmpheader.h"
#include "normals.h"
#include "safefiles.h"
#include "texlist.h"

// Fills the points, triangles and counts only. The culling normals and centres are left alone, so
// SetCullNormals has to run afterwards, as it does for a loaded model.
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
        // The quad is cut along its a-c diagonal, which keeps the clockwise order in both halves:
        // the front face 0, 1, 2, 3 becomes 0, 1, 2 and 0, 2, 3.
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
    if (r == Z3D_FileOK) {
        // The count takes no path, so it is asked for straight after the load it belongs to.
        if (uint64_t extra = Z3D_FileExtraBytes())
            fprintf(stderr, "ostra-demo: %s: %llu bytes after the last record are ignored\n", path,
                    static_cast<unsigned long long>(extra));
        return true;
    }
    fprintf(stderr, "ostra-demo: %s: %s; showing a cube instead\n", path, Z3D_FileReason(r));
    MakeCube(scene, 30);
    return false;
}

void FitScene(Scene& scene, int radius) {
    // In 64 bits: a coordinate may be -2^31, whose magnitude no int holds.
    int64_t largest = 0;
    for (int i = 0; i < scene.model.PointCount; i++)
        for (int64_t v : {scene.points[i].X, scene.points[i].Y, scene.points[i].Z})
            largest = std::max(largest, v < 0 ? -v : v);
    // An empty model, or one with all its points at the origin, has no size to scale and would
    // divide by zero below.
    if (largest == 0 || radius <= 0) return;
    // Growing rounds the factor down and shrinking rounds it up, so the result stays within
    // radius. With radius 80, a largest coordinate of 30 is doubled to 60, 200 is divided by (200
    // + 79) / 80 = 3, and anything from 41 to 160 is left as it is.
    if (largest * 2 <= radius)
        Z3D_MultiplyModel(scene.model, scene.points, int(radius / largest));
    else if (largest > int64_t(radius) * 2)
        Z3D_DivideModel(scene.model, scene.points, int((largest + radius - 1) / radius));
}

void SetCullNormals(Scene& scene) {
    Normals_Compute(scene.points, scene.model.PointCount, scene.triangles, scene.model.PolyCount,
                    scene.culling);
}

namespace {

// The callback for TexList_LoadInto, which blackens the slot on a nonzero result, whatever a
// failed load may have put there.
int loadTexture(const char* file, int slot) {
    Z3D_FileResult r = Z3D_LoadTextureChecked(file, slot);
    if (r == Z3D_FileOK) {
        if (uint64_t extra = Z3D_FileExtraBytes())
            fprintf(stderr,
                    "ostra-demo: texture %d, %s: %llu bytes after the 1,024 texels are "
                    "ignored\n",
                    slot, file, static_cast<unsigned long long>(extra));
        return 0;
    }
    fprintf(stderr, "ostra-demo: texture %d, %s: %s; the slot stays black\n", slot, file,
            Z3D_FileReason(r));
    return int(r);
}

} // namespace

int LoadTextureList(const char* path) {
    TexList list;
    int reason = TexList_Read(path, list);
    if (reason) {
        fprintf(stderr, "ostra-demo: no texture list %s (%s); textured triangles stay black\n",
                path, TexList_Reason(reason));
        return 0;
    }
    if (list.ignored > 0)
        fprintf(stderr, "ostra-demo: %s names %d textures beyond the %d slots; they are left\n",
                path, list.ignored, TexList_Slots);
    // No failure callback is passed because loadTexture has already reported the file.
    TexList_LoadInto(list, Texture, loadTexture, nullptr);
    // Taken before TexList_Free, which zeroes the count along with the names.
    int slots = list.count;
    TexList_Free(list);
    return slots;
}

bool ReadFontCells(const char* path, FontCells& cells, int* unusable) {
    BmpHeader header;
    int reason = BmpHeader_ReadFile(path, header);
    // Set on success too, so a false result with 0 here means a readable picture whose size does
    // not split into cells.
    if (unusable) *unusable = reason;
    if (reason) return false;
    // Both failing returns leave cells untouched, so the caller's default size stays in force.
    if (header.width % TxtFontColumns || header.height % TxtFontRows) return false;
    cells.width = header.width / TxtFontColumns;
    cells.height = header.height / TxtFontRows;
    return true;
}

const char* FindDemoFile(const char* program, const char* name, char* out, size_t size) {
    const char* slash = program ? strrchr(program, '/') : nullptr;
    if (!slash) return name;
    // The slash is counted in: "bin/ostra-demo" gives 4, the length of "bin/".
    const size_t folder = size_t(slash - program) + 1;
    // Equality is refused as well, since the terminating zero needs the last byte.
    if (folder + strlen(name) >= size) return name;
    memcpy(out, program, folder);
    strcpy(out + folder, name);
    struct stat info;
    // Only existence is tested here; whether it is a regular file is left to the code that opens
    // it.
    return stat(out, &info) == 0 ? out : name;
}
