// The culling normals.
#include "normals.h"

namespace {

int64_t magnitude(int64_t v) {
    return v < 0 ? -v : v;
}

bool isCorner(int32_t index, int pointCount) {
    return index >= 0 && index < pointCount;
}

} // namespace

void Normals_Compute(const PolyPoint3D* points, int pointCount, const DeltaList3D* triangles,
                     int triangleCount, CullVector3D* culling) {
    for (int i = 0; i < triangleCount; i++) {
        const DeltaList3D& t = triangles[i];
        CullVector3D& out = culling[i];
        out = CullVector3D{0, 0, 0, 1};
        if (!isCorner(t.P1, pointCount) || !isCorner(t.P2, pointCount) ||
            !isCorner(t.P3, pointCount))
            continue;
        const PolyPoint3D& a = points[t.P1];
        const PolyPoint3D& b = points[t.P2];
        const PolyPoint3D& c = points[t.P3];
        // A leg of int32 coordinates needs 33 bits, so a product of two could pass 64. Legs are
        // halved together until within +-2^30 (never for coordinates the engine takes, which
        // stay within +-32767): the products then stay within 2^60 and keep their direction.
        int64_t ab[3] = {int64_t(b.X) - a.X, int64_t(b.Y) - a.Y, int64_t(b.Z) - a.Z};
        int64_t ac[3] = {int64_t(c.X) - a.X, int64_t(c.Y) - a.Y, int64_t(c.Z) - a.Z};
        const int64_t legLimit = int64_t(1) << 30;
        for (;;) {
            int64_t big = 0;
            for (int k = 0; k < 3; k++) {
                if (magnitude(ab[k]) > big) big = magnitude(ab[k]);
                if (magnitude(ac[k]) > big) big = magnitude(ac[k]);
            }
            if (big <= legLimit) break;
            for (int k = 0; k < 3; k++) {
                ab[k] /= 2;
                ac[k] /= 2;
            }
        }
        int64_t n[3] = {ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2],
                        ab[0] * ac[1] - ab[1] * ac[0]};
        int64_t largest = 0;
        for (int64_t component : n)
            if (magnitude(component) > largest) largest = magnitude(component);
        if (largest > Normals_Limit) {
            int64_t divisor = (largest + Normals_Limit - 1) / Normals_Limit;
            for (int64_t& component : n) component /= divisor;
        }
        out.NX = int32_t(n[0]);
        out.NY = int32_t(n[1]);
        out.NZ = int32_t(n[2]);
    }
}
