// The likeness measure and its reference rasteriser, called directly: pixel counts worked out
// by hand for small triangles, and a mesh scored against itself, against a moved copy and
// against what is left when a part goes; the search for the fraction of a unit a model is
// moved by before rounding.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "fixtures.h"
#include "likeness/likeness.h"
#include "likeness/raster.h"
#include "shape/offset.h"
#include "shape/refine.h"

namespace {

using ostra::Silhouette;

size_t coveredCount(const Silhouette& s) {
    size_t n = 0;
    for (uint8_t c : s.covered) n += c;
    return n;
}

TEST(LikenessRaster, CoversThePixelsWhoseCentresLieInTheTriangle) {
    struct Case {
        double a[2], b[2], c[2];
        size_t covered;
        const char* what;
    };
    const Case cases[] = {
        // Centres (x + 0.5, y + 0.5) with x + y + 1 <= 4: 4 + 3 + 2 + 1 of them, the edge's own
        // included.
        {{0, 0}, {4, 0}, {0, 4}, 10, "right triangle of legs 4"},
        {{0, 0}, {0, 4}, {4, 0}, 10, "the same the other way round"},
        {{0, 0}, {8, 0}, {0, 8}, 36, "legs 8: 8 + 7 + ... + 1"},
        {{0.6, 0.6}, {0.9, 0.6}, {0.6, 0.9}, 0, "between centres: nothing"},
        {{0, 0}, {4, 4}, {8, 8}, 0, "no area: nothing"},
        {{-4, -4}, {12, -4}, {-4, 12}, 36, "clipped at the picture's corner: x + y <= 7 again"},
        {{-100, -100}, {300, -100}, {-100, 300}, 16 * 16, "covering the whole picture"},
    };
    for (const Case& c : cases) {
        Silhouette s(16);
        ostra::fillSilhouette(s, c.a, c.b, c.c);
        EXPECT_EQ(coveredCount(s), c.covered) << c.what;
    }
    // Two triangles sharing the diagonal of a 4x4 square cover it without a gap.
    Silhouette square(16);
    const double p[4][2] = {{2, 2}, {6, 2}, {6, 6}, {2, 6}};
    ostra::fillSilhouette(square, p[0], p[1], p[2]);
    ostra::fillSilhouette(square, p[0], p[2], p[3]);
    EXPECT_EQ(coveredCount(square), 16u);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            EXPECT_EQ(square.covered[size_t(y * 16 + x)], x >= 2 && x < 6 && y >= 2 && y < 6)
                << x << "," << y;
}

TEST(LikenessRaster, OverlapIsSharedOverCovered) {
    Silhouette a(4), b(4);
    for (int i = 0; i < 8; i++) a.covered[size_t(i)] = 1;  // rows 0 and 1
    for (int i = 4; i < 12; i++) b.covered[size_t(i)] = 1; // rows 1 and 2
    EXPECT_DOUBLE_EQ(ostra::overlapOf(a, b), 4.0 / 12.0);
    EXPECT_DOUBLE_EQ(ostra::overlapOf(a, a), 1.0);
    EXPECT_DOUBLE_EQ(ostra::overlapOf(Silhouette(4), Silhouette(4)), 1.0);
}

using Triangles = std::vector<std::array<std::array<double, 3>, 3>>;

Triangles trianglesOf(const IndexedMesh& mesh, double dx = 0) {
    Triangles out;
    for (const auto& f : mesh.faces) {
        std::array<std::array<double, 3>, 3> t;
        for (int c = 0; c < 3; c++) {
            t[size_t(c)] = mesh.points[size_t(f[size_t(c)])];
            t[size_t(c)][0] += dx;
        }
        out.push_back(t);
    }
    return out;
}

ostra::TriangleSource sourceOf(const Triangles& triangles) {
    ostra::TriangleSource s;
    s.count = triangles.size();
    s.corners = [&triangles](size_t i, double out[3][3]) {
        for (int c = 0; c < 3; c++)
            for (int k = 0; k < 3; k++) out[c][k] = triangles[i][size_t(c)][size_t(k)];
    };
    return s;
}

TEST(Likeness, AMeshIsLikeItselfAndUnlikeItsBrokenForms) {
    const Triangles star = trianglesOf(lobedSphere(8, 0.35)); // 1280 triangles
    const ostra::LikenessReference reference(sourceOf(star), 48);
    const ostra::Likeness self = reference.score(sourceOf(star));
    ASSERT_EQ(self.views.size(), ostra::likenessViews().size());
    ASSERT_GE(self.views.size(), 6u) << "front, side, top and oblique ones";
    for (const auto& v : self.views) EXPECT_DOUBLE_EQ(v.overlap, 1.0) << v.view;
    EXPECT_DOUBLE_EQ(self.worst, 1.0);

    // Moved along x by half its width (the star spans about 2.7): the views that see x share
    // at most about half.
    const Triangles moved = trianglesOf(lobedSphere(8, 0.35), 1.35);
    const ostra::Likeness shifted = reference.score(sourceOf(moved));
    EXPECT_LT(shifted.worst, 0.5);

    // Every other triangle gone: holes everywhere.
    Triangles halved;
    for (size_t i = 0; i < star.size(); i += 2) halved.push_back(star[i]);
    EXPECT_LT(reference.score(sourceOf(halved)).worst, 0.8);

    // Nothing at all.
    EXPECT_DOUBLE_EQ(reference.score(sourceOf(Triangles())).worst, 0.0);
}

TEST(Likeness, APartLeftOutShowsInTheViewsThatSeeIt) {
    // Two stars side by side along x; without the second, the front keeps about half.
    Triangles two = trianglesOf(lobedSphere(6, 0.35));
    const Triangles second = trianglesOf(lobedSphere(6, 0.35), 4);
    const Triangles one = two;
    two.insert(two.end(), second.begin(), second.end());
    const ostra::LikenessReference reference(sourceOf(two), 40);
    const ostra::Likeness l = reference.score(sourceOf(one));
    EXPECT_GT(l.worst, 0.3);
    EXPECT_LT(l.worst, 0.6);
    EXPECT_STREQ(l.views[0].view, "front");
    EXPECT_LT(l.views[0].overlap, 0.6);
}

TEST(Likeness, EachObliqueViewLooksAlongADiagonalOfItsOwn) {
    // A cube 2 units across and two crossed blades from its middle out along one of its four
    // diagonals, to 3 units: only a view that looks along that diagonal (from either end) sees
    // the blades inside the cube's outline, so only there is the cube alone as alike as the
    // whole. Each diagonal is looked along by exactly one view, none by two, none by none.
    Triangles cube;
    for (int axis = 0; axis < 3; axis++)
        for (double side : {-1.0, 1.0}) {
            std::array<std::array<double, 3>, 4> q;
            const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (size_t c = 0; c < 4; c++) {
                q[c][size_t(axis)] = side;
                q[c][size_t((axis + 1) % 3)] = corners[c][0];
                q[c][size_t((axis + 2) % 3)] = corners[c][1];
            }
            cube.push_back({q[0], q[1], q[2]});
            cube.push_back({q[0], q[2], q[3]});
        }
    const double diagonals[4][3] = {{1, 1, 1}, {-1, 1, 1}, {1, 1, -1}, {-1, 1, -1}};
    for (const auto& d : diagonals) {
        // Two directions square to the diagonal, each 0.2 long, for the blades' bases.
        const double a[3] = {d[1], -d[0], 0}, b[3] = {d[0] * d[2], d[1] * d[2], -2};
        const double la = std::sqrt(a[0] * a[0] + a[1] * a[1]),
                     lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]),
                     length = 3 / std::sqrt(3.0);
        Triangles whole = cube;
        for (const double* base : {a, b}) {
            const double l = base == a ? la : lb;
            std::array<double, 3> p, m, tip;
            for (size_t k = 0; k < 3; k++) {
                p[k] = 0.2 * base[k] / l;
                m[k] = -p[k];
                tip[k] = d[k] * length;
            }
            whole.push_back({p, m, tip});
        }
        const ostra::LikenessReference reference(sourceOf(whole), 20);
        const ostra::Likeness l = reference.score(sourceOf(cube));
        int along = 0;
        for (const auto& v : l.views) along += v.overlap == 1.0;
        EXPECT_EQ(along, 1) << d[0] << "," << d[1] << "," << d[2];
    }
}

