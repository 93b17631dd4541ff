// The standard benchmark scenes ("*.scene", plain text) turned into engine models, and the
// small-triangle scene made in code. A scene owns its arrays; the engine only borrows them.
#ifndef OSTRA_BENCH_SCENE_H
#define OSTRA_BENCH_SCENE_H

#include <cstdint>
#include <string>
#include <vector>

#include "ostra3d.h"

struct Scene {
    std::string name;
    int spin = 0;   // degrees about Y per frame
    int frames = 1; // frames in one full run of the scene
    Model3D model{};
    std::vector<PolyPoint3D> vertices;
    std::vector<DeltaList3D> triangles;
    std::vector<CullVector3D> culling;
    std::vector<PolyPoint3D> centres;
    std::vector<uint16_t> texture; // 32 x 32 texels, or empty
};

// Reads a scene file; on any fault returns false and says why in error. The texture goes to
// slot textureSlot of the engine's store when the scene is put to use (useScene).
bool loadScene(const std::string& path, Scene& scene, std::string& error);

// n flat triangles of about 10 pixels each, spread over the screen by a fixed seed.
Scene smallTriangles(int n);

// The same scene with every triangle filled from the texture (or flat when textured is false).
void setFill(Scene& scene, bool textured, int textureSlot);

// Copies the scene's texture into the store slot its triangles name, builds the centre buffer.
void useScene(Scene& scene);

// Turns the scene to frame f (about Y by f * spin degrees) without drawing.
void poseScene(Scene& scene, int frame);

#endif
