// ostra import on models over the triangle limit: simplified until they fit, and still the
// same shape, checked by the outline of the full mesh drawn here against the tool's render.
#include <set>
#include <sstream>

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
    // Writes MESH as NAME.obj and imports it into NAME.vxm at the box of 120. A model of many
    // parts takes several seconds in a release build and near or over the default CPU limit
    // in a sanitizer build, so the import gets CPU time to spare.
    ToolRun importOfManyParts(const IndexedMesh& mesh, const std::string& name) {
        writeText(name + ".obj", objOf(mesh));
        return run({"import", path(name + ".obj"), path(name + ".vxm"), "--box", "120",
                    "--max-cpu-seconds", "600"});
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

// A flat slab of sx x sy x sz from the origin, 12 triangles facing outwards.
IndexedMesh slab(double sx, double sy, double sz) {
    IndexedMesh m;
    for (int i = 0; i < 8; i++)
        m.points.push_back({(i & 1) * sx, ((i >> 1) & 1) * sy, ((i >> 2) & 1) * sz});
    const int quads[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (const auto& q : quads) {
        m.faces.push_back({q[0], q[1], q[2]});
        m.faces.push_back({q[0], q[2], q[3]});
    }
    return m;
}

// Triangles of a model file over the same three vertices as an earlier one, in either order.
int repeatedTriangles(const Bytes& model) {
    std::set<std::array<int, 3>> seen;
    int repeated = 0;
    for (int i = 0; i < le32(model, 4); i++) {
        std::array<int, 3> ids;
        for (int k = 0; k < 3; k++)
            ids[size_t(k)] = le32(model, triangleOffset(model, i) + 12 * size_t(k));
        std::sort(ids.begin(), ids.end());
        repeated += !seen.insert(ids).second;
    }
    return repeated;
}

TEST_F(Simplify, ThinPartsThatRoundFlatLeaveNoPairsAndTheBudgetIsRefilled) {
    // A star with 24 fins 0.004 thick around it: rounded, each fin's two faces land on the
    // same corners.
    IndexedMesh finned = lobedSphere(10, 0.3);
    for (int i = 0; i < 24; i++)
        appendMesh(finned, slab(0.5, 0.004, 0.3),
                   {1.6 * std::cos(i * 0.26), 1.6 * std::sin(i * 0.26), 0});
    writeText("fins.obj", objOf(finned));
    ToolRun r = run({"import", path("fins.obj"), path("fins.vxm")});
    ASSERT_EQ(r.status, Done) << r.err;
    const Bytes m = readBytes("fins.vxm");
    EXPECT_EQ(repeatedTriangles(m), 0);
    EXPECT_GE(counts(m, 1), 240) << "the whole budget, after rounding";
    EXPECT_LE(counts(m, 1), 256);
    EXPECT_EQ(run({"info", path("fins.vxm")}).status, Done);
}

TEST_F(Simplify, MaterialBordersDoNotForceTheSimplifierToJoinParts) {
    // The star of 2000 triangles in 20 materials, stripes round z: simplified as one surface
    // it keeps the budget and its outline.
    const IndexedMesh star = lobedSphere(10, 0.35);
    std::string obj = "mtllib stripes.mtl\n", mtl;
    for (int k = 0; k < 20; k++)
        mtl += "newmtl m" + std::to_string(k) + "\nKd " + std::to_string(k / 20.0) + " 0.5 0.5\n";
    char line[128];
    for (const auto& p : star.points) {
        std::snprintf(line, sizeof line, "v %.9f %.9f %.9f\n", p[0], p[1], p[2]);
        obj += line;
    }
    for (const auto& f : star.faces) {
        const auto& p = star.points[size_t(f[0])];
        const int k = int((std::atan2(p[1], p[0]) + M_PI) / (2 * M_PI) * 20) % 20;
        obj += "usemtl m" + std::to_string(k) + "\nf " + std::to_string(f[0] + 1) + " " +
               std::to_string(f[1] + 1) + " " + std::to_string(f[2] + 1) + "\n";
    }
    writeText("stripes.obj", obj);
    writeText("stripes.mtl", mtl);
    ToolRun r = run({"import", path("stripes.obj"), path("stripes.vxm"), "--box", "200"});
    ASSERT_EQ(r.status, Done) << r.err;
    const Bytes m = readBytes("stripes.vxm");
    EXPECT_GE(counts(m, 1), 240);
    EXPECT_GE(overlap(outlineOf(star, 200), rendered("stripes.vxm")), 0.92);
    // The stripes' colours are still there: at least 15 of the 20.
    std::set<uint16_t> colours;
    for (int i = 0; i < counts(m, 1); i++) colours.insert(le16(m, triangleOffset(m, i) + 40));
    EXPECT_GE(colours.size(), 15u);
}

TEST_F(Simplify, ThinLegsStaySolid) {
    // A ball on six legs 0.05 thick, about 1.5 units at the box of 120.
    IndexedMesh walker = lobedSphere(8, 0);
    for (int leg = 0; leg < 6; leg++) {
        const double a = leg * M_PI / 3;
        appendMesh(walker, tube({0.8 * std::cos(a), 0, 0.8 * std::sin(a)},
                                {3 * std::cos(a), -1.8, 3 * std::sin(a)}, 0.05, 8, 6));
    }
    // Seven parts, part by part tried twice (its boxes held to their bounds the second time).
    ToolRun r = importOfManyParts(walker, "walker");
    ASSERT_EQ(r.status, Done) << r.err;
    const Mask full = outlineOf(walker, 120), drawn = rendered("walker.vxm");
    EXPECT_GE(overlap(full, drawn), 0.85);
    // The legs, where the outline lies beyond the ball: most of it is drawn.
    double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
    for (const auto& p : walker.points)
        for (int k = 0; k < 3; k++)
            lo[k] = std::min(lo[k], p[size_t(k)]), hi[k] = std::max(hi[k], p[size_t(k)]);
    const double scale = 120 / std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    const double bx = 160 - (lo[0] + hi[0]) / 2 * scale, by = 120 + (lo[1] + hi[1]) / 2 * scale;
    size_t legs = 0, drawnLegs = 0;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) {
            const double dx = x + 0.5 - bx, dy = y + 0.5 - by;
            if (dx * dx + dy * dy < (1.2 * scale) * (1.2 * scale)) continue;
            legs += full[size_t(y * 320 + x)];
            drawnLegs += full[size_t(y * 320 + x)] && drawn[size_t(y * 320 + x)];
        }
    ASSERT_GT(legs, 200u);
    EXPECT_GE(double(drawnLegs) / double(legs), 0.7);
}

// A table: a flat oval top of 1280 triangles on two rows of six legs 0.18 across and 3 long,
// each leg a closed tube of 744 triangles, 10208 in all; turned, the same a quarter turn
// about the vertical.
// Turning the source rather than the render lets the front view show the legs' other
// thickness on any model file.
IndexedMesh table(bool turned) {
    IndexedMesh top = lobedSphere(8, 0);
    for (auto& p : top.points) p = {p[0] * 1.6, p[1] * 0.5, p[2]};
    IndexedMesh t = top;
    for (int l = 0; l < 12; l++) {
        const double x = -1.2 + 2.4 * (l / 2) / 5.0, z = l % 2 ? 0.6 : -0.6;
        const int sides = 12, rings = 30;
        IndexedMesh leg = tube({x, -0.2, z}, {x, -3.2, z}, 0.09, sides, rings);
        // Closed at both ends by a fan round the end's middle.
        const int last = rings * sides;
        leg.points.push_back({x, -0.2, z});
        leg.points.push_back({x, -3.2, z});
        const int a = int(leg.points.size()) - 2, b = a + 1;
        for (int side = 0; side < sides; side++) {
            const int next = (side + 1) % sides;
            leg.faces.push_back({a, next, side});
            leg.faces.push_back({b, last + side, last + next});
        }
        appendMesh(t, leg);
    }
    if (turned)
        for (auto& p : t.points) p = {p[2], p[1], -p[0]};
    return t;
}

TEST_F(Simplify, ThinLegsKeepTheirThicknessSeenFromTheFrontAndTheSide) {
    // Simplified as one surface, the legs collapse towards their axes: lines a pixel wide
    // where the full outline is five, with rows of it missing. Kept as thin solids, every
    // row of every leg is drawn from both sides, and no fatter than the engine's rounding of
    // a thin solid makes it.
    for (bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "from the side" : "from the front");
        const IndexedMesh t = table(turned);
        ASSERT_EQ(t.faces.size(), 1280u + 12 * 744u);

        // Thirteen parts, each tried at every share.
        ToolRun r = importOfManyParts(t, "table");
        ASSERT_EQ(r.status, Done) << r.err;
        const Mask full = outlineOf(t, 120), drawn = rendered("table.vxm");
        EXPECT_GE(overlap(full, drawn), 0.8);
        // The legs: the rows under y -0.6, below the top (y -0.5..0.5 of the source's -3.2..0.5).
        const double scale = 120 / 3.7, below = 120 + (0.6 - 1.35) * scale;
        size_t legs = 0, drawnLegs = 0, drawnThere = 0;
        for (int y = int(std::ceil(below)); y < 240; y++)
            for (int x = 0; x < 320; x++) {
                const size_t i = size_t(y * 320 + x);
                legs += full[i];
                drawnLegs += full[i] && drawn[i];
                drawnThere += drawn[i];
            }
        ASSERT_GT(legs, 500u);
        const double covered = double(drawnLegs) / double(legs),
                     width = double(drawnThere) / double(legs);
        std::printf("%s: %.3f of the legs' outline drawn, %.2f of its area\n",
                    turned ? "side" : "front", covered, width);
        EXPECT_GE(covered, 0.95);
        EXPECT_LE(width, 1.6);
    }
}

