// The sample model: it loads into the designer's arrays, fits its views, and the engine draws
// it whole - no triangle lost to the rasteriser's corner order at any turn or tilt, and back-face
// culling (with normals from the triangles' winding) hides only what is hidden anyway.
#include <gtest/gtest.h>

#include <set>

#include "assets_support.h"
#include "build.h"
#include "ostra3d.h"
#include "target.h"

namespace {

class SampleModel : public ::testing::Test {
  protected:
    void SetUp() override {
        engineSetup();
        const std::string path = Template + "/Model3D.vxm";
        ASSERT_EQ(Z3D_LoadModelChecked(path.c_str(), model, points.data(), tris.data(), 256),
                  Z3D_FileOK);
        list = listWords(Template + "/Polyvane.txt");
        ASSERT_FALSE(list.empty());
        for (size_t i = 0; i + 1 < list.size(); i++)
            ASSERT_EQ(Z3D_LoadTextureChecked((Template + "/" + list[i]).c_str(), int(i)),
                      Z3D_FileOK);
    }

    // Draws the model turned by turn degrees about Y and then tilt degrees about X, centred on
    // the screen, depth-sorted.
    void draw(TestTarget& target, int turn, int tilt, bool cull) {
        Model3D m = model;
        m.RotYStage = 1, m.AngleY = turn;
        m.RotXStage = 2, m.AngleX = tilt;
        m.RotZStage = 0;
        m.CenterX = 160, m.CenterY = 120;
        m.DepthSort = 1, m.BackCull = cull ? 1 : 0;
        Z3D_SetupCBuffer(m, points.data(), tris.data(), centres.data());
        target.clear(0);
        Z3D_DrawModel(target.surface(), m, points.data(), tris.data(), culling.data(),
                      centres.data());
    }

    Model3D model{};
    std::vector<PolyPoint3D> points = std::vector<PolyPoint3D>(256);
    std::vector<DeltaList3D> tris = std::vector<DeltaList3D>(256);
    std::vector<PolyPoint3D> centres = std::vector<PolyPoint3D>(256);
    std::vector<CullVector3D> culling = std::vector<CullVector3D>(256);
    std::vector<std::string> list;
};

} // namespace

TEST_F(SampleModel, FitsTheDesignersViewsAtZoomTwo) {
    ASSERT_GT(model.PointCount, 2);
    ASSERT_GT(model.PolyCount, 0);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(readBytes(Template + "/Model3D.vxm", bytes));
    EXPECT_EQ(bytes.size(), 60u + 24u * model.PointCount + 48u * model.PolyCount);
    EXPECT_EQ(model.DepthSort, 1) << "drawn back to front wherever it is loaded";

    // Pixel 53 + 2X of the front view lies in 4..103 for X in -24..25, and so on for the other
    // views: -24..24 keeps every point in all three.
    int lo[3] = {99, 99, 99}, hi[3] = {-99, -99, -99};
    for (int i = 0; i < model.PointCount; i++) {
        const int c[3] = {points[i].X, points[i].Y, points[i].Z};
        for (int a = 0; a < 3; a++) {
            EXPECT_GE(c[a], -24) << "point " << i;
            EXPECT_LE(c[a], 24) << "point " << i;
            lo[a] = std::min(lo[a], c[a]), hi[a] = std::max(hi[a], c[a]);
        }
    }
    for (int a = 0; a < 3; a++) EXPECT_GE(hi[a] - lo[a], 20) << "a solid, not a flat model";

    const int textures = static_cast<int>(list.size()) - 1;
    std::set<int> used;
    int flat = 0;
    for (int i = 0; i < model.PolyCount; i++) {
        SCOPED_TRACE("triangle " + std::to_string(i));
        const DeltaList3D& t = tris[i];
        const int p[3] = {t.P1, t.P2, t.P3};
        for (int k : p) ASSERT_TRUE(k >= 0 && k < model.PointCount);
        for (int uv : {t.U1, t.V1, t.U2, t.V2, t.U3, t.V3}) EXPECT_TRUE(uv >= 0 && uv <= 31);
        // Three corners that span an area in space: the cross product of two edges is not 0.
        const PolyPoint3D &a = points[p[0]], &b = points[p[1]], &c = points[p[2]];
        const long ux = b.X - a.X, uy = b.Y - a.Y, uz = b.Z - a.Z;
        const long vx = c.X - a.X, vy = c.Y - a.Y, vz = c.Z - a.Z;
        EXPECT_TRUE(uy * vz - uz * vy || uz * vx - ux * vz || ux * vy - uy * vx) << "degenerate";
        EXPECT_TRUE(t.UseTexture == 0 || t.UseTexture == 1);
        if (t.UseTexture == 1) {
            EXPECT_TRUE(t.TextureNo >= 0 && t.TextureNo < textures) << "slot " << t.TextureNo;
            used.insert(t.TextureNo);
        } else {
            flat++;
        }
    }
    EXPECT_GE(used.size(), 2u) << "shows texturing";
    EXPECT_GE(flat, 1) << "shows flat colours";
}

