// A source mesh taken apart for simplifying: corners welded where their positions agree, the
// triangles that repeat another (the same three corners in either winding) set aside, and the
// rest split into parts, each a connected piece of one material.
//
// A part is what the simplifier may not join to another: the wheel of an engine, a leg, the
// glass of a window. Sharing the budget part by part, by what each shows, keeps every part that
// can show at the model's size and drops those that cannot.
#ifndef OSTRA_TOOL_SHAPE_PARTS_H
#define OSTRA_TOOL_SHAPE_PARTS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "simplify.h" // SourceTriangle

namespace ostra {

// The distinct triangles of a mesh over welded corner positions.
struct WeldedMesh {
    std::vector<std::array<double, 3>> positions; // each distinct corner position once
    std::vector<std::array<unsigned, 3>> corners; // each kept triangle's positions
    std::vector<size_t> source;                   // each kept triangle's source triangle
    size_t repeated = 0; // triangles dropped for repeating a kept one, or for a repeated corner
};

// Welds the triangles' corners by position (exactly equal doubles) and keeps the first of
// every set of triangles over the same three positions, whatever their winding or attributes:
// sorting, so n log n however often one triangle repeats.
WeldedMesh weldTriangles(const std::vector<SourceTriangle>& triangles);

struct Part {
    std::vector<size_t> triangles; // indices into WeldedMesh::corners
    unsigned material = 0;
    double area = 0;     // its surface, in the source's units squared
    double lo[3], hi[3]; // its bounds
    double size() const; // the length of its bounds' diagonal
};

// The welded triangles split into connected pieces (sharing a corner position joins two
// triangles) of one material each, largest surface first.
std::vector<Part> splitParts(const std::vector<SourceTriangle>& triangles,
                             const WeldedMesh& welded);

} // namespace ostra

#endif