// count balls across wide, one unit apart along x from the origin, each cut into 10
// slices round and 6 from pole to pole: 100 triangles a ball.
IndexedMesh ballRow(int count, double across) {
    IndexedMesh ball;
    for (int i = 0; i <= 6; i++)
        for (int j = 0; j < 10; j++) {
            const double down = M_PI * i / 6, round = 2 * M_PI * j / 10, r = across / 2;
            ball.points.push_back({r * std::sin(down) * std::cos(round), r * std::cos(down),
                                   r * std::sin(down) * std::sin(round)});
        }
    for (int i = 0; i < 6; i++)
        for (int j = 0; j < 10; j++) {
            const int a = i * 10 + j, b = i * 10 + (j + 1) % 10, c = a + 10, d = b + 10;
            if (i > 0) ball.faces.push_back({a, c, b});
            if (i < 5) ball.faces.push_back({b, c, d});
        }
    IndexedMesh row;
    for (int i = 0; i < count; i++) appendMesh(row, ball, {double(i), 0, 0});
    return row;
}

TEST_F(Simplify, SmallPartsThatRoundToFewTrianglesStillSimplify) {
    // Eight balls half a unit across in a row: merged, they keep few triangles more than 256,
    // and a way of reducing them may be asked for more triangles than a part holds.
    const IndexedMesh row = ballRow(8, 0.5);
    ASSERT_EQ(row.faces.size(), 8 * 100u);
    writeText("row.obj", objOf(row));
    ToolRun r = run({"import", path("row.obj"), path("row.vxm")});
    ASSERT_EQ(r.status, Done) << r.err;
    EXPECT_LE(counts(readBytes("row.vxm"), 1), 256);
    EXPECT_EQ(run({"info", path("row.vxm")}).status, Done);
}

