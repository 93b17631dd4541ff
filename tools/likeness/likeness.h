// How much a simplified model looks like its full source mesh: the overlap (intersection over
// union) of their silhouettes from several views, each drawn by the reference rasteriser of
// raster.h. The import scores every candidate it makes against the full mesh, keeps the most
// alike, and prints the worst view's score.
//
// Both meshes are given in the same axes (x right, y up, z towards the viewer) and units. The
// views are fixed: front, back's mirror is the front, so front, side, top and four oblique
// ones from above the corners of the model's box. Each view frames the full mesh's own outline
// with a margin, so a candidate that grows past it is clipped but still loses overlap where it
// leaves the outline.
#ifndef OSTRA_TOOL_LIKENESS_H
#define OSTRA_TOOL_LIKENESS_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "likeness/raster.h"

namespace ostra {

// A mesh handed over triangle by triangle: corners(i, out) fills out with triangle i's three
// corners (x, y, z each), so that no copy of a large mesh is made.
struct TriangleSource {
    size_t count = 0;
    std::function<void(size_t, double[3][3])> corners;
};

// One view's score.
struct ViewLikeness {
    const char* view; // "front", "side", "top", "oblique 1" ...
    double overlap;   // 0..1
};

struct Likeness {
    std::vector<ViewLikeness> views;
    double worst = 1;        // the lowest overlap of any view
    const char* worstView = "";
};

// The views' names, in the order a Likeness lists them.
std::vector<std::string> likenessViews();

// The full mesh's silhouettes, drawn once at side x side pixels a view (side 16..1024; 128
// tells parts of a hundredth of the model's size apart).
class LikenessReference {
  public:
    explicit LikenessReference(const TriangleSource& full, int side = 128);
    // The candidate scored view by view against the full mesh.
    Likeness score(const TriangleSource& candidate) const;
    // The silhouette of a mesh in view v, framed as the full mesh's.
    Silhouette draw(const TriangleSource& mesh, size_t view) const;

  private:
    struct Frame {
        double axes[2][3]; // the picture's across and down directions in the mesh's axes
        double origin[2];  // what lands on pixel 0, 0
        double scale;      // pixels a unit
    };
    int side_;
    std::vector<Frame> frames_;
    std::vector<Silhouette> full_;
};

} // namespace ostra

#endif
