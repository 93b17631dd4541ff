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

// The moves tried for each point: a unit along one axis (Axes), or also a unit along two or
// three axes at once (Neighbours, the 26 points around it), which reaches a corner that a move
// along one axis alone would first have to pass through a worse place to reach.
enum class RefineMoves { Axes, Neighbours };

// Moves points to a neighbouring place on the grid, in turn, while the likeness (the worst
// view plus the mean of the views) rises, for at most passes sweeps over the points. A point
// stays within lo..hi on each axis and never lands on another point. toSource gives a point's
// place in the full mesh's units, as the reference reads it. Returns the number of moves made.
int refineOnGrid(GridModel& model, const int32_t lo[3], const int32_t hi[3],
                 const std::function<void(const int32_t[3], double[3])>& toSource,
                 const LikenessReference& reference, int passes,
                 RefineMoves kinds = RefineMoves::Axes);

} // namespace ostra

#endif