TEST_F(Simplify, AModelMovedByAFractionOfAUnitKeepsToItsBoxAndItsMiddle) {
    // Six balls 0.5 across in a row, 5.5 long, at the box of 48: 8.73 units a unit. Moved by a
    // fraction of a unit before rounding, the row keeps within -24..24 along x, and on every
    // axis, E being the extent rounded without the move, within -(E / 2) and one unit more
    // than E - E / 2, never past the box; stored y and z are turned round.
    const IndexedMesh row = ballRow(6, 0.5);
    writeText("row.obj", objOf(row));
    ToolRun r = run({"import", path("row.obj"), path("row.vxm")});
    ASSERT_EQ(r.status, Done) << r.err;
    ASSERT_NE(r.out.find(": moved by "), std::string::npos) << r.out;
    int stored[3][2];
    const size_t at = r.out.find(" X ");
    ASSERT_NE(at, std::string::npos) << r.out;
    ASSERT_EQ(std::sscanf(r.out.c_str() + at, " X %d..%d Y %d..%d Z %d..%d", &stored[0][0],
                          &stored[0][1], &stored[1][0], &stored[1][1], &stored[2][0],
                          &stored[2][1]),
              6)
        << r.out;
    double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
    for (const auto& p : row.points)
        for (int k = 0; k < 3; k++)
            lo[k] = std::min(lo[k], p[size_t(k)]), hi[k] = std::max(hi[k], p[size_t(k)]);
    EXPECT_NEAR(hi[0] - lo[0], 5.5, 1e-9);
    const double scale = 48 / 5.5;
    for (int k = 0; k < 3; k++) {
        const int sign = k == 0 ? 1 : -1;
        const int low = std::min(sign * stored[k][0], sign * stored[k][1]),
                  high = std::max(sign * stored[k][0], sign * stored[k][1]);
        const int e = int(std::lround((hi[k] - lo[k]) * scale));
        EXPECT_GE(low, -(e / 2)) << k;
        EXPECT_LE(high, std::min(48, e + 1) - e / 2) << k;
    }
}