TEST(Likeness, TurnedViewsSeeTheMeshFromTheirOwnDirections) {
    // A quarter turn about y shows the side in the front view (seen from the other side: a
    // mirror image, of the same overlap), a quarter turn about x the top. The pictures' scale
    // follows each set of views' largest outline, so the overlaps agree to a few pixels.
    const Triangles star = trianglesOf(lobedSphere(8, 0.35));
    Triangles moved = star; // 0.3 up and 0.5 nearer
    for (auto& t : moved)
        for (auto& c : t) c[1] += 0.3, c[2] += 0.5;
    const double middle[3] = {0, 0, 0}, quarter = std::acos(-1.0) / 2;
    const ostra::LikenessReference fixed(sourceOf(star), 48);
    const ostra::Likeness still = fixed.score(sourceOf(moved));
    ASSERT_STREQ(still.views[1].view, "side");
    ASSERT_STREQ(still.views[2].view, "top");
    const ostra::TurnedLikeness turned(sourceOf(star), middle, {{quarter, 0}, {0, quarter}}, 48);
    const ostra::Likeness l = turned.score(sourceOf(moved));
    const size_t n = ostra::likenessViews().size();
    ASSERT_EQ(l.views.size(), 2 * n);
    EXPECT_LT(still.views[1].overlap, 0.8);
    EXPECT_LT(still.views[2].overlap, 0.9);
    EXPECT_NEAR(l.views[0].overlap, still.views[1].overlap, 0.02);
    EXPECT_NEAR(l.views[n].overlap, still.views[2].overlap, 0.02);
    // The worst of all the views of both turns, and the mesh itself alike in every one.
    double worst = 1;
    for (const auto& v : l.views) worst = std::min(worst, v.overlap);
    EXPECT_EQ(l.worst, worst);
    for (const auto& v : turned.score(sourceOf(star)).views) EXPECT_DOUBLE_EQ(v.overlap, 1.0);
}

