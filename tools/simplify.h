// Fewer triangles for a model that does not fit: the import's triangles reduced by the
// simplifier of the meshoptimizer library, which collapses edges where the shape changes least
// and keeps the silhouette, texture seams, material borders and open borders in place.
#ifndef OSTRA_TOOL_SIMPLIFY_H
#define OSTRA_TOOL_SIMPLIFY_H

#include <cstddef>
#include <vector>

namespace ostra {

// A triangle as the import reads it: three corners in the modeller's axes and units, each with
// its picture coordinate (0..1 across, v counted down from the top), and its material.
struct Corner {
    double position[3];
    double uv[2];
};

struct SourceTriangle {
    Corner corners[3];
    bool hasUv;
    unsigned material;
};

struct Simplification {
    size_t before = 0, after = 0; // triangles given and kept
    double error = 0;             // the simplifier's own measure of how far the surface moved, as a
                                  // fraction of the model's size (0.01 is 1 %)
    double size = 0;              // that size, in the triangles' units
    bool sloppy = false;          // the simplifier that keeps the surface whole stopped above the
                                  // target, and the one that may join separate parts went on
};

// Reduces triangles to at most target of them (target >= 1), keeping each kept corner's
// position, picture coordinate and material as they were. Corners are one vertex where all
// three agree exactly; where only the positions agree, the edge between them is a seam that the
// simplifier keeps. Triangles left with a repeated corner are dropped. The triangles keep
// their winding.
Simplification simplifyTriangles(std::vector<SourceTriangle>& triangles, size_t target);

} // namespace ostra

#endif
