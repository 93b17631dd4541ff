// The simplification an import keeps: every strategy of strategies.h tried, each with the
// most triangles whose result still fits once the import has rounded and merged it, and the
// one most alike to the full mesh kept.
#ifndef OSTRA_TOOL_SHAPE_FIT_H
#define OSTRA_TOOL_SHAPE_FIT_H

#include <functional>
#include <memory>
#include <vector>

#include "likeness/likeness.h"
#include "shape/strategies.h"

namespace ostra {

// What the import makes of a set of triangles: rounded to the model's units and merged.
struct Rounded {
    int status = 0;       // not 0: the import stops with this status (its message printed)
    bool fits = false;    // within the model's triangle and vertex limits
    size_t triangles = 0; // after merging
    size_t vertices = 0;
    TriangleSource shape; // the merged triangles, in the source's axes and units
};
using Rounding = std::function<Rounded(const std::vector<SourceTriangle>&)>;

// Where the import rounds: corners land on origin + n x unit on each axis.
struct Grid {
    double origin[3] = {0, 0, 0};
    double unit = 1;
};

// One strategy's outcome.
struct Attempt {
    Strategy strategy;
    bool onGrid = false; // tried on the full mesh rounded to the grid first
    bool fits = false;
    size_t triangles = 0; // after rounding and merging
    Likeness likeness;
};

// The strategy kept among some of the attempts.
struct Kept {
    bool found = false;
    std::vector<SourceTriangle> triangles; // its result, before rounding
    Attempt attempt;
};

struct FitChoice {
    int status = 0;                // not 0: a rounding stopped the import
    Kept kept;                     // of the strategies of Strategies
    Kept alternative;              // of the kept strategy's alternative, on both meshes
    std::vector<Attempt> attempts; // every strategy's, in the order tried
};

// Whether a is more alike to the full mesh than b: its worst view higher, or as high and its
// views' mean higher, by more than 0.002 (closer is a tie).
bool moreAlike(const Likeness& a, const Likeness& b);

// Tries each strategy for at most maxTriangles after rounding, on the full mesh and on the
// full mesh rounded to the grid: the simplifiers keep some of a mesh's own corners, so on the
// grid what they keep is what the model shows, and rounding takes nothing more. smallest is
// the size under which a part cannot show (source units). Then the kept strategy's
// alternative (strategies.h's alternativeTo), if it has one, on the same meshes, given apart
// for the import to judge by other views too.
FitChoice chooseSimplification(const std::vector<SourceTriangle>& full, size_t maxTriangles,
                               double smallest, const Grid& grid, const Rounding& round,
                               const LikenessReference& reference);

} // namespace ostra

#endif
