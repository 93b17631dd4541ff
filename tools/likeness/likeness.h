// How much a simplified model looks like its full source mesh: the overlap (intersection over
// union) of their silhouettes from several views, each drawn by the reference rasteriser of
// raster.h. The import scores every candidate it makes against the full mesh, keeps the most
// alike, and prints the worst view's score.
//
// Both meshes are given in the same axes (x right, y up, z towards the viewer) and units. The
// views are fixed: front, side, top and four oblique ones from the upper corners of the model's
// box, one along each of its four diagonals. Each view frames the full mesh's own outline with a
// margin, so a candidate that grows past it is clipped but still loses overlap where it leaves
// the outline. (A silhouette seen from behind is the mirror of the one seen from the front, so
// the views need not look from both sides, and a view from a lower corner would repeat the
// upper corner opposite it.)
#ifndef OSTRA_TOOL_LIKENESS_H
#define OSTRA_TOOL_LIKENESS_H

#include <array>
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
    const char* view; // "front", "side", "top", "oblique-1" ...
    double overlap;   // 0..1
};

struct Likeness {
    std::vector<ViewLikeness> views;
    double worst = 1; // the lowest overlap of any view
    const char* worstView = "";
    // One more view's score, which is the worst when it is the first or lower than the worst.
    void add(const char* view, double overlap);
};

// Two scores of one mesh (in the fixed views and in turned ones, say) as one: every view of
// both, the worst of either.
Likeness together(const Likeness& a, const Likeness& b);

// The mesh turned about the point middle by yTurn radians about y and then by xTurn about x:
// for views of other directions than the fixed ones, each mesh compared turned alike.
TriangleSource turnedAbout(const TriangleSource& mesh, const double middle[3], double yTurn,
                           double xTurn);

// The views' names, in the order a Likeness lists them.
std::vector<std::string> likenessViews();

// The full mesh's silhouettes, drawn once. pixelsPerUnit is the scale of the pictures: at the
// model's own scale (its units per unit of the source) they show what the engine draws, one
// pixel a unit; the side of the square pictures is held to MinSide..MaxSide.
class LikenessReference {
  public:
    static constexpr int MinSide = 32, MaxSide = 256;
    LikenessReference(const TriangleSource& full, double pixelsPerUnit);
    // The candidate scored view by view against the full mesh.
    Likeness score(const TriangleSource& candidate) const;
    // The silhouette of a mesh in view v, framed as the full mesh's.
    Silhouette draw(const TriangleSource& mesh, size_t view) const;
    // The full mesh's own silhouette in view v, and the pictures' side.
    const Silhouette& full(size_t view) const { return full_[view]; }
    int side() const { return side_; }
    // The number of views, view v's name ("front", ...), and where a triangle's corners (in
    // the meshes' axes) land in view v's picture, in pixels, x across and y down, as draw
    // places them.
    size_t views() const { return frames_.size(); }
    static const char* viewName(size_t view);
    void project(size_t view, const double corners[3][3], double screen[3][2]) const;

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

// The same views of both meshes turned about the point middle to other directions, as one
// score of all their views (likenessViews() for each turn, in the order of the turns): a judge
// of results that were refined by the fixed views, which such a refinement cannot fit. Each
// turn is by its [0] radians about y and then its [1] about x, as turnedAbout turns.
class TurnedLikeness {
  public:
    TurnedLikeness(const TriangleSource& full, const double middle[3],
                   const std::vector<std::array<double, 2>>& turns, double pixelsPerUnit);
    Likeness score(const TriangleSource& candidate) const;

  private:
    std::array<double, 3> middle_;
    std::vector<std::array<double, 2>> turns_;
    std::vector<LikenessReference> references_;
};

} // namespace ostra

#endif
