/*
 * Rounds a mesh at a given shift, scores how it then looks, and searches axis by axis for the
 * shift that scores best. chooseShift joins the two halves by handing bestShift a scorer built on
 * roundedLikeness, so each trial rounds and scores the whole mesh. The caller's shift array is
 * both the working state and the result.
 */
#include "shape/offset.h"

#include <cmath>

#include "shape/fit.h"

namespace ostra {

Likeness roundedLikeness(const std::vector<SourceTriangle>& full, const GridPlacement& place,
                         const double shift[3], const LikenessReference& reference) {
    TriangleSource rounded;
    rounded.count = full.size();
    rounded.corners = [&](size_t i, double out[3][3]) {
        for (int c = 0; c < 3; c++)
            for (int k = 0; k < 3; k++) {
                const double q =
                    (full[i].corners[c].position[k] - place.lo[k]) * place.scale + shift[k];
                // Taking the shift off again leaves only the rounding error: with lo 0 and scale
                // 1, 0.4 returns as 0 under shift 0, but under 0.25 it becomes 0.65, rounds to 1
                // and returns as 0.75.
                out[c][k] = (std::round(q) - shift[k]) / place.scale + place.lo[k];
            }
    };
    return reference.score(rounded);
}

void bestShift(const ShiftScore& score, const double low[3], const double high[3],
               double shift[3]) {
    for (int k = 0; k < 3; k++) shift[k] = 0;
    Likeness best = score(shift);
    for (int sweep = 0; sweep < 2; sweep++) {
        bool moved = false;
        for (int k = 0; k < 3; k++) {
            const double kept = shift[k];
            double chosen = kept;
            for (int eighths = -3; eighths <= 3; eighths++) {
                const double s = eighths / 8.0;
                if (s == kept || s < low[k] || s >= high[k]) continue;
                shift[k] = s;
                const Likeness l = score(shift);
                if (moreAlike(l, best)) {
                    best = l;
                    chosen = s;
                }
            }
            // The loop leaves its last trial in shift[k], so the winner must go back before the
            // next axis is scored.
            shift[k] = chosen;
            moved = moved || chosen != kept;
        }
        if (!moved) break;
    }
}

void chooseShift(const std::vector<SourceTriangle>& full, const GridPlacement& place,
                 const LikenessReference& reference, double shift[3]) {
    bestShift([&](const double s[3]) { return roundedLikeness(full, place, s, reference); },
              place.low, place.high, shift);
}

} // namespace ostra
