// The last step of simplifying: a simplified model's vertices, already on whole units, moved
// one unit at a time where that brings its silhouettes closer to the full mesh's. Rounding
// each corner on its own to the nearest unit is not what draws best once most of the corners
// are gone; a leg's edge one unit further out may be.
#ifndef OSTRA_TOOL_SHAPE_REFINE_H
#define OSTRA_TOOL_SHAPE_REFINE_H

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "likeness/likeness.h"

namespace ostra {

// A model on whole units: its points and its triangles' corners as point numbers.
struct GridModel {
    std::vector<std::array<int32_t, 3>> points;
    std::vector<std::array<int32_t, 3>> triangles;
};

// Moves points by one unit along an axis, in turn, while the likeness (the worst view, then
// the mean of the views) rises, for at most passes sweeps over the points. A point stays
// within lo..hi on each axis and never lands on another point. toSource gives a point's place
// in the full mesh's units, as the reference reads it. Returns the number of moves made.
int refineOnGrid(GridModel& model, const int32_t lo[3], const int32_t hi[3],
                 const std::function<void(const int32_t[3], double[3])>& toSource,
                 const LikenessReference& reference, int passes);

} // namespace ostra

#endif