TEST(Likeness, TakesAnyNumberOfTriangles) {
    // A square of 200 x 200 x 2 tiny triangles against the same square in two.
    Triangles fine, coarse;
    const int n = 200;
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            const double x0 = x / double(n), x1 = (x + 1) / double(n), y0 = y / double(n),
                         y1 = (y + 1) / double(n);
            fine.push_back({{{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}}});
            fine.push_back({{{x0, y0, 0}, {x1, y1, 0}, {x0, y1, 0}}});
        }
    coarse.push_back({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}});
    coarse.push_back({{{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}});
    const ostra::LikenessReference reference(sourceOf(fine), 100);
    EXPECT_GT(reference.score(sourceOf(coarse)).views[0].overlap, 0.99);
}

TEST(Likeness, RefiningMovesAStrayCornerBack) {
    // A square of 20 x 20 units in the plane z = 0, and the same square with one corner two
    // units out along x and one down along y: refined, the corner comes back.
    Triangles square = {{{{0, 0, 0}, {20, 0, 0}, {20, 20, 0}}},
                        {{{0, 0, 0}, {20, 20, 0}, {0, 20, 0}}}};
    const ostra::LikenessReference reference(sourceOf(square), 1);
    ostra::GridModel model;
    model.points = {{0, 0, 0}, {22, -1, 0}, {20, 20, 0}, {0, 20, 0}};
    model.triangles = {{0, 1, 2}, {0, 2, 3}};
    const int32_t lo[3] = {-30, -30, -30}, hi[3] = {30, 30, 30};
    const auto same = [](const int32_t w[3], double out[3]) {
        for (int k = 0; k < 3; k++) out[k] = w[k];
    };
    EXPECT_GE(ostra::refineOnGrid(model, lo, hi, same, reference, 4), 3);
    EXPECT_EQ(model.points[1], (std::array<int32_t, 3>{20, 0, 0}));
    EXPECT_EQ(model.points[0], (std::array<int32_t, 3>{0, 0, 0}));
}

// The refinement as first written: every move judged by drawing the whole model again in
// every view. The refinement keeps its silhouettes as counts and redraws only the triangles
// at the point moved; it must make the same moves.
int refineByWholeRedraws(ostra::GridModel& model, const int32_t lo[3], const int32_t hi[3],
                         double unitsPerSource, const ostra::LikenessReference& reference,
                         int passes, bool diagonals) {
    const auto value = [&]() {
        Triangles drawn;
        for (const auto& t : model.triangles) {
            std::array<std::array<double, 3>, 3> corners;
            for (size_t c = 0; c < 3; c++)
                for (size_t k = 0; k < 3; k++)
                    corners[c][k] = model.points[size_t(t[c])][k] / unitsPerSource;
            drawn.push_back(corners);
        }
        const ostra::Likeness l = reference.score(sourceOf(drawn));
        double mean = 0;
        for (const auto& v : l.views) mean += v.overlap;
        return l.worst + mean / double(l.views.size());
    };
    std::vector<std::array<int32_t, 3>> steps = {{-1, 0, 0}, {1, 0, 0},  {0, -1, 0},
                                                 {0, 1, 0},  {0, 0, -1}, {0, 0, 1}};
    for (int32_t x = -1; diagonals && x <= 1; x++)
        for (int32_t y = -1; y <= 1; y++)
            for (int32_t z = -1; z <= 1; z++)
                if ((x != 0) + (y != 0) + (z != 0) >= 2) steps.push_back({x, y, z});
    double best = value();
    int moves = 0;
    for (int pass = 0; pass < passes; pass++) {
        const int before = moves;
        for (auto& point : model.points)
            for (const auto& d : steps) {
                const std::array<int32_t, 3> was = point;
                const std::array<int32_t, 3> to = {was[0] + d[0], was[1] + d[1], was[2] + d[2]};
                bool free = true;
                for (size_t k = 0; k < 3; k++) free = free && to[k] >= lo[k] && to[k] <= hi[k];
                for (const auto& other : model.points) free = free && other != to;
                if (!free) continue;
                point = to;
                const double tried = value();
                if (tried > best + 1e-9) {
                    best = tried;
                    moves++;
                } else {
                    point = was;
                }
            }
        if (moves == before) break;
    }
    return moves;
}

