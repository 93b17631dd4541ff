// The pointer forms of the handheld engine's reference calls (ostra3d.h), with C linkage: each
// hands its records on to the reference form. A null pointer is the caller's fault, as a null
// reference would be.
#include "ostra3d.h"

extern "C" {

// The star picks the overload: *point is a PolyPoint3D and binds to the reference form, while
// passing point itself would call this function again without end. The same holds for every call
// below. Only one function of a name may have C linkage, so the reference forms must keep C++
// linkage.
void Z3D_SetVertex(int x, int y, int z, PolyPoint3D* point) {
    Z3D_SetVertex(x, y, z, *point);
}
void Z3D_SetDeltaList(int p1, int p2, int p3, DeltaList3D* tri) {
    Z3D_SetDeltaList(p1, p2, p3, *tri);
}
void Z3D_SetDeltaUV(int u1, int v1, int u2, int v2, int u3, int v3, DeltaList3D* tri) {
    Z3D_SetDeltaUV(u1, v1, u2, v2, u3, v3, *tri);
}
void Z3D_SetUseTexture(int use, DeltaList3D* tri) {
    Z3D_SetUseTexture(use, *tri);
}
void Z3D_SetTexture(int slot, DeltaList3D* tri) {
    Z3D_SetTexture(slot, *tri);
}
void Z3D_SetColor(uint16_t colour, DeltaList3D* tri) {
    Z3D_SetColor(colour, *tri);
}
// Only the model is a single record here; points goes on as the pointer it is, since both forms
// take it that way.
void Z3D_TransformModel(Model3D* model, PolyPoint3D* points) {
    Z3D_TransformModel(*model, points);
}
void Z3D_SetupCBuffer(Model3D* model, PolyPoint3D* vertices, DeltaList3D* triangles,
                      PolyPoint3D* centres) {
    Z3D_SetupCBuffer(*model, vertices, triangles, centres);
}
// Both arguments are single records, so both are dereferenced, and the engine's int comes back
// unchanged.
int Z3D_Culling(Model3D* model, CullVector3D* record) {
    return Z3D_Culling(*model, *record);
}
void Z3D_DrawModel(Model3D* model, PolyPoint3D* vertices, DeltaList3D* triangles,
                   CullVector3D* culling, PolyPoint3D* centres) {
    Z3D_DrawModel(*model, vertices, triangles, culling, centres);
}
// Takes one triangle, which is dereferenced, unlike Z3D_DotPoly and Z3D_LinePoly below, which pass
// their triangles pointer on. Dropping the star on model or triangle would no longer match the
// reference form.
int Z3D_TexturePoly(Model3D* model, PolyPoint3D* vertices, DeltaList3D* triangle) {
    return Z3D_TexturePoly(*model, vertices, *triangle);
}
void Z3D_DotPoly(Model3D* model, PolyPoint3D* vertices, DeltaList3D* triangles) {
    Z3D_DotPoly(*model, vertices, triangles);
}
void Z3D_LinePoly(Model3D* model, PolyPoint3D* vertices, DeltaList3D* triangles) {
    Z3D_LinePoly(*model, vertices, triangles);
}
// The capacity and the result pass through untouched; nothing is checked at this level.
Z3D_FileResult Z3D_LoadModelChecked(const char* path, Model3D* model, PolyPoint3D* points,
                                    DeltaList3D* tris, int capacity) {
    return Z3D_LoadModelChecked(path, *model, points, tris, capacity);
}
Z3D_FileResult Z3D_SaveModelChecked(const char* path, Model3D* model, PolyPoint3D* points,
                                    DeltaList3D* tris) {
    return Z3D_SaveModelChecked(path, *model, points, tris);
}
void Z3D_LoadModel(const char* path, Model3D* model, PolyPoint3D* points, DeltaList3D* tris) {
    Z3D_LoadModel(path, *model, points, tris);
}
void Z3D_SaveModel(const char* path, Model3D* model, PolyPoint3D* points, DeltaList3D* tris) {
    Z3D_SaveModel(path, *model, points, tris);
}
}
