#include "likeness/raster.h"

#include <algorithm>
#include <cmath>

namespace ostra {

void spansOf(int side, const double a[2], const double b[2], const double c[2],
             std::vector<Span>& out) {
    const double area = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    if (!(std::fabs(area) > 0)) return;
    // With the corners turned to one winding, a centre is inside when no edge has it on its
    // outer side.
    const double* p[3] = {a, area > 0 ? b : c, area > 0 ? c : b};
    const double lo[2] = {std::min({a[0], b[0], c[0]}), std::min({a[1], b[1], c[1]})};
    const double hi[2] = {std::max({a[0], b[0], c[0]}), std::max({a[1], b[1], c[1]})};
    // Pixel x has its centre at x + 0.5, so the columns whose centres lie in lo..hi.
    const int x0 = std::max(0, int(std::ceil(lo[0] - 0.5)));
    const int x1 = std::min(side - 1, int(std::floor(hi[0] - 0.5)));
    const int y0 = std::max(0, int(std::ceil(lo[1] - 0.5)));
    const int y1 = std::min(side - 1, int(std::floor(hi[1] - 0.5)));
    for (int y = y0; y <= y1; y++) {
        const double cy = y + 0.5;
        // The row's span between the edges, from each edge's crossing of the row.
        double left = lo[0], right = hi[0];
        for (int e = 0; e < 3; e++) {
            const double* s = p[e];
            const double* t = p[(e + 1) % 3];
            // Inside lies where (t - s) x (q - s) >= 0: dx (cy - sy) - dy (qx - sx) >= 0.
            const double dx = t[0] - s[0], dy = t[1] - s[1];
            const double k = dx * (cy - s[1]);
            if (dy == 0) {
                if (k < 0) left = right + 1; // the row lies outside this edge
                continue;
            }
            const double cross = s[0] + k / dy; // where the edge meets the row
            if (dy > 0)
                right = std::min(right, cross);
            else
                left = std::max(left, cross);
        }
        const int from = std::max(x0, int(std::ceil(left - 0.5)));
        const int to = std::min(x1, int(std::floor(right - 0.5)));
        if (from <= to) out.push_back({y, from, to});
    }
}

void fillSilhouette(Silhouette& picture, const double a[2], const double b[2], const double c[2]) {
    thread_local std::vector<Span> spans;
    spans.clear();
    spansOf(picture.side, a, b, c, spans);
    for (const Span& s : spans)
        std::fill_n(&picture.covered[size_t(s.y) * size_t(picture.side) + size_t(s.from)],
                    s.to - s.from + 1, uint8_t(1));
}

double overlapOf(const Silhouette& a, const Silhouette& b) {
    size_t both = 0, either = 0;
    for (size_t i = 0; i < a.covered.size() && i < b.covered.size(); i++) {
        both += a.covered[i] & b.covered[i];
        either += a.covered[i] | b.covered[i];
    }
    return either == 0 ? 1.0 : double(both) / double(either);
}

} // namespace ostra
