/*
 * Scores a candidate mesh against a full one by projecting both through the same orthographic
 * frames and comparing the filled silhouettes. Building a reference measures the full mesh in each
 * view, settles one picture size and scale, then draws and keeps its silhouettes; scoring draws
 * only the candidate. Frames, scale and side therefore have to be complete before the first draw.
 * For other directions the meshes are turned rather than the views, and the scores of the turns
 * are merged into one.
 */
#include "likeness/likeness.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace ostra {

namespace {

// Each view as the direction it looks from and the picture's up direction, both in the mesh's
// axes; the picture's across direction is up x towards-the-viewer.
struct ViewDirection {
    const char* name;
    double from[3], up[3];
};
// An up direction must not be parallel to its from direction, or nothing is left of it to
// normalise once it is squared; that is why "top", looking from +y, takes -z as up.
const ViewDirection Views[] = {
    {"front", {0, 0, 1}, {0, 1, 0}},       {"side", {1, 0, 0}, {0, 1, 0}},
    {"top", {0, 1, 0}, {0, 0, -1}},        {"oblique-1", {1, 1, 1}, {0, 1, 0}},
    {"oblique-2", {-1, 1, 1}, {0, 1, 0}},  {"oblique-3", {1, 1, -1}, {0, 1, 0}},
    {"oblique-4", {-1, 1, -1}, {0, 1, 0}},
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

LikenessReference::LikenessReference(const TriangleSource& full, double pixelsPerUnit) {
    double lo[std::size(Views)][2], hi[std::size(Views)][2], largest = 0;
    for (size_t view = 0; view < std::size(Views); view++) {
        const ViewDirection& v = Views[view];
        Frame f{};
        double from[3] = {v.from[0], v.from[1], v.from[2]}, up[3] = {v.up[0], v.up[1], v.up[2]};
        normalise(from);
        // Up made square to the direction of view.
        const double along = dot(up, from);
        // For "oblique-1", from is (1, 1, 1) / 1.732 and along is 0.577, so up goes from (0, 1, 0)
        // to (-1/3, 2/3, -1/3), whose dot product with from is 0.
        for (int k = 0; k < 3; k++) up[k] -= along * from[k];
        normalise(up);
        double across[3];
        cross(up, from, across);
        for (int k = 0; k < 3; k++) {
            f.axes[0][k] = across[k];
            f.axes[1][k] = -up[k]; // rows grow downward
        }
        double* l = lo[view];
        double* h = hi[view];
        l[0] = l[1] = HUGE_VAL;
        h[0] = h[1] = -HUGE_VAL;
        double corners[3][3];
        for (size_t i = 0; i < full.count; i++) {
            full.corners(i, corners);
            for (const double* c : corners)
                for (int a = 0; a < 2; a++) {
                    const double p = dot(f.axes[a], c);
                    l[a] = std::min(l[a], p);
                    h[a] = std::max(h[a], p);
                }
        }
        // A mesh with no triangles leaves the bounds at plus and minus infinity; collapsing them
        // to 0 keeps the extents and origins finite.
        if (!(l[0] <= h[0])) l[0] = l[1] = h[0] = h[1] = 0;
        largest = std::max({largest, h[0] - l[0], h[1] - l[1]});
        frames_.push_back(f);
    }
    // One scale for every view, with a tenth of the largest outline as margin on each side.
    largest = std::max(largest, 1e-30);
    // An outline 10 units wide at 2 pixels a unit wants 24 pixels and is raised to 32; one of 500
    // at 1 wants 600 and is held to 256. Clamping happens in double, before the cast, so a huge
    // value cannot overflow int.
    const double wanted = std::ceil(largest * 1.2 * pixelsPerUnit);
    side_ = int(std::min(double(MaxSide), std::max(double(MinSide), wanted)));
    // Taken back from the final side, since rounding and clamping change it: the 10 unit outline
    // above gets 32 / 12 = 2.67 pixels a unit, not 2.
    const double scale = side_ / (largest * 1.2);
    for (size_t view = 0; view < frames_.size(); view++) {
        Frame& f = frames_[view];
        f.scale = scale;
        for (int a = 0; a < 2; a++)
            f.origin[a] = (lo[view][a] + hi[view][a]) / 2 - side_ / 2.0 / scale;
    }
    for (size_t v = 0; v < frames_.size(); v++) full_.push_back(draw(full, v));
}

// Nothing is clipped here: a candidate larger than the full mesh can land below 0 or beyond side_.
void LikenessReference::project(size_t view, const double corners[3][3],
                                double screen[3][2]) const {
    const Frame& f = frames_[view];
    for (int c = 0; c < 3; c++)
        for (int a = 0; a < 2; a++)
            screen[c][a] = (dot(f.axes[a], corners[c]) - f.origin[a]) * f.scale;
}

Silhouette LikenessReference::draw(const TriangleSource& mesh, size_t view) const {
    Silhouette picture(side_);
    double corners[3][3], screen[3][2];
    for (size_t i = 0; i < mesh.count; i++) {
        mesh.corners(i, corners);
        project(view, corners, screen);
        fillSilhouette(picture, screen[0], screen[1], screen[2]);
    }
    return picture;
}

TriangleSource turnedAbout(const TriangleSource& mesh, const double middle[3], double yTurn,
                           double xTurn) {
    const double cy = std::cos(yTurn), sy = std::sin(yTurn), cx = std::cos(xTurn),
                 sx = std::sin(xTurn);
    const std::array<double, 3> m = {middle[0], middle[1], middle[2]};
    TriangleSource turned;
    turned.count = mesh.count;
    // Captures by value, so the result holds its own copy of the mesh's function and of the middle
    // point; whatever that function itself refers to must still outlive the result.
    turned.corners = [=](size_t i, double out[3][3]) {
        mesh.corners(i, out);
        for (int c = 0; c < 3; c++) {
            const double x = out[c][0] - m[0], y = out[c][1] - m[1], z = out[c][2] - m[2];
            // A quarter turn about y takes +z to +x; one about x, applied second, takes +y to +z.
            const double x1 = cy * x + sy * z, z1 = -sy * x + cy * z;
            out[c][0] = x1 + m[0];
            out[c][1] = cx * y - sx * z1 + m[1];
            out[c][2] = sx * y + cx * z1 + m[2];
        }
    };
    return turned;
}

TurnedLikeness::TurnedLikeness(const TriangleSource& full, const double middle[3],
                               const std::vector<std::array<double, 2>>& turns,
                               double pixelsPerUnit)
    : middle_{middle[0], middle[1], middle[2]}, turns_(turns) {
    for (const std::array<double, 2>& t : turns_)
        references_.emplace_back(turnedAbout(full, middle, t[0], t[1]), pixelsPerUnit);
}

// references_[i] was built with turns_[i], so the candidate gets the same turn. Without turns the
// result has no views and a worst of 1.
Likeness TurnedLikeness::score(const TriangleSource& candidate) const {
    Likeness all;
    for (size_t i = 0; i < turns_.size(); i++) {
        const Likeness l = references_[i].score(
            turnedAbout(candidate, middle_.data(), turns_[i][0], turns_[i][1]));
        all = i == 0 ? l : together(all, l);
    }
    return all;
}

void Likeness::add(const char* view, double overlap) {
    // Tested before the push, so the first view sets worstView even at an overlap of 1. On a tie
    // the earlier view stays.
    if (views.empty() || overlap < worst) {
        worst = overlap;
        worstView = view;
    }
    views.push_back({view, overlap});
}

Likeness together(const Likeness& a, const Likeness& b) {
    Likeness both = a;
    for (const ViewLikeness& v : b.views) both.add(v.view, v.overlap);
    return both;
}

const char* LikenessReference::viewName(size_t view) {
    return Views[view].name;
}

Likeness LikenessReference::score(const TriangleSource& candidate) const {
    Likeness result;
    for (size_t v = 0; v < frames_.size(); v++) {
        const double overlap = overlapOf(full_[v], draw(candidate, v));
        result.add(Views[v].name, overlap);
    }
    return result;
}

} // namespace ostra
