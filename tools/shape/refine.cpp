#include "shape/refine.h"

#include <set>

namespace ostra {

namespace {

double valueOf(const Likeness& l) {
    double mean = 0;
    for (const ViewLikeness& v : l.views) mean += v.overlap;
    if (!l.views.empty()) mean /= double(l.views.size());
    return l.worst + mean;
}

} // namespace

int refineOnGrid(GridModel& model, const int32_t lo[3], const int32_t hi[3],
                 const std::function<void(const int32_t[3], double[3])>& toSource,
                 const LikenessReference& reference, int passes) {
    std::vector<std::array<double, 3>> placed(model.points.size());
    auto place = [&](size_t p) {
        double out[3];
        toSource(model.points[p].data(), out);
        placed[p] = {out[0], out[1], out[2]};
    };
    for (size_t p = 0; p < model.points.size(); p++) place(p);
    TriangleSource shape;
    shape.count = model.triangles.size();
    shape.corners = [&](size_t i, double out[3][3]) {
        for (int c = 0; c < 3; c++)
            for (int k = 0; k < 3; k++)
                out[c][k] = placed[size_t(model.triangles[i][size_t(c)])][size_t(k)];
    };
    std::set<std::array<int32_t, 3>> taken(model.points.begin(), model.points.end());
    double best = valueOf(reference.score(shape));
    int moves = 0;
    for (int pass = 0; pass < passes; pass++) {
        const int before = moves;
        for (size_t p = 0; p < model.points.size(); p++)
            for (int axis = 0; axis < 3; axis++)
                for (int step : {-1, 1}) {
                    std::array<int32_t, 3>& point = model.points[p];
                    const std::array<int32_t, 3> was = point;
                    std::array<int32_t, 3> moved = was;
                    moved[size_t(axis)] += step;
                    if (moved[size_t(axis)] < lo[axis] || moved[size_t(axis)] > hi[axis] ||
                        taken.count(moved))
                        continue;
                    point = moved;
                    place(p);
                    const double value = valueOf(reference.score(shape));
                    if (value > best + 1e-9) {
                        best = value;
                        taken.erase(was);
                        taken.insert(moved);
                        moves++;
                    } else {
                        point = was;
                        place(p);
                    }
                }
        if (moves == before) break;
    }
    return moves;
}

} // namespace ostra
