/*
 * Turns loose triangles into numbered corner positions and then into connected pieces of one
 * material, by sorting rather than hashing. weldTriangles runs first, and splitParts must get the
 * same triangle list, because it looks up materials through the welded mesh's source indices. The
 * parts in turn index the welded triangles, not the source ones. Empty input gives an empty mesh
 * and no parts.
 */
#include "shape/parts.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ostra {

namespace {

// Union of sets by the lower number, with path halving.
unsigned rootOf(std::vector<unsigned>& parent, unsigned a) {
    while (parent[a] != a) a = parent[a] = parent[parent[a]];
    // Unions hang the higher root under the lower, so a parent is never above its child and the
    // root is the lowest triangle of its set.
    return a;
}

// Half the length of the edges' cross product: legs of 3 and 4 at a right angle give 12 / 2 = 6.
// Three distinct corners on one line give 0.
double triangleArea(const std::array<double, 3>& a, const std::array<double, 3>& b,
                    const std::array<double, 3>& c) {
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    return std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / 2;
}

} // namespace

// Needs lo and hi filled in, as splitParts does; a fresh Part leaves them unset. Bounds of 3 by 4
// by 0 give 5.
double Part::size() const {
    const double d[3] = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

WeldedMesh weldTriangles(const std::vector<SourceTriangle>& triangles) {
    WeldedMesh mesh;
    const size_t cornerCount = triangles.size() * 3;
    // Corners sorted by position give each distinct position its number.
    std::vector<size_t> order(cornerCount);
    std::iota(order.begin(), order.end(), size_t(0));
    auto position = [&](size_t corner) -> const double* {
        return triangles[corner / 3].corners[corner % 3].position;
    };
    auto less = [&](size_t a, size_t b) {
        const double *p = position(a), *q = position(b);
        return std::lexicographical_compare(p, p + 3, q, q + 3);
    };
    std::sort(order.begin(), order.end(), less);
    std::vector<unsigned> id(cornerCount);
    for (size_t k = 0; k < cornerCount; k++) {
        // In sorted order a corner that is not less than the next one equals it, so a new number
        // starts only where less holds.
        if (k == 0 || less(order[k - 1], order[k])) {
            const double* p = position(order[k]);
            mesh.positions.push_back({p[0], p[1], p[2]});
        }
        id[order[k]] = unsigned(mesh.positions.size() - 1);
    }
    // Triangles sorted by their corners' numbers, in any order, keep the first of each run.
    std::vector<std::array<unsigned, 3>> key(triangles.size());
    for (size_t t = 0; t < triangles.size(); t++) {
        // Sorting drops the winding: corners 5, 2, 9 and 9, 2, 5 both get the key 2, 5, 9.
        key[t] = {id[t * 3], id[t * 3 + 1], id[t * 3 + 2]};
        std::sort(key[t].begin(), key[t].end());
    }
    std::vector<size_t> byKey(triangles.size());
    std::iota(byKey.begin(), byKey.end(), size_t(0));
    // The stable sort leaves equal keys in source order, so the one kept from a run is the
    // earliest in the input.
    std::stable_sort(byKey.begin(), byKey.end(),
                     [&](size_t a, size_t b) { return key[a] < key[b]; });
    std::vector<uint8_t> keep(triangles.size(), 0);
    for (size_t k = 0; k < byKey.size(); k++) {
        const auto& c = key[byKey[k]];
        // The key is sorted, so two equal corners are always neighbours and two comparisons find
        // them.
        const bool collapsed = c[0] == c[1] || c[1] == c[2];
        if (!collapsed && (k == 0 || key[byKey[k - 1]] != c)) keep[byKey[k]] = 1;
    }
    for (size_t t = 0; t < triangles.size(); t++) {
        if (!keep[t]) {
            mesh.repeated++;
            continue;
        }
        // Taken from id and not from the sorted key, which keeps the triangle's own winding.
        mesh.corners.push_back({id[t * 3], id[t * 3 + 1], id[t * 3 + 2]});
        mesh.source.push_back(t);
    }
    return mesh;
}

std::vector<Part> splitParts(const std::vector<SourceTriangle>& triangles,
                             const WeldedMesh& welded) {
    // Triangles joined through their corners, one union for each material: a position shared
    // by two materials' triangles joins nothing across them.
    const size_t n = welded.corners.size();
    std::vector<unsigned> parent(n);
    std::iota(parent.begin(), parent.end(), 0u);
    std::vector<std::array<size_t, 3>> uses; // (position, material, triangle)
    uses.reserve(n * 3);
    for (size_t t = 0; t < n; t++)
        for (unsigned c : welded.corners[t])
            uses.push_back({c, triangles[welded.source[t]].material, t});
    std::sort(uses.begin(), uses.end());
    // Joining neighbours in the sorted list is enough to link a whole run: if triangles 2, 5 and 9
    // of one material share a position, 5 joins 2 and 9 joins 5, giving one set with root 2.
    for (size_t k = 1; k < uses.size(); k++)
        if (uses[k][0] == uses[k - 1][0] && uses[k][1] == uses[k - 1][1]) {
            const unsigned a = rootOf(parent, unsigned(uses[k][2])),
                           b = rootOf(parent, unsigned(uses[k - 1][2]));
            parent[std::max(a, b)] = std::min(a, b);
        }
    std::vector<int> partOf(n, -1);
    std::vector<Part> parts;
    for (size_t t = 0; t < n; t++) {
        const unsigned root = rootOf(parent, unsigned(t));
        if (partOf[root] < 0) {
            partOf[root] = int(parts.size());
            Part p;
            p.material = triangles[welded.source[t]].material;
            // Inverted infinite bounds let the first corner set both ends.
            for (int k = 0; k < 3; k++) p.lo[k] = HUGE_VAL, p.hi[k] = -HUGE_VAL;
            parts.push_back(p);
        }
        // Looked up after the push_back above, which may move the parts in memory.
        Part& p = parts[size_t(partOf[root])];
        p.triangles.push_back(t);
        const auto& c = welded.corners[t];
        p.area +=
            triangleArea(welded.positions[c[0]], welded.positions[c[1]], welded.positions[c[2]]);
        for (unsigned v : c)
            for (int k = 0; k < 3; k++) {
                p.lo[k] = std::min(p.lo[k], welded.positions[v][size_t(k)]);
                p.hi[k] = std::max(p.hi[k], welded.positions[v][size_t(k)]);
            }
    }
    // Parts of equal area stay in the order of their first triangles, so the result does not vary
    // between runs.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const Part& a, const Part& b) { return a.area > b.area; });
    return parts;
}

} // namespace ostra
