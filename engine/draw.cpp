// Culling, depth order and the model draw loop. There is no depth buffer: with DepthSort the
// triangles are painted from the farthest centre to the nearest, so the nearest ends on top.
#include "internal.h"
#include "primitives.h"

#include <algorithm>

namespace {

constexpr int SortCapacity = 256; // entries of vbuffer

// The middle of the bounding interval of three values, rounded down.
int32_t middleOf(int32_t a, int32_t b, int32_t c) {
    const int64_t lo = std::min({a, b, c}), hi = std::max({a, b, c});
    return static_cast<int32_t>(lo + (hi - lo) / 2);
}

// Entries [0, n) of order, n at most SortCapacity, from the largest depth to the smallest, equal
// depths keeping their order: the order that bubble passes from the end give, which exchange
// only on a strictly greater depth. A bottom-up merge sort reaches it in n log n steps instead
// of up to n^2 / 2 exchanges: runs of RunLength sorted by insertion (an entry moves left only
// past strictly smaller depths), then merged in pairs of runs, where an entry of the right run
// goes first only when its depth is strictly greater. Both keep equal depths in order, so the
// result is the same. The merges go back and forth between order and a static buffer; nothing
// is allocated.
//
// Depths within DepthRange of each other, as a model's centres usually are, are counted
// instead: each entry goes straight to its place, and entries of equal depth keep their order
// by going in the order they come.
void sortByDepth(VBuffer3D* order, int n) {
    constexpr int RunLength = 8, DepthRange = 1024;
    static VBuffer3D spare[SortCapacity];
    if (n < 2) return;
    int32_t nearest = order[0].Depth, farthest = order[0].Depth;
    for (int i = 1; i < n; i++) {
        nearest = std::min(nearest, order[i].Depth);
        farthest = std::max(farthest, order[i].Depth);
    }
    if (int64_t{farthest} - nearest < DepthRange) {
        // place[d] counts the entries d below the farthest, then becomes where the first goes.
        static int place[DepthRange];
        const int span = farthest - nearest + 1;
        std::fill(place, place + span, 0);
        for (int i = 0; i < n; i++) place[farthest - order[i].Depth]++;
        for (int d = 0, next = 0; d < span; d++) {
            const int count = place[d];
            place[d] = next;
            next += count;
        }
        for (int i = 0; i < n; i++) spare[place[farthest - order[i].Depth]++] = order[i];
        std::copy(spare, spare + n, order);
        return;
    }
    for (int first = 0; first < n; first += RunLength) {
        const int end = std::min(first + RunLength, n);
        for (int i = first + 1; i < end; i++) {
            const VBuffer3D entry = order[i];
            int j = i;
            for (; j > first && order[j - 1].Depth < entry.Depth; j--) order[j] = order[j - 1];
            order[j] = entry;
        }
    }
    VBuffer3D* from = order;
    VBuffer3D* to = spare;
    for (int width = RunLength; width < n; width *= 2) {
        for (int first = 0; first < n; first += 2 * width) {
            const int middle = std::min(first + width, n), end = std::min(first + 2 * width, n);
            int left = first, right = middle, k = first;
            while (left < middle && right < end)
                to[k++] = from[right].Depth > from[left].Depth ? from[right++] : from[left++];
            while (left < middle) to[k++] = from[left++];
            while (right < end) to[k++] = from[right++];
        }
        std::swap(from, to);
    }
    if (from != order) std::copy(from, from + n, order);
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

// The turns Z3D_Culling gives a normal under one model's stages and angles, worked out once
// for all its triangles: in order, the axis, the angle, and whether the turn starts again from
// the unturned normal (a stage-1 turn).
struct Turns {
    int count = 0;
    int axis[9], angle[9];
    bool fromNormal[9];
};

Turns turnsOf(const Model3D& model) {
    const int32_t stages[3] = {model.RotXStage, model.RotYStage, model.RotZStage};
    const int angles[3] = {wrapAngle(model.AngleX), wrapAngle(model.AngleY),
                           wrapAngle(model.AngleZ)};
    Turns turns;
    for (int stage = 1; stage <= 3; stage++)
        for (int axis = 0; axis < 3; axis++) {
            // Turns by 0 are skipped, so a stage-1 axis at angle 0 does not undo an earlier
            // stage-1 turn, unlike in the transformation.
            if (stages[axis] != stage || angles[axis] == 0) continue;
            turns.axis[turns.count] = axis;
            turns.angle[turns.count] = angles[axis];
            turns.fromNormal[turns.count] = stage == 1;
            turns.count++;
        }
    return turns;
}

// 1 when the record's normal, turned by turns, has a depth of 0 or more.
int culledBy(const Turns& turns, const CullVector3D& record) {
    int32_t x = record.NX, y = record.NY, z = record.NZ;
    for (int i = 0; i < turns.count; i++) {
        if (turns.fromNormal[i]) x = record.NX, y = record.NY, z = record.NZ;
        turnNormal(turns.axis[i], turns.angle[i], x, y, z);
    }
    return z >= 0 ? 1 : 0;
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
    return culledBy(turnsOf(model), record);
}

void Z3D_DrawModel(OSTRA_TARGET Model3D& model, PolyPoint3D* vertices, DeltaList3D* triangles,
                   CullVector3D* culling, PolyPoint3D* centres) {
    beginDraw();
    Z3D_TransformModel(model, vertices);
    const int count = model.PolyCount;
    const bool cull = model.BackCull != 0;
    if (cull) {
        const Turns turns = turnsOf(model);
        for (int i = 0; i < count; i++) culling[i].Visible = culledBy(turns, culling[i]);
    }

    // The triangles fill without the edge lists; once the last is drawn, the lists get what
    // drawing them one by one would have left. Entry r then holds the walk of the last triangle
    // whose walk reached r, so only the triangles whose walk reached further than every later
    // one's need walking again: a stack of them, each reaching less far than the one below.
    // keeper[i] is the i-th of them in draw order, keeperLast[i] the last list entry its walk
    // writes: strictly fewer for each, so at most 240. Local, so that the count stays in a
    // register across the rasteriser's calls.
    int keeper[240], keeperLast[240], keepers = 0;
    auto draw = [&](int t) {
        if (cull && culling[t].Visible == 0) return;
        const int last = rasteriseTriangle(OSTRA_TARGET_ARG model, vertices, triangles[t], false);
        if (last < 0) return;
        while (keepers > 0 && keeperLast[keepers - 1] <= last) keepers--;
        keeper[keepers] = t;
        keeperLast[keepers++] = last;
    };
    auto keepLists = [&] {
        for (int i = 0; i < keepers; i++) walkTriangleEdges(model, vertices, triangles[keeper[i]]);
    };

    if (model.DepthSort == 0) {
        for (int i = 0; i < count; i++) draw(i);
        keepLists();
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
    sortByDepth(order, sorted);
    for (int i = 0; i < sorted; i++) draw(order[i].Index);
    for (int i = sorted; i < count; i++) draw(i);
    keepLists();
}
