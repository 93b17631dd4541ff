// The set-up and edge walk: which rows of Left and Right a triangle writes, and with what.
#include <random>

#include "raster_support.h"

namespace raster {
namespace {

constexpr int32_t Sentinel = 0x7EADBEEF;

void presetLists() {
    for (int r = 0; r < 240; r++) Left[r] = Right[r] = Edge3D{Sentinel, Sentinel, Sentinel};
}

// Rows 0..hAC of both lists as the reference walks them; every other row untouched.
std::string listDifferences(const ref::Result& expected) {
    std::string out;
    for (int r = 0; r < 240; r++) {
        const bool walked = static_cast<size_t>(r) < expected.left.size();
        auto check = [&](const char* name, const Edge3D& got, const ref::Entry* want) {
            const bool same = want ? got.X == want->x && static_cast<uint32_t>(got.U) == want->u &&
                                         static_cast<uint32_t>(got.V) == want->v
                                   : got.X == Sentinel && got.U == Sentinel && got.V == Sentinel;
            if (!same && out.size() < 300)
                out += std::string(name) + " row " + std::to_string(r) + " x " +
                       std::to_string(got.X) +
                       (want ? " expected " + std::to_string(want->x)
                             : std::string(" expected untouched")) +
                       "; ";
        };
        check("Left", Left[r], walked ? &expected.left[r] : nullptr);
        check("Right", Right[r], walked ? &expected.right[r] : nullptr);
    }
    return out;
}

TEST_F(Raster, WorkedExamplesGiveTheirRows) {
    struct Row {
        int row, left, right;
    };
    struct Case {
        const char* name;
        Triangle t;
        std::vector<Row> rows;
    } cases[] = {
        // Equal rows keep their input order: A = (5, 0), B = (1, 0), C = (3, 9). Truncated steps
        // stop short of the end corner on the last row.
        {"equal top rows", flat({5, 0, 0, 0}, {1, 0, 0, 0}, {3, 9, 0, 0}), {{0, 1, 5}, {9, 2, 3}}},
        // B lies between A and C in x but left of the long edge, so the chain A -> B -> C goes
        // to Left. Row 10 is B's row: the chain starts B -> C there at B's column, while the
        // long edge has come 10 steps of 100 / 11 columns (truncated): 90. On the last row
        // B -> C reaches C exactly, the long edge stops short of it.
        {"chain on the side of the long edge where B lies",
         flat({0, 0, 0, 0}, {1, 10, 0, 0}, {100, 11, 0, 0}),
         {{10, 1, 90}, {11, 100, 99}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rasterise(target, c.t), 1);
        for (const Row& r : c.rows) {
            EXPECT_EQ(Left[r.row].X, r.left) << "row " << r.row;
            EXPECT_EQ(Right[r.row].X, r.right) << "row " << r.row;
        }
    }
    // Above B, Left holds A -> B (6553 / 65536 of a column a row: column 0) and Right the
    // long edge, r * 595781 / 65536 columns, rounded down.
    rasterise(target, cases[1].t);
    for (int r = 1; r < 10; r++) {
        EXPECT_EQ(Left[r].X, 0) << "row " << r;
        EXPECT_EQ(Right[r].X, r * 595781 / 65536) << "row " << r;
    }
}

TEST_F(Raster, VerticalEdgesKeepTheirColumnOnEveryRow) {
    struct Case {
        const char* name;
        Triangle t;
        bool onLeft;
        int first, last, x;
    } cases[] = {
        {"B-C vertical, A left of it", flat({10, 0, 0, 0}, {30, 10, 0, 0}, {30, 20, 0, 0}), false,
         10, 20, 30},
        {"B-C vertical, A right of it", flat({50, 0, 0, 0}, {20, 10, 0, 0}, {20, 30, 0, 0}), true,
         10, 30, 20},
        {"A-C vertical, B left of it", flat({50, 0, 0, 0}, {20, 10, 0, 0}, {50, 30, 0, 0}), false,
         0, 30, 50},
        {"A-C vertical, B right of it", flat({50, 0, 0, 0}, {80, 10, 0, 0}, {50, 30, 0, 0}), true,
         0, 30, 50},
        {"A-B vertical, C left of it", flat({50, 0, 0, 0}, {50, 10, 0, 0}, {20, 30, 0, 0}), false,
         0, 10, 50},
        {"A-B vertical, C right of it", flat({50, 0, 0, 0}, {50, 10, 0, 0}, {80, 30, 0, 0}), true,
         0, 10, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rasterise(target, c.t);
        for (int r = c.first; r <= c.last; r++)
            EXPECT_EQ((c.onLeft ? Left : Right)[r].X, c.x) << "row " << r;
    }
}

TEST_F(Raster, ListsHoldRowsZeroToTheHeightAndNothingElse) {
    struct Case {
        const char* name;
        Triangle t;
    } cases[] = {
        {"240 rows fill both lists", textured({0, 0, 0, 0}, {300, 100, 31, 5}, {10, 239, 3, 31})},
        {"short triangle", textured({40, 100, 2, 3}, {90, 104, 20, 3}, {60, 112, 9, 30})},
        {"flat top", flat({10, 50, 0, 0}, {50, 50, 0, 0}, {10, 70, 0, 0})},
        {"flat bottom", flat({10, 50, 0, 0}, {50, 70, 0, 0}, {10, 70, 0, 0})},
        {"same u and v everywhere", textured({3, 3, 9, 17}, {200, 60, 9, 17}, {90, 130, 9, 17})},
        {"collinear, neither on one row nor one column",
         flat({0, 0, 0, 0}, {10, 10, 0, 0}, {20, 20, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presetLists();
        EXPECT_EQ(rasterise(target, c.t), 1);
        EXPECT_EQ(listDifferences(referenceEdges(c.t)), "");
    }

    // With equal u and v at the corners every entry carries them exactly.
    rasterise(target, cases[4].t);
    for (int r = 0; r <= 127; r++) {
        EXPECT_EQ(Left[r].U, 9 << 16);
        EXPECT_EQ(Right[r].U, 9 << 16);
        EXPECT_EQ(Left[r].V, 17 << 16);
        EXPECT_EQ(Right[r].V, 17 << 16);
    }
}

TEST_F(Raster, DegenerateTrianglesDrawNothingAndLeaveTheLists) {
    const Triangle cases[] = {
        flat({10, 5, 0, 0}, {80, 5, 0, 0}, {200, 5, 0, 0}),   // one row
        flat({70, 5, 0, 0}, {70, 50, 0, 0}, {70, 200, 0, 0}), // one column
        flat({70, 5, 0, 0}, {70, 5, 0, 0}, {70, 5, 0, 0}),    // one point
    };
    for (const Triangle& t : cases) {
        SCOPED_TRACE(describe(t));
        presetLists();
        EXPECT_EQ(rasterise(target, t), 0);
        EXPECT_EQ(target.countNot(0), 0);
        EXPECT_EQ(Left[0].X, Sentinel);
        EXPECT_EQ(Right[0].X, Sentinel);
    }
}

TEST_F(Raster, TwoCornersOnOneRowGiveTheSameListsInEitherOrder) {
    const Corner pairs[][3] = {
        {{10, 0, 0, 0}, {50, 0, 5, 0}, {30, 20, 2, 9}},  // three different columns
        {{10, 0, 0, 0}, {50, 0, 5, 0}, {10, 20, 2, 9}},  // flat top
        {{10, 0, 0, 0}, {50, 20, 5, 0}, {10, 20, 2, 9}}, // flat bottom: the bottom pair swapped
    };
    for (const auto& p : pairs) {
        const int second = p[0].y == p[1].y ? 1 : 2;
        const int first = second == 1 ? 0 : 1;
        Triangle one = textured(p[0], p[1], p[2]);
        Triangle other = one;
        std::swap(other.c[first], other.c[second]);
        rasterise(target, one);
        std::vector<Edge3D> left(Left, Left + 21), right(Right, Right + 21);
        rasterise(target, other);
        for (int r = 0; r <= 20; r++) {
            EXPECT_EQ(Left[r].X, left[r].X) << "row " << r;
            EXPECT_EQ(Left[r].U, left[r].U) << "row " << r;
            EXPECT_EQ(Right[r].X, right[r].X) << "row " << r;
            EXPECT_EQ(Right[r].V, right[r].V) << "row " << r;
        }
    }
}

// Many triangles inside the tables' limits: corner x, u and v in 0..639, at most 240 rows.
// Their lists and pixels must be the reference's, under random render bounds, both inside the
// screen and reaching beyond it.
TEST_F(Raster, MatchesTheReferenceInsideTheLimits) {
    std::mt19937 rng(20261222);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const uint16_t background = 0x3186;
    int painted = 0;
    for (int n = 0; n < 3000; n++) {
        // Mostly small texture coordinates, so that the texels vary; sometimes the full range,
        // sometimes a patch of a few texels on the screen, which may or may not hold a texel 0.
        const int uvMax = pick(0, 3) == 0 ? 639 : 40;
        const bool patch = pick(0, 3) == 0;
        const int patchU = pick(0, 29), patchV = pick(0, 29);
        const int top = pick(-120, 250);
        const int height = pick(0, 3) == 0 ? 239 : pick(1, 120);
        Triangle t;
        for (Corner& c : t.c) {
            c = {pick(0, 639), top + pick(0, height), pick(0, uvMax), pick(0, uvMax)};
            if (patch) c = {pick(0, 319), c.y, patchU + pick(0, 2), patchV + pick(0, 2)};
        }
        t.c[pick(0, 2)].y = top;
        t.c[pick(0, 2)].y = top + height;
        if (pick(0, 4) == 0) t.c[1].x = t.c[pick(0, 1) * 2].x; // a vertical edge
        if (pick(0, 4) == 0) t.c[1].y = t.c[pick(0, 1) * 2].y; // a flat top or bottom
        t.useTexture = pick(0, 2) ? 1 : 0;
        const int slots[] = {CoordSlot, HolesSlot, SparseSlot};
        t.slot = slots[pick(0, 2)];
        t.colour = static_cast<uint16_t>(pick(1, 0xFFFF));
        if (pick(0, 3) == 0)
            Z3D_SetRenderBounds(pick(-30, 200), pick(-30, 150), pick(100, 360), pick(100, 280));
        else
            Z3D_SetRenderBounds(0, 0, 319, 239);

        target.clear(background);
        presetLists();
        rasterise(target, t);
        ref::Picture expected = referencePicture(t, background);
        ASSERT_EQ(differences(target, expected), "") << describe(t);
        ASSERT_EQ(listDifferences(referenceEdges(t)), "") << describe(t);
        painted += target.countNot(background) > 0;
    }
    // The comparison means something only if most triangles showed.
    EXPECT_GT(painted, 1000);
}

} // namespace
} // namespace raster
