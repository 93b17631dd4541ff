// The likeness measure's reference rasteriser: filled triangles drawn as a silhouette, one bit
// of coverage a pixel, in double precision, for any number of triangles. It is written apart
// from the engine's rasteriser on purpose: the import judges the engine's model against the
// full source mesh, and the two must not share a fault.
#ifndef OSTRA_TOOL_LIKENESS_RASTER_H
#define OSTRA_TOOL_LIKENESS_RASTER_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ostra {

// A square picture of side pixels, row by row, 1 where something covers the pixel.
struct Silhouette {
    int side = 0;
    std::vector<uint8_t> covered;
    explicit Silhouette(int s = 0) : side(s), covered(size_t(s) * size_t(s), 0) {}
};

// The pixels x = from .. to (both included) of row y.
struct Span {
    int y, from, to;
};

// Appends to out the spans of every pixel of a picture of side pixels whose centre
// (x + 0.5, y + 0.5) lies inside the triangle a, b, c or on its edges, in either winding, row by
// row from the top; corners are in pixels, x across and y down. A triangle of no area has no
// spans; parts outside the picture are clipped.
void spansOf(int side, const double a[2], const double b[2], const double c[2],
             std::vector<Span>& out);

// Marks the pixels of spansOf's triangle a, b, c.
void fillSilhouette(Silhouette& picture, const double a[2], const double b[2], const double c[2]);

// Pixels covered in both over pixels covered in either: 1 for equal silhouettes, 0 for
// disjoint ones; two empty silhouettes are alike (1). The sides must agree.
double overlapOf(const Silhouette& a, const Silhouette& b);

} // namespace ostra

#endif
