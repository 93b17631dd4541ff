// Culling, depth order and the model draw loop. There is no depth buffer: with DepthSort the
// triangles are painted from the farthest centre to the nearest, so the nearest ends on top.
#include "internal.h"
#include "primitives.h"
#include "swap.h"

#include <algorithm>

namespace {

constexpr int SortCapacity = 256; // entries of vbuffer

// The middle of the bounding interval of three values, rounded down.
int32_t middleOf(int32_t a, int32_t b, int32_t c) {
    const int64_t lo = std::min({a, b, c}), hi = std::max({a, b, c});
    return static_cast<int32_t>(lo + (hi - lo) / 2);
}

// Turns (x, y, z) in place about one axis, both new values from the pair as it stood.
void turnNormal(int axis, int angle, int32_t& x, int32_t& y, int32_t& z) {
    const int32_t c = Cs[angle], s = Sn[angle];
    int32_t& first = axis == 0 ? y : x; // X turns (y, z), Y turns (x, z), Z turns (x, y)
    int32_t& second = axis == 2 ? y : z;
    const int32_t p = first, q = second;
    first = to32(fixMul(p, c) - fixMul(q, s));
    second = to32(fixMul(q, c) + fixMul(p, s));
}

} // namespace

void Z3D_SetupCBuffer(Model3D& model, PolyPoint3D* vertices, DeltaList3D* triangles,
                      PolyPoint3D* centres) {
    for (int i = 0; i < model.PolyCount; i++) {
        const DeltaList3D& t = triangles[i];
        // A triangle whose corners name no vertex is never drawn; its entry is left as it was.
        if (!cornersInModel(model, t)) continue;
        const PolyPoint3D& a = vertices[t.P1];
        const PolyPoint3D& b = vertices[t.P2];
        const PolyPoint3D& c = vertices[t.P3];
        centres[i].X = middleOf(a.X, b.X, c.X);
        centres[i].Y = middleOf(a.Y, b.Y, c.Y);
        centres[i].Z = middleOf(a.Z, b.Z, c.Z);
    }
}

int Z3D_Culling(Model3D& model, CullVector3D& record) {
    const int32_t stages[3] = {model.RotXStage, model.RotYStage, model.RotZStage};
    const int angles[3] = {wrapAngle(model.AngleX), wrapAngle(model.AngleY),
                           wrapAngle(model.AngleZ)};
    int32_t x = record.NX, y = record.NY, z = record.NZ;
    for (int stage = 1; stage <= 3; stage++)
        for (int axis = 0; axis < 3; axis++) {
            // Turns by 0 are skipped, so a stage-1 axis at angle 0 does not undo an earlier
            // stage-1 turn, unlike in the transformation.
            if (stages[axis] != stage || angles[axis] == 0) continue;
            if (stage == 1) x = record.NX, y = record.NY, z = record.NZ;
            turnNormal(axis, angles[axis], x, y, z);
        }
    return z >= 0 ? 1 : 0;
}

void Z3D_DrawModel(OSTRA_TARGET Model3D& model, PolyPoint3D* vertices, DeltaList3D* triangles,
                   CullVector3D* culling, PolyPoint3D* centres) {
    Z3D_TransformModel(model, vertices);
    const int count = model.PolyCount;
    const bool cull = model.BackCull != 0;
    if (cull)
        for (int i = 0; i < count; i++) culling[i].Visible = Z3D_Culling(model, culling[i]);

    auto draw = [&](int t) {
        if (cull && culling[t].Visible == 0) return;
#if OSTRA_DESKTOP
        Z3D_TextureDelta(target, model, vertices, triangles[t]);
#else
        Z3D_TexturePoly(model, vertices, triangles[t]);
#endif
    };

    if (model.DepthSort == 0) {
        for (int i = 0; i < count; i++) draw(i);
        return;
    }

    // The centres turn exactly like vertices, lens included: a copy of the header that counts
    // PolyCount points.
    Model3D centreModel = model;
    centreModel.PointCount = count;
    Z3D_TransformModel(centreModel, centres);

    // vbuffer holds 256 entries: the first 256 triangles are sorted, any beyond them are drawn
    // afterwards in list order.
    const int sorted = std::min(count, SortCapacity);
    VBuffer3D* const order = vbuffer;
    for (int i = 0; i < sorted; i++) order[i] = {centres[i].TZ, i};
    // Bubble passes from the end; the strict comparison keeps equal depths in list order. A
    // pass that exchanges nothing leaves every later pass nothing to do, so the sort ends there.
    bool exchanged = true;
    for (int j = 1; j < sorted && exchanged; j++) {
        exchanged = false;
        for (int k = sorted - 1; k >= j; k--)
            if (order[k].Depth > order[k - 1].Depth) {
                swap(&order[k].Depth, &order[k - 1].Depth);
                swap(&order[k].Index, &order[k - 1].Index);
                exchanged = true;
            }
    }
    for (int i = 0; i < sorted; i++) draw(order[i].Index);
    for (int i = sorted; i < count; i++) draw(i);
}
