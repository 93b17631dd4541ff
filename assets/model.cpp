// The sample model: a small house with brick walls, a tiled roof, a wooden door, glazed
// windows and flat-coloured gables, sized for the designer's views at zoom 2 (about -25..25
// units) and laid out so that the depth sort by triangle centres draws it correctly from every
// side: each window and the door sit one unit in front of a wall piece with the same centre.
#include "artwork.h"

#include <array>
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

    // Two triangles over a quad given clockwise as seen from outside, starting top left, with
    // texture columns u0..u1 and rows v0..v1 spread over it.
    void quad(Point a, Point b, Point c, Point d, Material m, int u0 = 0, int u1 = 31, int v0 = 0,
              int v1 = 31) {
        triangle({a, b, c}, {u0, u1, u1}, {v0, v0, v1}, m);
        triangle({a, c, d}, {u0, u1, u0}, {v0, v1, v1}, m);
    }

    void triangle(std::array<Point, 3> p, std::array<int, 3> u, std::array<int, 3> v, Material m) {
        DeltaList3D t{};
        t.P1 = vertex(p[0]), t.U1 = u[0], t.V1 = v[0];
        t.P2 = vertex(p[1]), t.U2 = u[1], t.V2 = v[1];
        t.P3 = vertex(p[2]), t.U3 = u[2], t.V3 = v[2];
        t.UseTexture = m.slot >= 0 ? 1 : 0;
        t.TextureNo = m.slot >= 0 ? m.slot : 0;
        t.Color = m.colour;
        triangles_.push_back(t);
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

    const int W = 16, D = 12, ground = -18, eave = 4, ridge = 20, overhang = 2;
    // Front (z = -D): three pieces, the door centred on the middle one and a window centred on
    // each side piece.
    const int cuts[4] = {-W, -6, 6, W};
    for (int i = 0; i < 3; i++) {
        const int x0 = cuts[i], x1 = cuts[i + 1];
        b.quad({x0, eave, -D}, {x1, eave, -D}, {x1, ground, -D}, {x0, ground, -D}, brick,
               across(x0, -W, W), across(x1, -W, W));
    }
    b.quad({-4, -4, -D - 1}, {4, -4, -D - 1}, {4, ground, -D - 1}, {-4, ground, -D - 1}, door);
    for (int cx : {-11, 11})
        b.quad({cx - 3, -3, -D - 1}, {cx + 3, -3, -D - 1}, {cx + 3, -11, -D - 1},
               {cx - 3, -11, -D - 1}, glass);
    // Back (z = +D), seen from behind: x runs to the left. A lit window in its middle.
    b.quad({W, eave, D}, {-W, eave, D}, {-W, ground, D}, {W, ground, D}, brick);
    b.quad({4, -3, D + 1}, {-4, -3, D + 1}, {-4, -11, D + 1}, {4, -11, D + 1}, lit);
    // Sides, each with a centred window.
    b.quad({-W, eave, D}, {-W, eave, -D}, {-W, ground, -D}, {-W, ground, D}, brick);
    b.quad({-W - 1, -3, 4}, {-W - 1, -3, -4}, {-W - 1, -11, -4}, {-W - 1, -11, 4}, glass);
    b.quad({W, eave, -D}, {W, eave, D}, {W, ground, D}, {W, ground, -D}, brick);
    b.quad({W + 1, -3, -4}, {W + 1, -3, 4}, {W + 1, -11, 4}, {W + 1, -11, -4}, glass);
    // Gables under the roof, front and back.
    b.triangle({Point{0, ridge, -D}, Point{W, eave, -D}, Point{-W, eave, -D}}, {15, 31, 0},
               {0, 31, 31}, gable);
    b.triangle({Point{0, ridge, D}, Point{-W, eave, D}, Point{W, eave, D}}, {15, 31, 0},
               {0, 31, 31}, gable);
    // Roof: two slopes from the ridge (along z) down past the walls.
    const int ex = W + overhang, ey = eave - 1, ez = D + overhang;
    b.quad({0, ridge, ez}, {0, ridge, -ez}, {-ex, ey, -ez}, {-ex, ey, ez}, roof);
    b.quad({0, ridge, -ez}, {0, ridge, ez}, {ex, ey, ez}, {ex, ey, -ez}, roof);
    return b.file();
}
