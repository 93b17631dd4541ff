#include "likeness/likeness.h"

#include <algorithm>
#include <cmath>

namespace ostra {

namespace {

// Each view as the direction it looks from and the picture's up direction, both in the mesh's
// axes; the picture's across direction is up x towards-the-viewer.
struct ViewDirection {
    const char* name;
    double from[3], up[3];
};
const ViewDirection Views[] = {
    {"front", {0, 0, 1}, {0, 1, 0}},        {"side", {1, 0, 0}, {0, 1, 0}},
    {"top", {0, 1, 0}, {0, 0, -1}},         {"oblique 1", {1, 1, 1}, {0, 1, 0}},
    {"oblique 2", {-1, 1, 1}, {0, 1, 0}},   {"oblique 3", {1, 1, -1}, {0, 1, 0}},
    {"oblique 4", {-1, -1, 1}, {0, 1, 0}},
};

void normalise(double v[3]) {
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int k = 0; k < 3; k++) v[k] /= length;
}

void cross(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

double dot(const double a[3], const double b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

std::vector<std::string> likenessViews() {
    std::vector<std::string> names;
    for (const ViewDirection& v : Views) names.push_back(v.name);
    return names;
}

LikenessReference::LikenessReference(const TriangleSource& full, int side)
    : side_(std::min(1024, std::max(16, side))) {
    for (const ViewDirection& v : Views) {
        Frame f{};
        double from[3] = {v.from[0], v.from[1], v.from[2]}, up[3] = {v.up[0], v.up[1], v.up[2]};
        normalise(from);
        // Up made square to the direction of view.
        const double along = dot(up, from);
        for (int k = 0; k < 3; k++) up[k] -= along * from[k];
        normalise(up);
        double across[3];
        cross(up, from, across);
        for (int k = 0; k < 3; k++) {
            f.axes[0][k] = across[k];
            f.axes[1][k] = -up[k]; // rows grow downward
        }
        // The full mesh's outline in this view, with a tenth of its size as margin.
        double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
        double corners[3][3];
        for (size_t i = 0; i < full.count; i++) {
            full.corners(i, corners);
            for (const double* c : corners)
                for (int a = 0; a < 2; a++) {
                    const double p = dot(f.axes[a], c);
                    lo[a] = std::min(lo[a], p);
                    hi[a] = std::max(hi[a], p);
                }
        }
        if (!(lo[0] <= hi[0])) lo[0] = lo[1] = hi[0] = hi[1] = 0;
        const double extent = std::max({hi[0] - lo[0], hi[1] - lo[1], 1e-30});
        f.scale = side_ / (extent * 1.2);
        for (int a = 0; a < 2; a++) f.origin[a] = (lo[a] + hi[a]) / 2 - side_ / 2.0 / f.scale;
        frames_.push_back(f);
    }
    for (size_t v = 0; v < frames_.size(); v++) full_.push_back(draw(full, v));
}

Silhouette LikenessReference::draw(const TriangleSource& mesh, size_t view) const {
    Silhouette picture(side_);
    const Frame& f = frames_[view];
    double corners[3][3], screen[3][2];
    for (size_t i = 0; i < mesh.count; i++) {
        mesh.corners(i, corners);
        for (int c = 0; c < 3; c++)
            for (int a = 0; a < 2; a++)
                screen[c][a] = (dot(f.axes[a], corners[c]) - f.origin[a]) * f.scale;
        fillSilhouette(picture, screen[0], screen[1], screen[2]);
    }
    return picture;
}

Likeness LikenessReference::score(const TriangleSource& candidate) const {
    Likeness result;
    for (size_t v = 0; v < frames_.size(); v++) {
        const double overlap = overlapOf(full_[v], draw(candidate, v));
        result.views.push_back({Views[v].name, overlap});
        if (v == 0 || overlap < result.worst) {
            result.worst = overlap;
            result.worstView = Views[v].name;
        }
    }
    return result;
}

} // namespace ostra
