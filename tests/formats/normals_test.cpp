// The culling normals: the cross product (P2 - P1) x (P3 - P1), brought within +-32767 by a
// whole divisor, for any coordinates a file may hold.
#include <gtest/gtest.h>

#include <climits>

#include "normals.h"

namespace {

struct Triangle {
    int32_t corners[3][3];
    int32_t want[3];
};

CullVector3D normalOf(const Triangle& t) {
    PolyPoint3D points[3] = {};
    for (int i = 0; i < 3; i++) {
        points[i].X = t.corners[i][0];
        points[i].Y = t.corners[i][1];
        points[i].Z = t.corners[i][2];
    }
    DeltaList3D triangle = {};
    triangle.P1 = 0;
    triangle.P2 = 1;
    triangle.P3 = 2;
    CullVector3D out = {9, 9, 9, 9};
    Normals_Compute(points, 3, &triangle, 1, &out);
    return out;
}

TEST(Normals, CrossProductExactOrByTheSmallestWholeDivisor) {
    const Triangle cases[] = {
        // (10, 0, 0) x (0, 20, 0) = (0, 0, 200), and the other winding points the other way.
        {{{0, 0, 0}, {10, 0, 0}, {0, 20, 0}}, {0, 0, 200}},
        {{{0, 0, 0}, {0, 20, 0}, {10, 0, 0}}, {0, 0, -200}},
        // (3, 4, 0) x (0, 4, 5) = (20, -15, 12), from a corner away from the origin.
        {{{7, -1, 2}, {10, 3, 2}, {7, 3, 7}}, {20, -15, 12}},
        // 40000 x 40000 = 1,600,000,000: the divisor is 48830 (32767 x 48829 = 1,599,979,843
        // is too small), and 1,600,000,000 / 48830 = 32766 rounded towards zero.
        {{{0, 0, 0}, {40000, 0, 0}, {0, 40000, 0}}, {0, 0, 32766}},
    };
    for (const Triangle& t : cases) {
        CullVector3D n = normalOf(t);
        EXPECT_EQ(n.NX, t.want[0]);
        EXPECT_EQ(n.NY, t.want[1]);
        EXPECT_EQ(n.NZ, t.want[2]);
        EXPECT_EQ(n.Visible, 1);
    }
}

// Corners at the ends of the int32 range: legs of 2^32 - 1, whose products pass 64 bits. The
// direction must come out right, without overflow (the sanitizer build checks that).
TEST(Normals, AnyCoordinatesAFileHolds) {
    Triangle t = {{{INT32_MIN, INT32_MIN, 0}, {INT32_MAX, INT32_MIN, 0}, {INT32_MIN, INT32_MAX, 0}},
                  {0, 0, 0}};
    CullVector3D n = normalOf(t);
    EXPECT_EQ(n.NX, 0);
    EXPECT_EQ(n.NY, 0);
    EXPECT_GT(n.NZ, 32000);
    EXPECT_LE(n.NZ, 32767);
}

// A corner that names no vertex (a damaged file) reads nothing outside the points: the normal
// is zero, and the engine draws no such triangle anyway.
TEST(Normals, CornersOutsideTheModelGiveZero) {
    PolyPoint3D points[3] = {{0, 0, 0, 0, 0, 0}, {10, 0, 0, 0, 0, 0}, {0, 20, 0, 0, 0, 0}};
    DeltaList3D triangles[4] = {};
    const int32_t bad[4] = {100000000, -1, 3, INT32_MIN};
    for (int i = 0; i < 4; i++) {
        triangles[i].P1 = 0;
        triangles[i].P2 = 1;
        triangles[i].P3 = 2;
    }
    triangles[0].P1 = bad[0];
    triangles[1].P2 = bad[1];
    triangles[2].P3 = bad[2];
    triangles[3].P1 = bad[3];
    CullVector3D out[4];
    Normals_Compute(points, 3, triangles, 4, out);
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(bad[i]);
        EXPECT_EQ(out[i].NX, 0);
        EXPECT_EQ(out[i].NY, 0);
        EXPECT_EQ(out[i].NZ, 0);
        EXPECT_EQ(out[i].Visible, 1);
    }
}

} // namespace
