// The sample model: a small house with brick walls, a tiled roof, a wooden door, glazed
// windows, flat-coloured gables and a floor, sized for the designer's views at zoom 2 (about
// -25..25 units). It is laid out for the engine's way of drawing, so that it shows whole from
// every side, turned about Y as the designer's preview turns it and tilted about X as well:
// - Triangles are ordered by the centres of their bounding boxes, so each window sits one unit
//   in front of a wall piece with exactly the same centre: it is the nearer of the two exactly
//   when that wall faces the viewer.
// - The rasteriser gives the middle corner's edges to the left or right boundary by the x order
//   of the top two corners alone, so a triangle whose middle corner lies across its long edge
//   from that side draws nothing. A triangle with a vertical edge is never caught (turning
//   about Y and then X keeps that edge vertical on the screen), so the walls are made of such
//   triangles. The roof slopes cannot be: each slope is laid twice, over both of its diagonals,
//   and the triangles with two corners on the eaves appear in both corner orders (corners on
//   one row keep their order), so at every angle one of them draws.
#include "artwork.h"

#include <algorithm>
#include <utility>
#include <vector>
#include <map>
#include <stdexcept>
#include <tuple>

#include "ostra3d.h"

namespace {

struct Point {
    int x, y, z; // y up, as the designer's views show it
};

struct Material {
    int slot;        // texture slot, or -1 for a flat colour
    uint16_t colour; // RGB565; for textured pieces the texture's mean, the colour it falls back to
};

class Builder {
  public:
    explicit Builder(const std::vector<TextureArt>& textures) : textures_(textures) {}

    Material texture(const std::string& name) const {
        for (size_t i = 0; i < textures_.size(); i++)
            if (textures_[i].name == name) return {static_cast<int>(i), mean(textures_[i])};
        throw std::runtime_error("the sample model needs the texture " + name);
    }

    // A flat convex polygon given clockwise as seen from outside, as a fan of triangles from its
    // first corner; uv gives each corner's texture column and row.
    template <typename UV> void polygon(const std::vector<Point>& p, Material m, UV uv) {
        for (size_t i = 1; i + 1 < p.size(); i++) {
            const Point c[3] = {p[0], p[i], p[i + 1]};
            DeltaList3D t{};
            int* fields[3][3] = {
                {&t.P1, &t.U1, &t.V1}, {&t.P2, &t.U2, &t.V2}, {&t.P3, &t.U3, &t.V3}};
            for (int k = 0; k < 3; k++) {
                const auto [u, v] = uv(c[k]);
                *fields[k][0] = vertex(c[k]), *fields[k][1] = u, *fields[k][2] = v;
            }
            t.UseTexture = m.slot >= 0 ? 1 : 0;
            t.TextureNo = m.slot >= 0 ? m.slot : 0;
            t.Color = m.colour;
            triangles_.push_back(t);
        }
    }

    // A rectangle clockwise from its top-left corner, with the whole texture spread over it.
    void quad(Point a, Point b, Point c, Point d, Material m) {
        polygon({a, b, c, d}, m, [&](Point p) {
            const int k = p.x == a.x && p.y == a.y && p.z == a.z   ? 0
                          : p.x == b.x && p.y == b.y && p.z == b.z ? 1
                          : p.x == c.x && p.y == c.y && p.z == c.z ? 2
                                                                   : 3;
            return std::pair<int, int>{k == 1 || k == 2 ? 31 : 0, k >= 2 ? 31 : 0};
        });
    }

