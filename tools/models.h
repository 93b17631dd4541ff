// Model files as the ostra tool loads and checks them, and their culling normals.
#ifndef OSTRA_TOOL_MODELS_H
#define OSTRA_TOOL_MODELS_H

#include <string>
#include <vector>

#include "ostra3d.h"

namespace ostra {

// Models

// The designer's arrays and the depth sort hold 256 vertices and 256 triangles.
constexpr int ModelCapacity = 256;
// Coordinates must stay within +-32767 and so must every vertex's distance from the origin,
// so that no turned coordinate overflows the engine's 16.16 products.
constexpr int CoordinateLimit = 32767;

struct ModelData {
    Model3D header{};
    std::vector<PolyPoint3D> points;
    std::vector<DeltaList3D> triangles;
};

// Loads through the engine's checked load, capacity 256. Returns StatusOK, StatusUnreadable
// (cannot open, short, long, negative counts) or StatusDoesNotFit (counts above 256), with the
// reason in error.
int loadModel(const std::string& path, ModelData& model, std::string& error);

// One thing a loaded model breaks among what the engine and the designer rely on. Structural
// problems (a corner that names no vertex) make the model meaningless; the others make
// drawing it unsafe.
struct Problem {
    bool structural;
    std::string text;
};
std::vector<Problem> checkModel(const ModelData& model);

// The culling normals of Normals_Compute (normals.h): (P2 - P1) x (P3 - P1), within +-32767.
std::vector<CullVector3D> cullingNormals(const ModelData& model);

} // namespace ostra

#endif
