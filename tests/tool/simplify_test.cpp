// ostra import on models over the triangle limit: simplified until they fit, and still the
// same shape, checked by the outline of the full mesh drawn here against the tool's render.
#include "fixtures.h"
#include "tooltest.h"

namespace {

using Mask = std::vector<bool>; // 320 x 240, row by row

// The full mesh's outline seen along z at 320x240, placed as an import into a cube of side box
// followed by a render place it: scaled by box over the largest extent, centred, x to the right
// and y up from the screen's middle. Pixels whose centre lies in a triangle are set.
Mask outlineOf(const IndexedMesh& mesh, double box) {
    double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
    for (const auto& p : mesh.points)
        for (int k = 0; k < 3; k++)
            lo[k] = std::min(lo[k], p[size_t(k)]), hi[k] = std::max(hi[k], p[size_t(k)]);
    const double scale = box / std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    auto screen = [&](const std::array<double, 3>& p) {
        return std::array<double, 2>{160 + (p[0] - (lo[0] + hi[0]) / 2) * scale,
                                     120 - (p[1] - (lo[1] + hi[1]) / 2) * scale};
    };
    Mask mask(320 * 240, false);
    for (const auto& f : mesh.faces) {
        const auto a = screen(mesh.points[size_t(f[0])]), b = screen(mesh.points[size_t(f[1])]),
                   c = screen(mesh.points[size_t(f[2])]);
        auto side = [](const std::array<double, 2>& p, const std::array<double, 2>& q, double x,
                       double y) {
            return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0]);
        };
        const int x0 = std::max(0, int(std::floor(std::min({a[0], b[0], c[0]})))),
                  x1 = std::min(319, int(std::ceil(std::max({a[0], b[0], c[0]})))),
                  y0 = std::max(0, int(std::floor(std::min({a[1], b[1], c[1]})))),
                  y1 = std::min(239, int(std::ceil(std::max({a[1], b[1], c[1]}))));
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++) {
                const double s0 = side(a, b, x + 0.5, y + 0.5), s1 = side(b, c, x + 0.5, y + 0.5),
                             s2 = side(c, a, x + 0.5, y + 0.5);
                if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0))
                    mask[size_t(y * 320 + x)] = true;
            }
    }
    return mask;
}

// Pixels set in both over pixels set in either.
double overlap(const Mask& a, const Mask& b) {
    size_t both = 0, either = 0;
    for (size_t i = 0; i < a.size(); i++) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either == 0 ? 0 : double(both) / double(either);
}

class Simplify : public ToolTest {
  protected:
    Mask rendered(const std::string& model) {
        ToolRun r = run({"render", path(model), path("view.png"), "--background", "0x001F"});
        EXPECT_EQ(r.status, Done) << r.err;
        const Picture p = readPng("view.png");
        Mask mask(320 * 240, false);
        if (p.width != 320 || p.height != 240) return mask;
        for (int y = 0; y < 240; y++)
            for (int x = 0; x < 320; x++)
                mask[size_t(y * 320 + x)] =
                    std::vector<int>(p.at(x, y), p.at(x, y) + 3) != expanded(0x001F);
        return mask;
    }
    static int counts(const Bytes& model, int field) { return le32(model, size_t(field) * 4); }
};

TEST_F(Simplify, AModelOver256TrianglesComesOutSmallerAndTheSameShape) {
    const IndexedMesh star = lobedSphere(10, 0.35);
    ASSERT_EQ(star.faces.size(), 2000u);
    ASSERT_EQ(star.points.size(), 1002u);
    writeText("star.obj", objOf(star));
    ToolRun r = run({"import", path("star.obj"), path("star.vxm"), "--box", "200"});
    ASSERT_EQ(r.status, Done) << r.err;
    EXPECT_NE(r.err.find("more than a model's 256; it is simplified to fit"), std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("simplified from 2000 to "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("likeness "), std::string::npos) << r.out;
    const Bytes m = readBytes("star.vxm");
    EXPECT_LE(counts(m, 1), 256);
    EXPECT_GE(counts(m, 1), 200) << "simplified no further than it had to";
    EXPECT_LE(counts(m, 0), 256);
    EXPECT_EQ(run({"info", path("star.vxm")}).status, Done);

    const Mask full = outlineOf(star, 200), simplified = rendered("star.vxm");
    EXPECT_GE(overlap(full, simplified), 0.90);
    std::printf("outline overlap with the full mesh: %.3f\n", overlap(full, simplified));
    // The outline is no blob: the disc around the lobes' tips misses it by far.
    Mask disc(320 * 240, false);
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            disc[size_t(y * 320 + x)] =
                (x + 0.5 - 160) * (x + 0.5 - 160) + (y + 0.5 - 120) * (y + 0.5 - 120) < 100 * 100;
    EXPECT_LT(overlap(full, disc), 0.80);
}

TEST_F(Simplify, MaxTrianglesAsksForFewerAndLeavesSmallModelsAlone) {
    writeText("star.obj", objOf(lobedSphere(6, 0.35))); // 720 triangles
    ToolRun r = run(
        {"import", path("star.obj"), path("star.vxm"), "--box", "200", "--max-triangles", "60"});
    ASSERT_EQ(r.status, Done) << r.err;
    EXPECT_EQ(r.err.find("more than a model's"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("simplified from 720 to "), std::string::npos) << r.out;
    const Bytes m = readBytes("star.vxm");
    EXPECT_LE(counts(m, 1), 60);
    EXPECT_GE(counts(m, 1), 30);

    writeText("cuboid.obj", cuboidObj());
    writeText("cuboid.mtl", cuboidMtl());
    r = run({"import", path("cuboid.obj"), path("c.vxm"), "--max-triangles", "12"});
    ASSERT_EQ(r.status, Done) << r.err;
    EXPECT_EQ(r.out.find("simplified"), std::string::npos) << r.out;
    EXPECT_EQ(counts(readBytes("c.vxm"), 1), 12);

    for (const char* bad : {"0", "257", "ten", "-5"}) {
        r = run({"import", path("cuboid.obj"), path("bad.vxm"), "--max-triangles", bad});
        EXPECT_EQ(r.status, BadArguments) << bad;
        EXPECT_NE(r.err.find("--max-triangles needs a count in 1..256"), std::string::npos)
            << r.err;
        EXPECT_FALSE(exists("bad.vxm"));
    }
}

} // namespace