    std::vector<uint8_t> file() const {
        Model3D h{};
        h.PointCount = static_cast<int32_t>(points_.size());
        h.PolyCount = static_cast<int32_t>(triangles_.size());
        // As the designer saves a model after its turning preview was stopped at 30 degrees.
        h.RotXStage = 0, h.AngleX = 1;
        h.RotYStage = 1, h.AngleY = 30;
        h.RotZStage = 0, h.AngleZ = 1;
        h.CenterX = 158, h.CenterY = 156;
        h.DepthSort = 1, h.BackCull = 0;

        std::vector<uint8_t> out;
        const auto put = [&out](int32_t v) {
            for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(uint32_t(v) >> (8 * i)));
        };
        for (int32_t v : {h.PointCount, h.PolyCount, h.RotXStage, h.AngleX, h.RotYStage, h.AngleY,
                          h.RotZStage, h.AngleZ, h.Reserved[0], h.Reserved[1], h.Reserved[2],
                          h.CenterX, h.CenterY, h.DepthSort, h.BackCull})
            put(v);
        // The turned coordinates stay 0: any transformation computes them afresh.
        for (const PolyPoint3D& p : points_)
            for (int32_t v : {p.X, p.Y, p.Z, p.TX, p.TY, p.TZ}) put(v);
        for (const DeltaList3D& t : triangles_) {
            for (int32_t v : {t.P1, t.U1, t.V1, t.P2, t.U2, t.V2, t.P3, t.U3, t.V3, t.UseTexture})
                put(v);
            out.push_back(static_cast<uint8_t>(t.Color));
            out.push_back(static_cast<uint8_t>(t.Color >> 8));
            out.push_back(0); // the two filler bytes
            out.push_back(0);
            put(t.TextureNo);
        }
        return out;
    }

  private:
    static uint16_t mean(const TextureArt& t) {
        unsigned r = 0, g = 0, b = 0;
        for (uint16_t v : t.texels) {
            const Rgb c = fromRgb565(v);
            r += c.r, g += c.g, b += c.b;
        }
        const unsigned n = static_cast<unsigned>(t.texels.size());
        return toRgb565(rgb(r / n, g / n, b / n));
    }

    // Shared corners become one vertex, so that moving a corner in the designer moves every
    // triangle that meets there.
    int vertex(Point p) {
        const auto key = std::make_tuple(p.x, p.y, p.z);
        const auto it = index_.find(key);
        if (it != index_.end()) return it->second;
        PolyPoint3D v{};
        v.X = p.x, v.Y = -p.y, v.Z = p.z; // stored y is negated, as Z3D_SetVertex stores it
        points_.push_back(v);
        const int n = static_cast<int>(points_.size()) - 1;
        index_[key] = n;
        return n;
    }

    const std::vector<TextureArt>& textures_;
    std::vector<PolyPoint3D> points_;
    std::vector<DeltaList3D> triangles_;
    std::map<std::tuple<int, int, int>, int> index_;
};

// Texture column of wall position s on a wall running from s0 to s1: bricks continue across
// the wall's pieces.
int across(int s, int s0, int s1) {
    return ((s - s0) * 31 + (s1 - s0) / 2) / (s1 - s0);
}

} // namespace

