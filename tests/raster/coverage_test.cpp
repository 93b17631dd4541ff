// Whole triangles: every row a triangle crosses by more than a pixel is painted, across the
// whole of its span, whichever side of the long edge the middle corner lies on. The spans are
// worked out from the true triangle (its edges as exact lines), not from the rasteriser's
// steps.
#include <algorithm>
#include <cmath>
#include <random>

#include "raster_support.h"

namespace raster {
namespace {

// The true triangle's span on row y: the least and the greatest x of its edges on that row.
struct Span {
    bool crosses = false;
    double left = 0, right = 0;
};

Span trueSpan(const Triangle& t, int64_t y) {
    Span s;
    auto take = [&](double x) {
        s.left = s.crosses ? std::min(s.left, x) : x;
        s.right = s.crosses ? std::max(s.right, x) : x;
        s.crosses = true;
    };
    for (int k = 0; k < 3; k++) {
        const Corner& p = t.c[k];
        const Corner& q = t.c[(k + 1) % 3];
        if (y < std::min(p.y, q.y) || y > std::max(p.y, q.y)) continue;
        if (p.y == q.y) {
            take(p.x), take(q.x);
            continue;
        }
        take(p.x + double(q.x - p.x) * double(y - p.y) / double(q.y - p.y));
    }
    return s;
}

// Checks every row of t as drawn on target over background against the true triangle: where
// the span, cut to the render bounds and the screen, is more than a pixel wide, every whole
// column inside it is painted and nothing is painted left of the span's first column or right
// of its last. slack allows for steps truncated to 1 / 65536 of a column on each row walked.
// Returns the first row that fails, as text, or "".
std::string wholeRows(TestTarget& target, const Triangle& t, uint16_t background) {
    const int top = std::min({t.c[0].y, t.c[1].y, t.c[2].y});
    const int bottom = std::max({t.c[0].y, t.c[1].y, t.c[2].y});
    const double slack = (bottom - top + 1) / 65536.0 + 1e-9;
    const double columnLo = std::max(Z3D_GetRenderLoX(), 0);
    const double columnHi = std::min(Z3D_GetRenderHiX(), ScreenWidth - 1);
    for (int y = std::max(top, 0); y <= std::min(bottom, ScreenHeight - 1); y++) {
        if (!(Z3D_GetRenderLoY() < y && y < Z3D_GetRenderHiY())) continue;
        const Span s = trueSpan(t, y);
        const double left = std::max(s.left, columnLo), right = std::min(s.right, columnHi);
        const std::string row = "row " + std::to_string(y) + ": ";
        for (int x = 0; x < ScreenWidth; x++) {
            const bool painted = target.at(x, y) != background;
            const bool outside = x < std::floor(s.left - slack) || x > std::floor(s.right + slack);
            if (painted && outside) return row + "column " + std::to_string(x) + " painted";
            const bool inside = x >= left + slack && x <= right - slack;
            if (!painted && inside && right - left > 1 + 2 * slack)
                return row + "column " + std::to_string(x) + " not painted";
        }
    }
    return "";
}

TEST_F(Raster, TheLoneTriangleDrawsItsWholeAreaInAnyCornerOrder) {
    // Corners (0, -50), (-30, 40), (-60, 50) around the screen's middle: the middle corner lies
    // right of the long edge although it lies left of the top corner. The area is half the
    // cross product, 2400 / 2 = 1200 pixels; each span takes both its end columns, so the 101
    // rows paint about one column a row more.
    const Corner corners[3] = {{160, 70, 0, 0}, {130, 160, 31, 0}, {100, 170, 0, 31}};
    const int orders[][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (int isTextured : {0, 1}) {
        std::vector<uint16_t> first;
        for (const auto& o : orders) {
            Triangle t = flat(corners[o[0]], corners[o[1]], corners[o[2]], 0xF81F);
            t.useTexture = isTextured;
            SCOPED_TRACE(describe(t));
            target.clear(0);
            rasterise(target, t);
            EXPECT_EQ(wholeRows(target, t, 0), "");
            const int painted = target.countNot(0);
            EXPECT_GE(painted, 1200);
            EXPECT_LE(painted, 1200 + 101 + 10);
            std::vector<uint16_t> picture;
            for (int y = 0; y < ScreenHeight; y++)
                for (int x = 0; x < ScreenWidth; x++) picture.push_back(target.at(x, y));
            if (first.empty()) first = picture;
            EXPECT_TRUE(picture == first) << "differs from the first corner order";
        }
    }
}

TEST_F(Raster, SliversDrawTheirWholeArea) {
    const Triangle cases[] = {
        // B just right of A, far left of the long edge: the chain is the left boundary.
        flat({0, 20, 0, 0}, {1, 30, 0, 0}, {100, 31, 0, 0}),
        flat({0, 0, 0, 0}, {1, 10, 0, 0}, {100, 11, 0, 0}),
        // Its mirror image: B just left of A, right of the long edge.
        flat({300, 20, 0, 0}, {299, 30, 0, 0}, {200, 31, 0, 0}),
        // Long thin needles, the middle corner a column off the long edge on either side.
        flat({10, 10, 0, 0}, {150, 118, 0, 0}, {300, 230, 0, 0}),
        flat({10, 10, 0, 0}, {160, 118, 0, 0}, {300, 230, 0, 0}),
        flat({300, 10, 0, 0}, {150, 118, 0, 0}, {10, 230, 0, 0}),
        flat({300, 10, 0, 0}, {160, 118, 0, 0}, {10, 230, 0, 0}),
        // A near pole of a sphere: a wide fan triangle whose middle corner sits near the top.
        flat({150, 40, 0, 0}, {152, 42, 0, 0}, {220, 60, 0, 0}),
        flat({170, 40, 0, 0}, {168, 42, 0, 0}, {100, 60, 0, 0}),
    };
    for (const Triangle& flatOne : cases)
        for (int isTextured : {0, 1}) {
            Triangle t = flatOne;
            t.useTexture = isTextured;
            SCOPED_TRACE(describe(t));
            target.clear(0);
            rasterise(target, t);
            EXPECT_EQ(wholeRows(target, t, 0), "");
            ref::Picture expected = referencePicture(t, 0);
            EXPECT_EQ(differences(target, expected), "");
        }
}

// Random triangles of every shape and size, under random render bounds: every row between the
// top and the bottom corner whose true span, inside the bounds, is more than a pixel wide is
// painted, across its whole width.
TEST_F(Raster, EveryRowWiderThanAPixelIsPainted) {
    std::mt19937 rng(140014);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const uint16_t background = 0x2945;
    int drawn = 0;
    for (int n = 0; n < 4000; n++) {
        Triangle t;
        // Small triangles most often, as a model's are; some across the screen and beyond it,
        // some taller than the edge lists.
        const int size = std::vector<int>{6, 24, 100, 400, 1500}[pick(0, 4)];
        const int x0 = pick(-60, 380), y0 = pick(-40, 280);
        for (Corner& c : t.c)
            c = {x0 + pick(-size, size), y0 + pick(-size, size), pick(0, 31), pick(0, 31)};
        // Three corners on one row are a line, and drawn as nothing.
        if (t.c[0].y == t.c[1].y && t.c[1].y == t.c[2].y) t.c[2].y++;
        t.useTexture = pick(0, 2) == 0;
        t.colour = static_cast<uint16_t>(pick(1, 0xFFFF));
        if (t.colour == background) t.colour = 1;
        if (pick(0, 3) == 0)
            Z3D_SetRenderBounds(pick(-10, 150), pick(-10, 110), pick(160, 330), pick(120, 250));
        else
            Z3D_SetRenderBounds(0, 0, 319, 239);
        target.clear(background);
        rasterise(target, t);
        ASSERT_EQ(wholeRows(target, t, background), "") << describe(t);
        drawn += target.countNot(background) > 0;
    }
    EXPECT_GT(drawn, 1800); // most triangles reached the screen
}

} // namespace
} // namespace raster
