/*
 * Loads a model file into memory, lists what in it breaks the limits of the engine or the
 * designer, and computes a culling normal for each triangle. The steps share nothing but the
 * ModelData handed from one to the next. loadModel cuts both vectors to the header's counts, and
 * checkModel relies on that when it tests corners against PointCount. The check gathers every
 * problem it finds instead of stopping at the first, so an empty list means that all its tests
 * passed.
 */
#include "models.h"
#include "messages.h"

#include <cmath>
#include <utility>

#include <unistd.h>

#include "normals.h"
#include "safefiles.h"

namespace ostra {

int loadModel(const std::string& path, ModelData& model, std::string& error) {
    // Filled apart from the caller's model, which is replaced only on success and keeps its old
    // content when the load fails.
    ModelData loaded;
    loaded.points.resize(ModelCapacity);
    loaded.triangles.resize(ModelCapacity);
    Z3D_FileResult result = Z3D_LoadModelChecked(path.c_str(), loaded.header, loaded.points.data(),
                                                 loaded.triangles.data(), ModelCapacity);
    if (result == Z3D_FileOK) {
        // The buffers were sized for the full capacity before the counts were known; cut to the
        // counts, their sizes give the number of real entries to every later loop.
        loaded.points.resize(size_t(loaded.header.PointCount));
        loaded.triangles.resize(size_t(loaded.header.PolyCount));
        model = std::move(loaded);
        return StatusOK;
    }
    if (result == Z3D_FileOverCapacity) {
        // The refused file is opened again only to name its counts in the message: its first eight
        // bytes are taken as the vertex count and the triangle count. Both are 0 when it cannot be
        // opened or yields fewer bytes, and the status stays the same.
        int32_t counts[2] = {0, 0};
        int fd = -1;
        if (SafeFile_OpenRead(path.c_str(), &fd) == 0) {
            if (pread(fd, counts, sizeof counts, 0) != ssize_t(sizeof counts))
                counts[0] = counts[1] = 0;
            close(fd);
        }
        error = format("%s holds %d vertices and %d triangles; a model holds at most %d of each",
                       shown(path).c_str(), counts[0], counts[1], ModelCapacity);
        return StatusDoesNotFit;
    }
    error = format("cannot read the model %s: %s", shown(path).c_str(), Z3D_FileReason(result));
    return StatusUnreadable;
}

std::vector<Problem> checkModel(const ModelData& model) {
    std::vector<Problem> problems;
    const Model3D& h = model.header;
    const struct {
        char axis;
        int32_t stage, angle;
    } turns[] = {
        {'X', h.RotXStage, h.AngleX}, {'Y', h.RotYStage, h.AngleY}, {'Z', h.RotZStage, h.AngleZ}};
    // An angle matters only where its stage is 1 to 3: 360 is reported with stage 1 and passed
    // over with stage 0.
    for (const auto& turn : turns)
        if (turn.stage >= 1 && turn.stage <= 3 && (turn.angle < 0 || turn.angle > 359))
            problems.push_back({false, format("Angle%c %d is outside 0..359 (Rot%cStage is %d)",
                                              turn.axis, turn.angle, turn.axis, turn.stage)});

    const int64_t limit2 = int64_t(CoordinateLimit) * CoordinateLimit;
    for (size_t i = 0; i < model.points.size(); i++) {
        const PolyPoint3D& p = model.points[i];
        const int32_t coordinates[3] = {p.X, p.Y, p.Z};
        bool inRange = true;
        for (int k = 0; k < 3; k++)
            if (coordinates[k] < -CoordinateLimit || coordinates[k] > CoordinateLimit) {
                problems.push_back({false, format("vertex %zu: %c = %d is outside +-%d", i,
                                                  "XYZ"[k], coordinates[k], CoordinateLimit)});
                inRange = false;
            }
        // Only coordinates within +-32767 get here, so the squares sum well inside 64 bits.
        if (!inRange) continue;
        // Each coordinate can be in range while the vertex is too far out: (30000, 20000, 0) gives
        // 1300000000 against a limit2 of 1073676289. The limit itself is excluded, so (32767, 0,
        // 0) is reported too.
        int64_t d2 = int64_t(p.X) * p.X + int64_t(p.Y) * p.Y + int64_t(p.Z) * p.Z;
        if (d2 >= limit2)
            problems.push_back({false, format("vertex %zu lies %.1f from the origin, not under %d",
                                              i, std::sqrt(double(d2)), CoordinateLimit)});
    }

    for (size_t i = 0; i < model.triangles.size(); i++) {
        const DeltaList3D& t = model.triangles[i];
        const int32_t corners[3] = {t.P1, t.P2, t.P3};
        for (int k = 0; k < 3; k++)
            if (corners[k] < 0 || corners[k] >= h.PointCount)
                problems.push_back({true, format("triangle %zu: P%d = %d is not a vertex (0..%d)",
                                                 i, k + 1, corners[k], h.PointCount - 1)});
        // Kept in U, V pairs so that the index yields the name: k = 3 is odd and 3 / 2 + 1 is 2,
        // hence V2.
        const int32_t texels[6] = {t.U1, t.V1, t.U2, t.V2, t.U3, t.V3};
        for (int k = 0; k < 6; k++)
            if (texels[k] < 0 || texels[k] > 31)
                problems.push_back({false, format("triangle %zu: %c%d = %d is outside 0..31", i,
                                                  k % 2 ? 'V' : 'U', k / 2 + 1, texels[k])});
        // The engine fills from the texture only when UseTexture is 1, but the designer's
        // preview shows the texture whenever it is nonzero.
        if (t.UseTexture != 0 && (t.TextureNo < 0 || t.TextureNo >= Z3D_TextureSlots))
            problems.push_back(
                {false, format("triangle %zu: TextureNo %d is outside 0..63 (UseTexture is %d)", i,
                               t.TextureNo, t.UseTexture)});
    }
    return problems;
}

std::vector<CullVector3D> cullingNormals(const ModelData& model) {
    // Sized beforehand because Normals_Compute gets a bare pointer to fill; there is one normal
    // for each triangle.
    std::vector<CullVector3D> normals(model.triangles.size());
    Normals_Compute(model.points.data(), int(model.points.size()), model.triangles.data(),
                    int(model.triangles.size()), normals.data());
    return normals;
}

} // namespace ostra