std::vector<uint8_t> makeSampleModel(const std::vector<TextureArt>& textures) {
    Builder b(textures);
    const Material brick = b.texture("brick.raw"), roof = b.texture("rooftile.raw"),
                   door = b.texture("wood.raw"), glass = b.texture("window.raw");
    const Material gable{-1, toRgb565(rgb(236, 222, 178))}, lit{-1, toRgb565(rgb(255, 210, 90))};

    // Half width and half depth of the walls, the heights of ground, eaves and ridge, the half
    // width of the door's frame and of the door, the door's top; the windows' half width and
    // their top and bottom.
    constexpr int W = 20, D = 15, ground = -22, eave = 4, ridge = 23;
    constexpr int frame = 6, doorHalf = 4, doorTop = -6;
    constexpr int pane = 3, paneTop = -5, paneBottom = -13;
    // Each window's centre must be its wall piece's centre exactly, in the engine's integer
    // arithmetic: even spans keep both halves whole.
    static_assert((W - frame) % 2 == 0 && (eave - ground) % 2 == 0,
                  "wall pieces have whole centres");
    static_assert(paneTop + paneBottom == eave + ground, "windows sit at the walls' mid-height");

    // Bricks by position: across the front (x) or the sides (z), down from the eaves.
    const auto front = [&](Point p) {
        return std::pair<int, int>{across(p.x, -W, W), across(-p.y, -eave, -ground)};
    };
    const auto back = [&](Point p) {
        return std::pair<int, int>{across(-p.x, -W, W), across(-p.y, -eave, -ground)};
    };
    const auto left = [&](Point p) {
        return std::pair<int, int>{across(-p.z, -D, D), across(-p.y, -eave, -ground)};
    };
    const auto right = [&](Point p) {
        return std::pair<int, int>{across(p.z, -D, D), across(-p.y, -eave, -ground)};
    };

    // Front (z = -D, x to the right): a piece on each side with a window centred on it, and
    // between them the door in its frame. The frame's sides are five-cornered so that they end
    // at the door's top corners, leaving no corner of the door on the middle of their edges.
    const int z = -D;
    for (int side : {-1, 1}) {
        const int x0 = std::min(side * W, side * frame), x1 = std::max(side * W, side * frame);
        b.polygon({{x0, eave, z}, {x1, eave, z}, {x1, ground, z}, {x0, ground, z}}, brick, front);
        const int cx = (x0 + x1) / 2;
        b.quad({cx - pane, paneTop, z - 1}, {cx + pane, paneTop, z - 1},
               {cx + pane, paneBottom, z - 1}, {cx - pane, paneBottom, z - 1}, glass);
    }
    const int f = frame, d = doorHalf;
    b.polygon({{-f, eave, z}, {-d, eave, z}, {-d, doorTop, z}, {-d, ground, z}, {-f, ground, z}},
              brick, front);
    b.polygon({{d, doorTop, z}, {d, eave, z}, {f, eave, z}, {f, ground, z}, {d, ground, z}}, brick,
              front);
    b.polygon({{-d, eave, z}, {d, eave, z}, {d, doorTop, z}, {-d, doorTop, z}}, brick, front);
    b.quad({-d, doorTop, z}, {d, doorTop, z}, {d, ground, z}, {-d, ground, z}, door);

    // Back (z = +D, seen from behind, x to the left) with a lit window in its middle.
    b.polygon({{W, eave, D}, {-W, eave, D}, {-W, ground, D}, {W, ground, D}}, brick, back);
    b.quad({d, paneTop, D + 1}, {-d, paneTop, D + 1}, {-d, paneBottom, D + 1},
           {d, paneBottom, D + 1}, lit);
    // The sides, each with a centred window.
    b.polygon({{-W, eave, D}, {-W, eave, -D}, {-W, ground, -D}, {-W, ground, D}}, brick, left);
    b.quad({-W - 1, paneTop, d}, {-W - 1, paneTop, -d}, {-W - 1, paneBottom, -d},
           {-W - 1, paneBottom, d}, glass);
    b.polygon({{W, eave, -D}, {W, eave, D}, {W, ground, D}, {W, ground, -D}}, brick, right);
    b.quad({W + 1, paneTop, -d}, {W + 1, paneTop, d}, {W + 1, paneBottom, d},
           {W + 1, paneBottom, -d}, glass);

    // Gables under the roof, front and back.
    const auto plain = [](Point) { return std::pair<int, int>{15, 15}; };
    b.polygon({{0, ridge, z}, {W, eave, z}, {-W, eave, z}}, gable, plain);
    b.polygon({{0, ridge, D}, {-W, eave, D}, {W, eave, D}}, gable, plain);
    // Roof: two slopes from the ridge (along z) down to the tops of the side walls, each laid
    // over both diagonals; the triangles with both eave corners come twice, the eave corners in
    // either order (the corners turned round, so that every triangle keeps its winding).
    for (int side : {-1, 1}) {
        const auto uv = [&](Point p) {
            return std::pair<int, int>{across(side * p.z, -D, D), across(-p.y, -ridge, -eave)};
        };
        const Point topA{0, ridge, -side * D}, topB{0, ridge, side * D};
        const Point lowB{side * W, eave, side * D}, lowA{side * W, eave, -side * D};
        b.polygon({topA, topB, lowB}, roof, uv);
        b.polygon({topA, lowB, lowA}, roof, uv);
        b.polygon({lowA, topA, lowB}, roof, uv); // the same, lowA now first of the two
        b.polygon({topA, topB, lowA}, roof, uv);
        b.polygon({topB, lowB, lowA}, roof, uv);
        b.polygon({lowA, topB, lowB}, roof, uv);
    }
    // The floor closes the house for views from below; like the roof it is laid over both
    // diagonals.
    const Material floor{-1, toRgb565(rgb(92, 84, 76))};
    const Point fl{-W, ground, z}, fr{W, ground, z}, bl{-W, ground, D}, br{W, ground, D};
    b.polygon({br, bl, fl}, floor, plain);
    b.polygon({br, fl, fr}, floor, plain);
    b.polygon({bl, fl, fr}, floor, plain);
    b.polygon({bl, fr, br}, floor, plain);
    return b.file();
}
