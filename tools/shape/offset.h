// Where a model that must be simplified sits on its grid before rounding: the full mesh moved
// by a fraction of a unit on each axis. Rounding each corner to the nearest unit keeps a thin
// part that lies across a unit and flattens one that lies between two: a panel a unit thick,
// or a row of small balls, draws whole at one fraction and as a line at another.
#ifndef OSTRA_TOOL_SHAPE_OFFSET_H
#define OSTRA_TOOL_SHAPE_OFFSET_H

#include <functional>
#include <vector>

#include "likeness/likeness.h"
#include "simplify.h"

namespace ostra {

// The full mesh as the import places it in a box, before rounding: each corner at
// (p - lo) x scale + shift on each axis, in units of the model.
struct GridPlacement {
    double lo[3] = {0, 0, 0};
    double scale = 1;
    // Each axis's shift lies in low..high (high not included), so that the rounded model keeps
    // to its box: from -1/2 to 1/2 + the box's side - the placed extent.
    double low[3] = {-0.5, -0.5, -0.5};
    double high[3] = {0.5, 0.5, 0.5};
};

// The shift, each axis one of -3/8 .. 3/8 units in eighths within low..high, whose score is
// the most alike (fit.h's moreAlike): tried axis by axis from 0, twice over; 0 on every axis
// when no shift scores better.
using ShiftScore = std::function<Likeness(const double shift[3])>;
void bestShift(const ShiftScore& score, const double low[3], const double high[3], double shift[3]);

// The full mesh rounded with the shift, drawn back in the source's units, as the reference
// scores it.
Likeness roundedLikeness(const std::vector<SourceTriangle>& full, const GridPlacement& place,
                         const double shift[3], const LikenessReference& reference);

// The shift under which the full mesh rounded (unsimplified) is most alike to itself.
void chooseShift(const std::vector<SourceTriangle>& full, const GridPlacement& place,
                 const LikenessReference& reference, double shift[3]);

} // namespace ostra

#endif