// The house is convex from every side, so each screen row it covers must be one unbroken run of
// pixels: a gap is a triangle that the rasteriser dropped or a crack between triangles.
TEST_F(SampleModel, IsDrawnWithoutHolesAtEveryTurnAndTilt) {
    TestTarget target;
    int holes = 0, worst = 0, worstTurn = 0, worstTilt = 0;
    for (int tilt : {0, 20, 340})
        for (int turn = 0; turn < 360; turn += 3) {
            draw(target, turn, tilt, false);
            int frame = 0;
            for (int y = 0; y < 240; y++) {
                int first = -1, last = -1;
                for (int x = 0; x < 320; x++)
                    if (target.at(x, y)) {
                        if (first < 0) first = x;
                        last = x;
                    }
                for (int x = first + 1; first >= 0 && x < last; x++) frame += target.at(x, y) == 0;
            }
            holes += frame;
            if (frame > worst) worst = frame, worstTurn = turn, worstTilt = tilt;
        }
    EXPECT_EQ(holes, 0) << "worst: " << worst << " pixels at turn " << worstTurn << ", tilt "
                        << worstTilt;
}

// Back-face culling takes each triangle's normal from its winding, so all must be wound alike:
// the normal (P2 - P1) x (P3 - P1) of every triangle points to the same side - out of the house,
// away from the middle of its bounding box.
TEST_F(SampleModel, EveryTriangleIsWoundTheSameWay) {
    long lo[3] = {99, 99, 99}, hi[3] = {-99, -99, -99};
    for (int i = 0; i < model.PointCount; i++) {
        const long c[3] = {points[i].X, points[i].Y, points[i].Z};
        for (int a = 0; a < 3; a++) lo[a] = std::min(lo[a], c[a]), hi[a] = std::max(hi[a], c[a]);
    }
    int outward = 0;
    for (int i = 0; i < model.PolyCount; i++) {
        const PolyPoint3D &a = points[tris[i].P1], &b = points[tris[i].P2], &c = points[tris[i].P3];
        const long ux = b.X - a.X, uy = b.Y - a.Y, uz = b.Z - a.Z;
        const long vx = c.X - a.X, vy = c.Y - a.Y, vz = c.Z - a.Z;
        const long n[3] = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
        // From the middle of the box to the triangle's centroid, both times 6.
        long dot = 0;
        for (int k = 0; k < 3; k++) {
            const long centroid = 2 * (k == 0   ? a.X + b.X + c.X
                                       : k == 1 ? a.Y + b.Y + c.Y
                                                : a.Z + b.Z + c.Z);
            dot += n[k] * (centroid - 3 * (lo[k] + hi[k]));
        }
        EXPECT_NE(dot, 0) << "triangle " << i << " is edge-on to the middle";
        outward += dot > 0;
    }
    EXPECT_TRUE(outward == 0 || outward == model.PolyCount)
        << outward << " of " << model.PolyCount << " triangles face out";
}

// With normals taken from each triangle's winding (P2 - P1) x (P3 - P1), as a handheld program
// supplies them, culling must keep every face that shows: the picture stays the same.
TEST_F(SampleModel, BackFaceCullingByWindingHidesOnlyHiddenFaces) {
    for (int i = 0; i < model.PolyCount; i++) {
        const PolyPoint3D &a = points[tris[i].P1], &b = points[tris[i].P2], &c = points[tris[i].P3];
        const int ux = b.X - a.X, uy = b.Y - a.Y, uz = b.Z - a.Z;
        const int vx = c.X - a.X, vy = c.Y - a.Y, vz = c.Z - a.Z;
        culling[i] = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx, 1};
    }
    // One target: it registers itself as the 2D layer's rows.
    TestTarget target;
    for (int tilt : {0, 20})
        for (int turn = 0; turn < 360; turn += 30) {
            SCOPED_TRACE("turn " + std::to_string(turn) + ", tilt " + std::to_string(tilt));
            draw(target, turn, tilt, false);
            std::vector<uint16_t> whole;
            for (int y = 0; y < 240; y++)
                for (int x = 0; x < 320; x++) whole.push_back(target.at(x, y));
            draw(target, turn, tilt, true);
            int skipped = 0;
            for (int i = 0; i < model.PolyCount; i++) skipped += culling[i].Visible == 0;
            EXPECT_GT(skipped, 0) << "the far side is culled";
            int drawn = 0, differ = 0;
            for (int y = 0; y < 240; y++)
                for (int x = 0; x < 320; x++) {
                    drawn += whole[y * 320 + x] != 0;
                    differ += whole[y * 320 + x] != target.at(x, y);
                }
            // Faces drawn in another order may trade a pixel along a shared edge.
            EXPECT_LE(differ * 100, drawn) << differ << " of " << drawn << " pixels changed";
        }
}
