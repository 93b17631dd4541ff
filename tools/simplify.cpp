/*
 * Welds the corners of a triangle list into indexed vertices, reduces the index list with
 * meshoptimizer and rebuilds plain triangles from the indices that remain. The welding compares
 * whole keys in double precision, while the simplifier is given float positions only; each kept
 * corner is then read back from the double keys, so its coordinates are not rounded. The caller's
 * list is replaced by a swap at the very end.
 */
#include "simplify.h"

#include <meshoptimizer.h>

namespace ostra {

namespace {

// What makes two corners one vertex: everything the model keeps of a corner, as plain doubles,
// so that the welding compares bytes without padding.
struct VertexKey {
    double position[3];
    double uv[2];
    double material;
    double hasUv;
};

// An untextured triangle gets zero picture coordinates, so leftover uv values cannot split corners
// that otherwise agree.
VertexKey keyOf(const SourceTriangle& t, int k) {
    const Corner& c = t.corners[k];
    return {{c.position[0], c.position[1], c.position[2]},
            {t.hasUv ? c.uv[0] : 0, t.hasUv ? c.uv[1] : 0},
            double(t.material),
            t.hasUv ? 1.0 : 0.0};
}

} // namespace

Simplification simplifyTriangles(std::vector<SourceTriangle>& triangles, size_t target) {
    Simplification result;
    result.before = triangles.size();
    const size_t cornerCount = triangles.size() * 3;
    std::vector<VertexKey> corners(cornerCount);
    for (size_t i = 0; i < triangles.size(); i++)
        for (int k = 0; k < 3; k++) corners[i * 3 + size_t(k)] = keyOf(triangles[i], k);

    // One vertex per distinct corner; the index of corner i is remap[i].
    std::vector<unsigned> remap(cornerCount);
    // Without an index buffer corner i counts as index i, so the remap table can serve as the
    // index list: two triangles sharing an edge give 6 entries for 4 vertices.
    const size_t vertexCount = meshopt_generateVertexRemap(
        remap.data(), nullptr, cornerCount, corners.data(), cornerCount, sizeof(VertexKey));
    std::vector<VertexKey> vertices(vertexCount);
    meshopt_remapVertexBuffer(vertices.data(), corners.data(), cornerCount, sizeof(VertexKey),
                              remap.data());
    std::vector<float> positions(vertexCount * 3);
    for (size_t v = 0; v < vertexCount; v++)
        for (int k = 0; k < 3; k++) positions[v * 3 + size_t(k)] = float(vertices[v].position[k]);
    const std::vector<unsigned>& indices = remap;

    // An error limit of the model's whole size: the count decides where the simplifier stops.
    const float anyError = 1.0f;
    std::vector<unsigned> kept(cornerCount);
    float error = 0;
    size_t keptCount =
        meshopt_simplify(kept.data(), indices.data(), cornerCount, positions.data(), vertexCount,
                         sizeof(float) * 3, target * 3, anyError, 0, &error);
    // The second pass starts again from the full index list and overwrites both kept and error.
    if (keptCount > target * 3) {
        keptCount =
            meshopt_simplifySloppy(kept.data(), indices.data(), cornerCount, positions.data(),
                                   vertexCount, sizeof(float) * 3, target * 3, anyError, &error);
        result.sloppy = true;
    }
    result.error = error;
    // Multiplying error by this size gives a distance: 0.01 at size 200 is 2 units.
    result.size = meshopt_simplifyScale(positions.data(), vertexCount, sizeof(float) * 3);

    std::vector<SourceTriangle> out;
    out.reserve(keptCount / 3);
    for (size_t i = 0; i + 2 < keptCount; i += 3) {
        const unsigned a = kept[i], b = kept[i + 1], c = kept[i + 2];
        if (a == b || b == c || a == c) continue;
        SourceTriangle t{};
        const unsigned ids[3] = {a, b, c};
        for (int k = 0; k < 3; k++) {
            const VertexKey& v = vertices[ids[k]];
            for (int d = 0; d < 3; d++) t.corners[k].position[d] = v.position[d];
            t.corners[k].uv[0] = v.uv[0];
            t.corners[k].uv[1] = v.uv[1];
        }
        // The first corner speaks for the whole triangle. A double holds every 32-bit material
        // number exactly, so the cast back loses nothing.
        t.material = unsigned(vertices[a].material);
        t.hasUv = vertices[a].hasUv != 0;
        out.push_back(t);
    }
    triangles.swap(out);
    result.after = triangles.size();
    return result;
}

} // namespace ostra