TEST_F(Simplify, OneTriangleRepeatedManyTimesIsOneTriangle) {
    std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    for (int i = 0; i < 200000; i++) obj += "f 1 2 3\n";
    writeText("many.obj", obj);
    ToolRun r = run({"import", path("many.obj"), path("many.vxm")});
    ASSERT_EQ(r.status, Done) << r.err;
    EXPECT_EQ(counts(readBytes("many.vxm"), 1), 1);
    EXPECT_NE(r.err.find("199999 triangles"), std::string::npos) << r.err;
}

TEST_F(Simplify, TheSummaryGivesTheWorstViewAndTheReportEvery) {
    const IndexedMesh star = lobedSphere(10, 0.35);
    writeText("star.obj", objOf(star));
    ToolRun r = run({"import", path("star.obj"), path("star.vxm"), "--box", "200", "--report",
                     path("report.txt"), "--views", path("views.png")});
    ASSERT_EQ(r.status, Done) << r.err;
    const size_t at = r.out.find("likeness ");
    ASSERT_NE(at, std::string::npos) << r.out;
    const double worst = std::atof(r.out.c_str() + at + 9);
    EXPECT_GT(worst, 0.9);
    EXPECT_LE(worst, 1.0);
    // The report: every view's overlap, the worst of them the summary's.
    std::istringstream report(readText("report.txt"));
    std::string word, view;
    int views = 0;
    double lowest = 2;
    for (std::string row; std::getline(report, row);) {
        if (row.rfind("view ", 0) != 0) continue;
        views++;
        lowest = std::min(lowest, std::atof(row.c_str() + row.rfind(' ') + 1));
    }
    EXPECT_GE(views, 6);
    EXPECT_NEAR(lowest, worst, 0.0006);
    // The views picture: the full mesh over the model, a square for each view.
    const Picture p = readPng("views.png");
    EXPECT_EQ(p.width, p.height / 2 * views);
}

} // namespace
