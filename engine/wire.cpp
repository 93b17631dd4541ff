// Points and wire frames: cheap previews of a model already turned by Z3D_TransformModel.
// They read only TX, TY, the corner indices and Color; they neither transform nor cull nor
// honour the render bounds. Clipping is the 2D layer's: off-screen pixels are dropped there.
#include "internal.h"
#include "primitives.h"

namespace {

// The one difference between the builds besides the target: the desktop draws its edges with
// the clipped line, the handheld with its polygon line.
void drawEdge(OSTRA_TARGET int x1, int y1, int x2, int y2, unsigned short colour) {
#if OSTRA_DESKTOP
    Video_DrawLine(target, x1, y1, x2, y2, colour);
#else
    Video_DrawPolyLine(x1, y1, x2, y2, colour);
#endif
}

} // namespace

void Z3D_DotPoly(OSTRA_TARGET Model3D& model, PolyPoint3D* vertices, DeltaList3D* triangles) {
    for (int i = 0; i < model.PolyCount; i++) {
        const DeltaList3D& tri = triangles[i];
        if (!cornersInModel(model, tri)) continue;
        const int corners[3] = {tri.P1, tri.P2, tri.P3};
        for (int k : corners)
            Video_DrawTexel(OSTRA_TARGET_ARG screenAt(vertices[k].TX, model.CenterX),
                            screenAt(vertices[k].TY, model.CenterY), tri.Color);
    }
}

void Z3D_LinePoly(OSTRA_TARGET Model3D& model, PolyPoint3D* vertices, DeltaList3D* triangles) {
    for (int i = 0; i < model.PolyCount; i++) {
        const DeltaList3D& tri = triangles[i];
        if (!cornersInModel(model, tri)) continue;
        const PolyPoint3D& a = vertices[tri.P1];
        const PolyPoint3D& b = vertices[tri.P2];
        const PolyPoint3D& c = vertices[tri.P3];
        const int ax = screenAt(a.TX, model.CenterX), ay = screenAt(a.TY, model.CenterY);
        const int bx = screenAt(b.TX, model.CenterX), by = screenAt(b.TY, model.CenterY);
        const int cx = screenAt(c.TX, model.CenterX), cy = screenAt(c.TY, model.CenterY);
        drawEdge(OSTRA_TARGET_ARG ax, ay, bx, by, tri.Color);
        drawEdge(OSTRA_TARGET_ARG bx, by, cx, cy, tri.Color);
        drawEdge(OSTRA_TARGET_ARG cx, cy, ax, ay, tri.Color);
    }
}
