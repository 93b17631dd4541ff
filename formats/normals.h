// Normals - the culling normals of a model, which the model file does not hold.
//
// Used by the handheld demo and the ostra tool (render, import --normals). Plain C++, no SDL.
//
// The engine's culling (Z3D_Culling) draws a triangle when its turned normal points away from
// the viewer (turned depth 0 or more). Triangles run clockwise on the screen (rows growing
// downward) seen from their front, as the designer's sample model, the demo's cube and the
// tool's imports do; the cross product (P2 - P1) x (P3 - P1) of the stored coordinates then
// points into the model, away from a viewer who sees the front, which is what culling keeps.
#ifndef OSTRA_NORMALS_H
#define OSTRA_NORMALS_H

#include "ostra3d.h"

// The largest normal component: the engine turns normals like coordinates, within +-32767.
constexpr int Normals_Limit = 32767;

// Sets culling[i] for triangles[0 .. triangleCount-1]: the cross product above, exact when
// every component lies within +-32767, otherwise each component divided (towards zero) by the
// smallest whole number that brings them all within it. Visible is set to 1. A triangle with a
// corner outside 0 .. pointCount-1 gets the normal (0, 0, 0); the engine draws no such triangle.
void Normals_Compute(const PolyPoint3D* points, int pointCount, const DeltaList3D* triangles,
                     int triangleCount, CullVector3D* culling);

#endif
