// The triangles of a modeller's file as the import reads them, and what simplifying them did.
// The simplifying itself lives in shape/: the parts of a mesh (parts.h), the ways of reducing
// it (strategies.h) and the choice among them by likeness (fit.h).
#ifndef OSTRA_TOOL_SIMPLIFY_H
#define OSTRA_TOOL_SIMPLIFY_H

#include <cstddef>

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
    const char* strategy = "";    // the way of reducing that was kept (shape/strategies.h)
    bool onGrid = false;          // on the full mesh rounded to the model's units first
    int moved = 0;                // vertex moves of a unit that brought it closer
};

} // namespace ostra

#endif
