// The ways the import reduces a mesh that does not fit, each tried and scored by its likeness
// to the full mesh (likeness/likeness.h):
//   - Topology: meshoptimizer's simplifier over the whole mesh, keeping texture seams and
//     material borders, which may stop above the target;
//   - Surface: the same over positions alone, which may move a seam or a material border;
//   - Sloppy: meshoptimizer's simplifier that may join separate parts;
//   - Parts: the budget shared among the parts (shape/parts.h) by their surface, parts too
//     small to show dropped, each part simplified on its own, and a part that its share cannot
//     draw well (a leg, a handle) drawn as the box around it, so that it stays a thin solid;
//   - Clustering: corners welded on a grid as coarse as the target needs;
//   - PartsHeld: as Parts, but each box or prism held within its part's bounds on the
//     model's axes, so that a ball or a diagonal rod drawn as a box is no wider seen along an
//     axis than the part itself. Not among Strategies: it is Parts' alternative, tried where
//     Parts is kept and kept only where views that nothing is chosen by agree.
// Every result holds only distinct triangles and at most the target of them, except
// Topology's, which may stop above it.
#ifndef OSTRA_TOOL_SHAPE_STRATEGIES_H
#define OSTRA_TOOL_SHAPE_STRATEGIES_H

#include <vector>

#include "likeness/likeness.h"
#include "shape/parts.h"
#include "simplify.h"

namespace ostra {

enum class Strategy { Topology, Surface, Sloppy, Parts, Clustering, PartsHeld };
// The strategies tried first, in this order.
constexpr Strategy Strategies[] = {Strategy::Topology, Strategy::Surface, Strategy::Sloppy,
                                   Strategy::Parts, Strategy::Clustering};

// The triangles' positions as the likeness measure reads them; triangles must outlive it.
TriangleSource shapeOfTriangles(const std::vector<SourceTriangle>& triangles);

// The strategy tried in place of a kept one, as a variant of it, where there is one.
bool alternativeTo(Strategy kept, Strategy& alternative);

// Its name for messages: "keeping topology", "by surface", ...
const char* strategyName(Strategy strategy);

// The forms a part may take: its simplified surfaces, or the box or prism around it as it is
// (Any) or held within the part's bounds on the model's axes (Held).
enum class PartForms { Any, Held };

// What a part shows at the shares it was tried at: levels[i] triangles, drawn as forms[i],
// show shown[i] (its surface times the mean overlap of its silhouettes), rising with the
// level.
struct PartCurve {
    size_t part = 0; // in ShapeSource::parts
    std::vector<size_t> levels;
    std::vector<double> shown;
    std::vector<std::vector<SourceTriangle>> forms; // what it is drawn as at each level
};

// The mesh as every strategy reads it: welded once and split once, its parts measured once.
struct ShapeSource {
    // Parts beyond the largest MaxParts by surface are dropped: a budget of 256 triangles
    // cannot give them a solid each.
    static constexpr size_t MaxParts = 128;
    const std::vector<SourceTriangle>* triangles = nullptr; // the full mesh
    WeldedMesh welded;
    std::vector<Part> parts;
    double smallest = 0; // parts whose bounds' diagonal is under this cannot show (source units)
    // The visible parts' curves for each PartForms (its number), measured once for both.
    mutable bool measured = false;
    mutable std::vector<PartCurve> curves[2];
    const std::vector<PartCurve>& measureParts(PartForms forms) const;
};

ShapeSource prepareShape(const std::vector<SourceTriangle>& triangles, double smallest);

// About target triangles, each part reduced to its share by its count of triangles (at least
// 4), keeping topology where it can: a smaller mesh of the same parts for the strategies to
// work on.
std::vector<SourceTriangle> thinOut(const ShapeSource& source, size_t target);

// At most target triangles (target >= 1) by one strategy, each kept corner with its position,
// picture coordinate and material as the source had them.
std::vector<SourceTriangle> reduceShape(const ShapeSource& source, Strategy strategy,
                                        size_t target);

} // namespace ostra

#endif
