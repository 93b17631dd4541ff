// Points and wire frames, in both builds: which pixels each draws, in which triangle's colour,
// and that nothing lands outside the 320x240 target.
#include <gtest/gtest.h>

#include <vector>

#include "build.h"
#include "ostra3d.h"
#include "target.h"

namespace {

constexpr uint16_t Red = 0xF800, Green = 0x07E0, Blue = 0x001F, White = 0xFFFF;

// The model's origin on the screen; vertices are given by their screen positions.
constexpr int CenterX = 100, CenterY = 50;

struct Wire {
    Wire() {
        model.CenterX = CenterX;
        model.CenterY = CenterY;
    }
    Model3D model{};
    std::vector<PolyPoint3D> points;
    std::vector<DeltaList3D> tris;

    void vertex(int sx, int sy) {
        // Model-space coordinates and the depth are nonsense: only TX and TY may be read.
        points.push_back(PolyPoint3D{9999, -9999, 9999, sx - CenterX, sy - CenterY, -7});
        model.PointCount = int32_t(points.size());
    }
    void triangle(int p1, int p2, int p3, uint16_t colour) {
        DeltaList3D t{};
        t.P1 = p1, t.P2 = p2, t.P3 = p3;
        t.Color = colour;
        t.UseTexture = 1; // ignored: wire frames are drawn in Color
        t.TextureNo = 12345;
        tris.push_back(t);
        model.PolyCount = int32_t(tris.size());
    }
};

void dots(TestTarget& target, Wire& w) {
    dotPoly(target, w.model, w.points.data(), w.tris.data());
}

void lines(TestTarget& target, Wire& w) {
    linePoly(target, w.model, w.points.data(), w.tris.data());
}

// The picture a test expects, painted by hand.
struct Picture {
    std::vector<uint16_t> pixels = std::vector<uint16_t>(ScreenWidth * ScreenHeight, 0);
    void set(int x, int y, uint16_t c) { pixels[y * ScreenWidth + x] = c; }
    void row(int y, int x1, int x2, uint16_t c) {
        for (int x = x1; x <= x2; x++) set(x, y, c);
    }
    void column(int x, int y1, int y2, uint16_t c) {
        for (int y = y1; y <= y2; y++) set(x, y, c);
    }
    void diagonal(int x, int y, int n, uint16_t c) {
        for (int i = 0; i <= n; i++) set(x + i, y + i, c);
    }
};

// Pixels of the target that differ from the picture; the first few are reported.
int differences(TestTarget& target, const Picture& want) {
    int n = 0;
    for (int y = 0; y < ScreenHeight; y++)
        for (int x = 0; x < ScreenWidth; x++) {
            uint16_t got = target.at(x, y), expected = want.pixels[y * ScreenWidth + x];
            if (got != expected && ++n <= 5)
                ADD_FAILURE() << "(" << x << ", " << y << ") is " << std::hex << got
                              << ", expected " << expected;
        }
    return n;
}

TEST(WireFrames, SharedVertexEndsInTheLastTrianglesColour) {
    TestTarget target;
    Wire w;
    w.vertex(10, 10); // 0: in every triangle
    w.vertex(20, 10); // 1: in the first two
    w.vertex(10, 20); // 2: first only
    w.vertex(30, 30); // 3: second only
    w.vertex(5, 5);   // 4: in none
    w.triangle(0, 1, 2, Red);
    w.triangle(1, 3, 0, Green);
    w.triangle(0, 0, 0, Blue); // degenerate: one pixel
    dots(target, w);

    Picture want;
    want.set(10, 10, Blue);
    want.set(20, 10, Green);
    want.set(10, 20, Red);
    want.set(30, 30, Green);
    EXPECT_EQ(differences(target, want), 0);
}

TEST(WireFrames, SharedEdgeEndsInTheLaterTrianglesColour) {
    // A square split along its diagonal; axis-parallel and 45-degree lines have only one
    // possible set of pixels.
    struct Case {
        const char* name;
        bool upperFirst;
    } cases[] = {{"upper triangle first", true}, {"lower triangle first", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestTarget target;
        Wire w;
        w.vertex(20, 20);
        w.vertex(60, 20);
        w.vertex(60, 60);
        w.vertex(20, 60);
        if (c.upperFirst) {
            w.triangle(0, 1, 2, Red);
            w.triangle(0, 2, 3, Green);
        } else {
            w.triangle(0, 2, 3, Green);
            w.triangle(0, 1, 2, Red);
        }
        lines(target, w);

        Picture want;
        uint16_t first = c.upperFirst ? Red : Green, later = c.upperFirst ? Green : Red;
        for (uint16_t colour : {first, later}) {
            if (colour == Red) {
                want.row(20, 20, 60, Red);
                want.column(60, 20, 60, Red);
            } else {
                want.row(60, 20, 60, Green);
                want.column(20, 20, 60, Green);
            }
            want.diagonal(20, 20, 40, colour);
        }
        EXPECT_EQ(differences(target, want), 0);
        EXPECT_TRUE(target.guardsIntact());
    }
}

TEST(WireFrames, NoTrianglesDrawNothing) {
    for (int count : {0, -1, -256}) {
        SCOPED_TRACE(count);
        TestTarget target;
        Wire w;
        w.vertex(50, 50);
        w.vertex(90, 50);
        w.vertex(50, 90);
        w.triangle(0, 1, 2, White);
        w.model.PolyCount = count;
        dots(target, w);
        lines(target, w);
        EXPECT_EQ(target.countNot(0), 0);
    }
}

TEST(WireFrames, OffScreenPointsWriteNothing) {
    TestTarget target;
    Wire w;
    const int positions[][2] = {{320, 0},       {0, 240},       {-1, 5},    {5, -1}, {320, 240},
                                {-32767, 3000}, {32767, -4000}, {319, 239}, {0, 0}};
    for (auto& p : positions) w.vertex(p[0], p[1]);
    w.triangle(0, 1, 2, White);
    w.triangle(3, 4, 5, White);
    w.triangle(6, 7, 8, White); // the last two are the screen's corners: drawn
    dots(target, w);

    Picture want;
    want.set(319, 239, White);
    want.set(0, 0, White);
    EXPECT_EQ(differences(target, want), 0);
    EXPECT_TRUE(target.guardsIntact());
}

TEST(WireFrames, LinesKeepToTheScreen) {
    TestTarget target;
    Wire w;
    // Wholly off the screen: left of it, below it, right of it.
    w.vertex(-50, -10);
    w.vertex(-10, 200);
    w.vertex(-30, 100);
    w.vertex(10, 240);
    w.vertex(300, 400);
    w.vertex(330, 10);
    w.vertex(400, 300);
    w.triangle(0, 1, 2, Red);
    w.triangle(3, 4, 4, Red);
    w.triangle(5, 6, 5, Red);
    // Across the whole screen with no step sideways: only the visible part shows.
    w.vertex(-50, 100); // 7
    w.vertex(400, 100); // 8
    w.vertex(200, -60); // 9
    w.vertex(200, 500); // 10
    w.triangle(7, 8, 8, White);
    w.triangle(9, 10, 10, White);
    lines(target, w);

    Picture want;
    want.row(100, 0, 319, White);
    want.column(200, 0, 239, White);
    EXPECT_EQ(differences(target, want), 0);
    EXPECT_TRUE(target.guardsIntact());

    // A long slanted line from far outside. The desktop line walks all of it and shows the
    // part on the screen; the handheld line stops at its first sideways step off the screen.
    Wire far;
    far.vertex(-32767, -32767);
    far.vertex(32767, 32767);
    far.vertex(-32767, 32767);
    far.triangle(0, 1, 2, Blue);
    target.clear(0);
    lines(target, far);
    Picture slanted;
#if OSTRA_DESKTOP
    slanted.diagonal(0, 0, 239, Blue);
#endif
    EXPECT_EQ(differences(target, slanted), 0);
    EXPECT_TRUE(target.guardsIntact());
}

} // namespace
