// Turning a model's vertices by its staged rotations, the depth lens, and integer scaling.
#include "internal.h"

#include <cstdlib>

namespace {

enum Axis { AxisX, AxisY, AxisZ };

// Stage 1 starts again from the model-space coordinates and writes all three turned ones.
void turnFromModel(Axis axis, int angle, PolyPoint3D* points, int n) {
    const int32_t c = Cs[angle], s = Sn[angle];
    for (int i = 0; i < n; i++) {
        PolyPoint3D& p = points[i];
        switch (axis) {
        case AxisX:
            p.TX = p.X;
            p.TY = to32(fixMul(p.Y, c) - fixMul(p.Z, s));
            p.TZ = to32(fixMul(p.Z, c) + fixMul(p.Y, s));
            break;
        case AxisY:
            p.TX = to32(fixMul(p.X, c) - fixMul(p.Z, s));
            p.TY = p.Y;
            p.TZ = to32(fixMul(p.Z, c) + fixMul(p.X, s));
            break;
        case AxisZ:
            p.TX = to32(fixMul(p.X, c) - fixMul(p.Y, s));
            p.TY = to32(fixMul(p.Y, c) + fixMul(p.X, s));
            p.TZ = p.Z;
            break;
        }
    }
}

// Stages 2 and 3 turn the turned coordinates in place; both new values come from the pair as
// it stood before the step.
void turnInPlace(Axis axis, int angle, PolyPoint3D* points, int n) {
    const int32_t c = Cs[angle], s = Sn[angle];
    for (int i = 0; i < n; i++) {
        PolyPoint3D& p = points[i];
        int32_t a, b;
        switch (axis) {
        case AxisX:
            a = p.TY, b = p.TZ;
            p.TY = to32(fixMul(a, c) - fixMul(b, s));
            p.TZ = to32(fixMul(b, c) + fixMul(a, s));
            break;
        case AxisY:
            a = p.TX, b = p.TZ;
            p.TX = to32(fixMul(a, c) - fixMul(b, s));
            p.TZ = to32(fixMul(b, c) + fixMul(a, s));
            break;
        case AxisZ:
            a = p.TX, b = p.TY;
            p.TX = to32(fixMul(a, c) - fixMul(b, s));
            p.TY = to32(fixMul(b, c) + fixMul(a, s));
            break;
        }
    }
}

// The pull for a depth: the table's entry within 0..999 (by the depth's size, so a negative
// depth pushes as far as the same positive depth pulls), and beyond the table the same
// quotient the table would have held, so the amount keeps growing with the depth.
int32_t lensAmount(int32_t depth) {
    int64_t d = std::llabs(static_cast<int64_t>(depth));
    if (d <= 999) return Z3D_LensCap[d];
    if (lensTableFactor == 0) return 0;
    return static_cast<uint16_t>(d / lensTableFactor);
}

// Moves v towards 0 by amount (positive depth) or away from it (negative depth); a pull never
// crosses 0, it stops one pixel short on its own side.
int32_t lensOne(int32_t v, int32_t depth, int32_t amount) {
    if (depth == 0 || v == 0) return v;
    const int64_t toward = depth > 0 ? amount : -static_cast<int64_t>(amount);
    if (v < 0) {
        int64_t r = v + toward;
        return r > 0 ? -1 : to32(r);
    }
    int64_t r = v - toward;
    return r < 0 ? 1 : to32(r);
}

void applyLens(PolyPoint3D* points, int n) {
    for (int i = 0; i < n; i++) {
        PolyPoint3D& p = points[i];
        int32_t amount = lensAmount(p.TZ);
        p.TX = lensOne(p.TX, p.TZ, amount);
        p.TY = lensOne(p.TY, p.TZ, amount);
    }
}

} // namespace

void Z3D_TransformModel(Model3D& model, PolyPoint3D* points) {
    const int n = model.PointCount;
    if (n <= 0) return;
    const int32_t stages[3] = {model.RotXStage, model.RotYStage, model.RotZStage};
    const int angles[3] = {wrapAngle(model.AngleX), wrapAngle(model.AngleY),
                           wrapAngle(model.AngleZ)};
    for (int stage = 1; stage <= 3; stage++)
        for (int axis = AxisX; axis <= AxisZ; axis++) {
            if (stages[axis] != stage) continue;
            if (stage == 1)
                turnFromModel(static_cast<Axis>(axis), angles[axis], points, n);
            else
                turnInPlace(static_cast<Axis>(axis), angles[axis], points, n);
        }
    if (Z3D_Lens == 1) applyLens(points, n);
}

void Z3D_MultiplyModel(Model3D model, PolyPoint3D* points, int factor) {
    for (int i = 0; i < model.PointCount; i++) {
        points[i].X = to32(static_cast<int64_t>(points[i].X) * factor);
        points[i].Y = to32(static_cast<int64_t>(points[i].Y) * factor);
        points[i].Z = to32(static_cast<int64_t>(points[i].Z) * factor);
    }
}

void Z3D_DivideModel(Model3D model, PolyPoint3D* points, int factor) {
    if (factor == 0) return; // no quotient exists; the coordinates stay as they are
    for (int i = 0; i < model.PointCount; i++) {
        // In 64 bits, so that INT_MIN / -1 stays defined.
        points[i].X = to32(static_cast<int64_t>(points[i].X) / factor);
        points[i].Y = to32(static_cast<int64_t>(points[i].Y) / factor);
        points[i].Z = to32(static_cast<int64_t>(points[i].Z) / factor);
    }
}