TEST(Likeness, RefiningMakesTheMovesThatWholeRedrawsWouldMake) {
    // A five-lobed star of 1280 triangles at 6 units a unit, against its own coarse form of 80
    // triangles put on the grid with every fourth point a unit out of place on some axis.
    const Triangles star = trianglesOf(lobedSphere(8, 0.35));
    const double units = 6;
    const ostra::LikenessReference reference(sourceOf(star), units);
    const IndexedMesh coarse = lobedSphere(2, 0.35);
    ostra::GridModel start;
    for (size_t p = 0; p < coarse.points.size(); p++) {
        std::array<int32_t, 3> w;
        for (size_t k = 0; k < 3; k++) w[k] = int32_t(std::lround(coarse.points[p][k] * units));
        if (p % 4 == 0) w[p / 4 % 3] += p % 8 == 0 ? 1 : -1;
        start.points.push_back(w);
    }
    for (const auto& f : coarse.faces) start.triangles.push_back({f[0], f[1], f[2]});
    // Points that rounded onto one place are one point, as the import merges them.
    ostra::GridModel merged;
    std::map<std::array<int32_t, 3>, int32_t> index;
    std::vector<int32_t> onto;
    for (const auto& w : start.points) {
        auto found = index.emplace(w, int32_t(merged.points.size()));
        if (found.second) merged.points.push_back(w);
        onto.push_back(found.first->second);
    }
    for (const auto& t : start.triangles)
        merged.triangles.push_back({onto[size_t(t[0])], onto[size_t(t[1])], onto[size_t(t[2])]});
    const int32_t lo[3] = {-12, -12, -8}, hi[3] = {12, 12, 8};
    const auto toSource = [&](const int32_t w[3], double out[3]) {
        for (int k = 0; k < 3; k++) out[k] = w[k] / units;
    };
    for (bool diagonals : {false, true}) {
        ostra::GridModel counted = merged, redrawn = merged;
        const int moves = ostra::refineOnGrid(counted, lo, hi, toSource, reference, 3,
                                              diagonals ? ostra::RefineMoves::Neighbours
                                                        : ostra::RefineMoves::Axes);
        EXPECT_EQ(moves, refineByWholeRedraws(redrawn, lo, hi, units, reference, 3, diagonals))
            << diagonals;
        EXPECT_GT(moves, 10) << diagonals;
        EXPECT_EQ(counted.points, redrawn.points) << diagonals;
    }
}

TEST(Likeness, TheShiftSearchFindsTheBestEighthsWithinTheirBounds) {
    // A score that falls with the distance from (1/4, -1/8, 3/8), axis by axis: the search
    // lands on it exactly; with z held under 0.3, on 1/4; a score that no shift changes
    // leaves every axis at 0.
    const double best[3] = {0.25, -0.125, 0.375};
    int calls = 0;
    const ostra::ShiftScore peaked = [&](const double s[3]) {
        calls++;
        ostra::Likeness l;
        l.worst = 1;
        for (int k = 0; k < 3; k++) l.worst -= std::fabs(s[k] - best[k]);
        l.views = {{"front", l.worst}};
        return l;
    };
    const double low[3] = {-0.5, -0.5, -0.5}, high[3] = {0.5, 0.5, 0.5}, lowZ[3] = {0.5, 0.5, 0.3};
    double shift[3];
    ostra::bestShift(peaked, low, high, shift);
    for (int k = 0; k < 3; k++) EXPECT_EQ(shift[k], best[k]) << k;
    EXPECT_LE(calls, 1 + 2 * 3 * 6); // the start, then six others on each axis, twice at most
    ostra::bestShift(peaked, low, lowZ, shift);
    EXPECT_EQ(shift[0], 0.25);
    EXPECT_EQ(shift[1], -0.125);
    EXPECT_EQ(shift[2], 0.25);
    // Bounds that leave only 0 and the eighths under it.
    const double tight[3] = {0.1, 0.1, 0.1};
    ostra::bestShift(peaked, low, tight, shift);
    EXPECT_EQ(shift[0], 0.0);
    EXPECT_EQ(shift[1], -0.125);
    EXPECT_EQ(shift[2], 0.0);
    const ostra::ShiftScore flat = [](const double[3]) {
        ostra::Likeness l;
        l.worst = 0.5;
        l.views = {{"front", 0.5}};
        return l;
    };
    ostra::bestShift(flat, low, high, shift);
    for (int k = 0; k < 3; k++) EXPECT_EQ(shift[k], 0.0) << k;
}

} // namespace
