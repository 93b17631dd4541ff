// Triangles beyond the tables' limits: corners off the screen or far beyond it, texture
// coordinates outside 0..639, more than 240 rows, stray vertex indices, any settings. They are
// drawn clipped, and nothing outside the screen is ever written.
#include <algorithm>
#include <climits>
#include <random>

#include "raster_support.h"

namespace raster {
namespace {

// A random fill (flat or textured, either test texture, any colour) and, one time in three,
// random render bounds; otherwise the whole screen.
template <typename Pick> void dressAndBound(Triangle& t, Pick& pick) {
    t.useTexture = pick(0, 2) ? 1 : 0;
    t.slot = pick(0, 1) ? CoordSlot : HolesSlot;
    t.colour = static_cast<uint16_t>(pick(1, 0xFFFF));
    if (pick(0, 2) == 0)
        Z3D_SetRenderBounds(pick(-30, 200), pick(-30, 150), pick(100, 360), pick(100, 280));
    else
        Z3D_SetRenderBounds(0, 0, 319, 239);
}

TEST_F(Raster, MatchesTheReferenceBeyondTheLimits) {
    std::mt19937 rng(7031);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const uint16_t background = 0x0841;
    int painted = 0, tall = 0;
    for (int n = 0; n < 1500; n++) {
        Triangle t;
        const int uvLo = pick(0, 1) ? -60 : 0, uvHi = pick(0, 1) ? 700 : 40;
        for (Corner& c : t.c)
            c = {pick(-700, 1100), pick(-400, 650), pick(uvLo, uvHi), pick(uvLo, uvHi)};
        if (pick(0, 4) == 0) t.c[1].x = t.c[2].x;
        dressAndBound(t, pick);
        drawAndCompare(t, background);
        if (HasFatalFailure()) return;
        painted += target.countNot(background) > 0;
        tall += referenceEdges(t).left.size() > 240;
    }
    EXPECT_GT(painted, 500);
    EXPECT_GT(tall, 300);
}

// Triangles 241 to 480 rows tall whose corners lie in columns and texels 0..639: taller than
// the lists, which keep a window of their rows, but walked by the fill itself from Space32 and
// Gap3D entries. Their pictures must be the reference's.
TEST_F(Raster, TallTrianglesInsideTheTablesColumnsMatchTheReference) {
    std::mt19937 rng(24011);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const uint16_t background = 0x0841;
    int painted = 0;
    for (int n = 0; n < 600; n++) {
        const int top = pick(-300, 230), height = pick(240, 479);
        const int uvMax = pick(0, 3) == 0 ? 639 : 40;
        Triangle t;
        for (Corner& c : t.c)
            c = {pick(0, 639), top + pick(0, height), pick(0, uvMax), pick(0, uvMax)};
        t.c[pick(0, 2)].y = top;
        t.c[pick(0, 2)].y = top + height;
        if (pick(0, 4) == 0) t.c[1].x = t.c[pick(0, 1) * 2].x; // a vertical edge
        dressAndBound(t, pick);
        drawAndCompare(t, background);
        if (HasFatalFailure()) return;
        painted += target.countNot(background) > 0;
    }
    EXPECT_GT(painted, 300);
}

TEST_F(Raster, TrianglesFarLargerThanTheScreenCoverAllOfIt) {
    for (int isTextured : {0, 1}) {
        SCOPED_TRACE(isTextured ? "textured" : "flat");
        Triangle t = flat({-1000000, -1000000, 0, 0}, {3000000, 0, 20, 3},
                          {-1000000, 2000000, 5, 31}, 0x7BEF);
        t.useTexture = isTextured;
        target.clear(0);
        rasterise(target, t);
        for (int y = 0; y < ScreenHeight; y++)
            for (int x = 0; x < ScreenWidth; x++) {
                const bool paintable = y > 0 && y < 239;
                ASSERT_EQ(target.at(x, y) != 0, paintable) << "(" << x << "," << y << ")";
                if (!isTextured && paintable) {
                    ASSERT_EQ(target.at(x, y), 0x7BEF);
                }
            }
    }
}

// Values of every kind: anywhere in 32 bits, at its ends, near the screen (around a centre at
// 160, 120: kind 4 for columns up to the tables' 639, kind 5 for rows). A kind of 0..5 picks
// one range, any other a range at random.
int32_t anyInt(std::mt19937& rng, int kind = -1) {
    auto in = [&](int64_t lo, int64_t hi) {
        return static_cast<int32_t>(std::uniform_int_distribution<int64_t>(lo, hi)(rng));
    };
    switch (kind >= 0 && kind <= 5 ? kind : in(0, 5)) {
    case 0:
        return in(INT32_MIN, INT32_MAX);
    case 1:
        return in(0, 1) ? in(INT32_MIN, INT32_MIN + 70000) : in(INT32_MAX - 70000, INT32_MAX);
    case 2:
        return in(-70000, 70000);
    case 3:
        return in(-2000, 2000);
    case 4:
        return in(-180, 500);
    default:
        return in(-140, 140);
    }
}

TEST_F(Raster, NothingIsWrittenOutsideWhatTheSettingsAllow) {
    std::mt19937 rng(99);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const uint16_t background = 0x5AA5;
    std::vector<PolyPoint3D> points(3);
    int drawn = 0;
    for (int n = 0; n < 4000; n++) {
        Model3D model{};
        model.PointCount = 3;
        model.CenterX = pick(0, 3) ? 160 : anyInt(rng);
        model.CenterY = pick(0, 3) ? 120 : anyInt(rng);
        // Corners of one size at a time, most often near the screen so that many triangles
        // reach it, or of mixed sizes.
        const int kinds[] = {0, 1, 2, 3, 3, 4, 4, 4, -1};
        const int kind = kinds[pick(0, 8)];
        for (PolyPoint3D& p : points)
            p.TX = anyInt(rng, kind), p.TY = anyInt(rng, kind == 4 ? 5 : kind);
        DeltaList3D tri{};
        // The three vertices in some order, now and then a stray index.
        int corners[3] = {0, 1, 2};
        std::shuffle(corners, corners + 3, rng);
        for (int& c : corners)
            if (pick(0, 20) == 0) c = anyInt(rng);
        Z3D_SetDeltaList(corners[0], corners[1], corners[2], tri);
        Z3D_SetDeltaUV(anyInt(rng), anyInt(rng), anyInt(rng), anyInt(rng), anyInt(rng), anyInt(rng),
                       tri);
        Z3D_SetUseTexture(pick(0, 3) ? pick(0, 1) : anyInt(rng), tri);
        const int slots[] = {CoordSlot, HolesSlot, EmptySlot, pick(0, 63), anyInt(rng)};
        Z3D_SetTexture(slots[pick(0, 4)], tri);
        Z3D_SetColor(static_cast<uint16_t>(pick(1, 0xFFFF)), tri);
        switch (pick(0, 3)) {
        case 0:
            Z3D_SetRenderBounds(anyInt(rng), anyInt(rng), anyInt(rng), anyInt(rng));
            break;
        case 1:
            Z3D_SetRenderBounds(0, 0, 319, 239);
            break;
        default:
            Z3D_SetRenderBounds(pick(-5, 160), pick(-5, 120), pick(160, 330), pick(120, 250));
        }
        // Blending costs a call per pixel; a quarter of the triangles is enough.
        Z3D_EnableAlphaBlending(pick(0, 3) == 0 ? 1 : pick(0, 1) * 2);
        Z3D_SetAlpha(pick(0, 100));

        target.clear(background);
        fillTriangle(target, model, points.data(), tri);
        // What the settings allow: rows strictly inside the row bounds, columns within the
        // column bounds, or within the screen for textured spans on the desktop.
        const bool isTextured =
            tri.UseTexture == 1 && tri.TextureNo >= 0 && tri.TextureNo < Z3D_TextureSlots;
        const int64_t top = std::max<int64_t>(int64_t{Z3D_LoY} + 1, 0);
        const int64_t bottom = std::min<int64_t>(int64_t{Z3D_HiY} - 1, 239);
        const int64_t left = isTextured && Desktop ? 0 : std::max<int64_t>(Z3D_LoX, 0);
        const int64_t right = isTextured && Desktop ? 319 : std::min<int64_t>(Z3D_HiX, 319);
        int changed = 0;
        for (int y = 0; y < ScreenHeight; y++)
            for (int x = 0; x < ScreenWidth; x++) {
                if (target.at(x, y) == background) continue;
                changed++;
                ASSERT_TRUE(y >= top && y <= bottom && x >= left && x <= right)
                    << "(" << x << "," << y << ") written, trial " << n;
            }
        ASSERT_TRUE(target.guardsIntact()) << "trial " << n;
        drawn += changed > 0;
    }
    // A fair share of the triangles painted something, so the check saw real writes.
    EXPECT_GT(drawn, 450);
}

TEST_F(Raster, StrayVertexIndicesDrawNothing) {
    std::vector<PolyPoint3D> points(3);
    points[0].TX = 10, points[1].TX = 200, points[2].TX = 50;
    points[0].TY = 10, points[1].TY = 60, points[2].TY = 200;
    const int cases[][3] = {{0, 1, 3}, {-1, 1, 2}, {0, INT_MAX, 2}, {INT_MIN, 0, 1}};
    for (const auto& c : cases) {
        Model3D model{};
        model.PointCount = 3;
        DeltaList3D tri{};
        Z3D_SetDeltaList(c[0], c[1], c[2], tri);
        target.clear(0);
        EXPECT_EQ(fillTriangle(target, model, points.data(), tri), 0);
        EXPECT_EQ(target.countNot(0), 0);
    }
}

} // namespace
} // namespace raster
