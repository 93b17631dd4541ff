// The demo's model preparation: loading with a fallback, fitting to the screen, the culling
// normals, the texture list and the font's cell size. Plain engine records, no devices.
#ifndef OSTRA_DEMO_SCENE_H
#define OSTRA_DEMO_SCENE_H

#include <cstddef>

#include "ostra3d.h"
#include "ostratxt.h"

constexpr int SceneCapacity = 256; // vertices and triangles, as the designer's model holds

struct Scene {
    Model3D model;
    PolyPoint3D points[SceneCapacity];
    DeltaList3D triangles[SceneCapacity];
    CullVector3D culling[SceneCapacity];
    PolyPoint3D centres[SceneCapacity];
};

// Loads the model file into scene; when it cannot be loaded (the reason goes to standard
// error), a flat-coloured cube stands in. Returns true for the file's own model.
bool LoadScene(const char* path, Scene& scene);
// The cube that stands in for a missing model: 12 triangles, corners at +-size.
void MakeCube(Scene& scene, int size);
// Scales the model's coordinates by a whole factor so that its largest coordinate comes as close
// to radius pixels as whole factors allow (a model that is already small enough keeps its size
// when it is within a factor of two). Any coordinates the file holds are taken, -2^31 too.
void FitScene(Scene& scene, int radius);
// Sets each triangle's culling normal from its corners (Normals_Compute in normals.h: the
// cross product (P2 - P1) x (P3 - P1), within +-32767; a corner outside the model gives a zero
// normal).
void SetCullNormals(Scene& scene);
// Loads the raw textures that the list names into slots 0, 1, ... as texlist.h reads and loads
// a list (the designer's format; a file that does not load leaves its slot black). Returns the
// number of slots the list names; problems go to standard error.
int LoadTextureList(const char* path);

// The cell size of a font picture holding TxtFontColumns x TxtFontRows cells (ostratxt.h), read
// from its BMP header; false when
// the file cannot be read or its size does not split into such cells. When unusable is given it
// receives the reason (bmpheader.h) that the file is no picture to load at all: missing, not a
// regular file, not a BMP, larger than 4096x4096; 0 when only the split into cells fails.
struct FontCells {
    int width, height;
};
bool ReadFontCells(const char* path, FontCells& cells, int* unusable = nullptr);
// Where the demo reads its file name (a name relative to a folder, such as "graphics/Font.bmp"):
// beside the program, in the folder of program (the demo's argv[0]), when the file is there;
// else name as it stands, in the working folder. The path is made in out (size bytes) when it
// is the program's folder; a program path without a folder, or a path that does not fit, gives
// name itself.
const char* FindDemoFile(const char* program, const char* name, char* out, size_t size);

#endif
