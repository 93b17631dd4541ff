#include "shape/refine.h"

#include <set>

#include "likeness/raster.h"

namespace ostra {

namespace {

double valueOf(const Likeness& l) {
    double mean = 0;
    for (const ViewLikeness& v : l.views) mean += v.overlap;
    if (!l.views.empty()) mean /= double(l.views.size());
    return l.worst + mean;
}

// A model's silhouettes kept as counts, how many of its triangles cover each pixel of each view,
// with the pixels it shares with the full mesh and the pixels either shows: a move of one point
// then redraws only the triangles around it, and the score comes out as the reference's own
// for the whole model, pixel for pixel.
class Coverage {
  public:
    explicit Coverage(const LikenessReference& reference)
        : reference_(reference), views_(reference.views()) {
        for (size_t view = 0; view < views_.size(); view++) {
            View& v = views_[view];
            v.count.assign(size_t(reference.side()) * size_t(reference.side()), 0);
            for (uint8_t c : reference.full(view).covered) v.full += c;
        }
    }

    // Adds (up) or takes away a triangle with these corners, in the full mesh's units.
    void change(const double corners[3][3], bool up) {
        double screen[3][2];
        for (size_t view = 0; view < views_.size(); view++) {
            reference_.project(view, corners, screen);
            spans_.clear();
            spansOf(reference_.side(), screen[0], screen[1], screen[2], spans_);
            View& v = views_[view];
            const std::vector<uint8_t>& full = reference_.full(view).covered;
            for (const Span& s : spans_) {
                const size_t row = size_t(s.y) * size_t(reference_.side());
                for (size_t i = row + size_t(s.from); i <= row + size_t(s.to); i++) {
                    // A pixel enters or leaves the model's silhouette when its count leaves or
                    // reaches 0; one the full mesh covers stays in the union either way.
                    const bool edge = up ? v.count[i]++ == 0 : --v.count[i] == 0;
                    if (!edge) continue;
                    const int by = up ? 1 : -1;
                    if (full[i])
                        v.both += by;
                    else
                        v.either += by;
                }
            }
        }
    }

    // As LikenessReference::score gives it for the triangles added.
    Likeness likeness() const {
        Likeness result;
        for (size_t view = 0; view < views_.size(); view++) {
            const View& v = views_[view];
            const long either = v.either + v.full;
            const double overlap = either == 0 ? 1.0 : double(v.both) / double(either);
            result.add(LikenessReference::viewName(view), overlap);
        }
        return result;
    }

  private:
    struct View {
        std::vector<uint16_t> count; // a model holds at most 256 triangles
        long both = 0;               // pixels of the full mesh the model covers
        long either = 0;             // pixels the model covers outside the full mesh
        long full = 0;               // the full mesh's pixels
    };
    const LikenessReference& reference_;
    std::vector<View> views_;
    std::vector<Span> spans_;
};

} // namespace

int refineOnGrid(GridModel& model, const int32_t lo[3], const int32_t hi[3],
                 const std::function<void(const int32_t[3], double[3])>& toSource,
                 const LikenessReference& reference, int passes, RefineMoves kinds) {
    std::vector<std::array<double, 3>> placed(model.points.size());
    auto place = [&](size_t p) {
        double out[3];
        toSource(model.points[p].data(), out);
        placed[p] = {out[0], out[1], out[2]};
    };
    for (size_t p = 0; p < model.points.size(); p++) place(p);
    const auto cornersOf = [&](size_t t, double out[3][3]) {
        for (int c = 0; c < 3; c++)
            for (int k = 0; k < 3; k++)
                out[c][k] = placed[size_t(model.triangles[t][size_t(c)])][size_t(k)];
    };
    Coverage coverage(reference);
    // The triangles at each point, once each even where a triangle repeats a corner.
    std::vector<std::vector<size_t>> around(model.points.size());
    for (size_t t = 0; t < model.triangles.size(); t++) {
        double corners[3][3];
        cornersOf(t, corners);
        coverage.change(corners, true);
        for (int c = 0; c < 3; c++) {
            std::vector<size_t>& list = around[size_t(model.triangles[t][size_t(c)])];
            if (list.empty() || list.back() != t) list.push_back(t);
        }
    }
    // A point's triangles taken away, the point placed at its new place, and its triangles
    // added back.
    const auto movePoint = [&](size_t p, const std::array<int32_t, 3>& to) {
        double corners[3][3];
        for (size_t t : around[p]) {
            cornersOf(t, corners);
            coverage.change(corners, false);
        }
        model.points[p] = to;
        place(p);
        for (size_t t : around[p]) {
            cornersOf(t, corners);
            coverage.change(corners, true);
        }
    };
    // A unit along each axis first; then, where asked, along two or three axes at once.
    std::vector<std::array<int32_t, 3>> steps;
    for (int axis = 0; axis < 3; axis++)
        for (int32_t step : {-1, 1}) {
            std::array<int32_t, 3> d = {0, 0, 0};
            d[size_t(axis)] = step;
            steps.push_back(d);
        }
    if (kinds == RefineMoves::Neighbours)
        for (int32_t x = -1; x <= 1; x++)
            for (int32_t y = -1; y <= 1; y++)
                for (int32_t z = -1; z <= 1; z++)
                    if ((x != 0) + (y != 0) + (z != 0) >= 2) steps.push_back({x, y, z});
    std::set<std::array<int32_t, 3>> taken(model.points.begin(), model.points.end());
    double best = valueOf(coverage.likeness());
    int moves = 0;
    for (int pass = 0; pass < passes; pass++) {
        const int before = moves;
        for (size_t p = 0; p < model.points.size(); p++)
            for (const std::array<int32_t, 3>& d : steps) {
                const std::array<int32_t, 3> was = model.points[p];
                std::array<int32_t, 3> moved = was;
                bool inside = true;
                for (size_t k = 0; k < 3; k++) {
                    moved[k] += d[k];
                    inside = inside && moved[k] >= lo[k] && moved[k] <= hi[k];
                }
                if (!inside || taken.count(moved)) continue;
                movePoint(p, moved);
                const double value = valueOf(coverage.likeness());
                if (value > best + 1e-9) {
                    best = value;
                    taken.erase(was);
                    taken.insert(moved);
                    moves++;
                } else {
                    movePoint(p, was);
                }
            }
        if (moves == before) break;
    }
    return moves;
}

} // namespace ostra
