#include "shape/strategies.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include <meshoptimizer.h>

#include "likeness/likeness.h"

namespace ostra {

namespace {

// A set of the source's triangles as an indexed mesh for meshoptimizer: one vertex per distinct
// corner, where a corner is its position alone or its position with its picture coordinate
// and material.
struct IndexedSet {
    std::vector<Corner> vertices;
    std::vector<unsigned> material; // of each vertex, with its use of a picture coordinate
    std::vector<uint8_t> hasUv;
    std::vector<float> positions;   // x, y, z of each vertex
    std::vector<unsigned> indices;  // three a triangle
};

struct VertexKey { // the bytes that make two corners one vertex, without padding
    double position[3];
    double uv[2];
    double material;
    double hasUv;
};

IndexedSet indexedSet(const std::vector<SourceTriangle>& all, const std::vector<size_t>& chosen,
                      bool byPosition) {
    IndexedSet set;
    const size_t cornerCount = chosen.size() * 3;
    std::vector<VertexKey> keys(cornerCount);
    for (size_t i = 0; i < chosen.size(); i++)
        for (int k = 0; k < 3; k++) {
            const SourceTriangle& t = all[chosen[i]];
            const Corner& c = t.corners[k];
            VertexKey& key = keys[i * 3 + size_t(k)];
            key = {{c.position[0], c.position[1], c.position[2]}, {0, 0}, 0, 0};
            if (!byPosition) {
                key.uv[0] = t.hasUv ? c.uv[0] : 0;
                key.uv[1] = t.hasUv ? c.uv[1] : 0;
                key.material = t.material;
                key.hasUv = t.hasUv;
            }
        }
    set.indices.resize(cornerCount);
    const size_t vertexCount = meshopt_generateVertexRemap(
        set.indices.data(), nullptr, cornerCount, keys.data(), cornerCount, sizeof(VertexKey));
    set.vertices.resize(vertexCount);
    set.material.resize(vertexCount);
    set.hasUv.resize(vertexCount);
    set.positions.resize(vertexCount * 3);
    std::vector<uint8_t> seen(vertexCount, 0);
    for (size_t i = 0; i < cornerCount; i++) {
        const unsigned v = set.indices[i];
        if (seen[v]) continue;
        seen[v] = 1;
        const SourceTriangle& t = all[chosen[i / 3]];
        set.vertices[v] = t.corners[i % 3];
        set.material[v] = t.material;
        set.hasUv[v] = t.hasUv;
        for (int k = 0; k < 3; k++) set.positions[v * 3 + size_t(k)] = float(keys[i].position[k]);
    }
    return set;
}

void appendTriangles(const IndexedSet& set, const std::vector<unsigned>& kept,
                     std::vector<SourceTriangle>& out) {
    for (size_t i = 0; i + 2 < kept.size(); i += 3) {
        const unsigned ids[3] = {kept[i], kept[i + 1], kept[i + 2]};
        if (ids[0] == ids[1] || ids[1] == ids[2] || ids[0] == ids[2]) continue;
        SourceTriangle t{};
        for (int k = 0; k < 3; k++) t.corners[k] = set.vertices[ids[k]];
        t.material = set.material[ids[0]];
        t.hasUv = set.hasUv[ids[0]] != 0;
        out.push_back(t);
    }
}

enum class Reducer { Topology, Sloppy };

// meshoptimizer's reduction of a set to target triangles, with no limit on the error.
std::vector<unsigned> reduced(const IndexedSet& set, size_t target, Reducer reducer) {
    std::vector<unsigned> kept(set.indices.size());
    const size_t vertexCount = set.vertices.size();
    size_t count;
    if (reducer == Reducer::Topology)
        count = meshopt_simplify(kept.data(), set.indices.data(), set.indices.size(),
                                 set.positions.data(), vertexCount, sizeof(float) * 3, target * 3,
                                 1.0f, 0, nullptr);
    else
        count = meshopt_simplifySloppy(kept.data(), set.indices.data(), set.indices.size(),
                                       set.positions.data(), vertexCount, sizeof(float) * 3,
                                       target * 3, 1.0f, nullptr);
    kept.resize(count);
    return kept;
}

std::vector<size_t> distinctSources(const ShapeSource& source) {
    return source.welded.source;
}

// The box around a part along its own main directions (of its corners, weighted by the
// surface around them): 12 triangles, each counter-clockwise seen from outside, with the
// part's material and its mean picture coordinate.
std::vector<SourceTriangle> boxAround(const ShapeSource& source, const Part& part) {
    const WeldedMesh& w = source.welded;
    double mean[3] = {0, 0, 0}, weight = 0, uv[2] = {0, 0};
    bool hasUv = false;
    for (size_t t : part.triangles)
        for (unsigned v : w.corners[t]) {
            for (int k = 0; k < 3; k++) mean[k] += w.positions[v][size_t(k)];
            weight += 1;
        }
    for (double& m : mean) m /= weight;
    double cov[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    for (size_t t : part.triangles) {
        const SourceTriangle& s = (*source.triangles)[w.source[t]];
        hasUv = s.hasUv;
        for (int c = 0; c < 3; c++) {
            uv[0] += s.corners[c].uv[0] / double(part.triangles.size() * 3);
            uv[1] += s.corners[c].uv[1] / double(part.triangles.size() * 3);
        }
        for (unsigned v : w.corners[t]) {
            double d[3];
            for (int k = 0; k < 3; k++) d[k] = w.positions[v][size_t(k)] - mean[k];
            for (int r = 0; r < 3; r++)
                for (int c = 0; c < 3; c++) cov[r][c] += d[r] * d[c];
        }
    }
    // Jacobi turns: the columns of axes become the covariance's eigenvectors.
    double axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int sweep = 0; sweep < 16; sweep++)
        for (int p = 0; p < 2; p++)
            for (int q = p + 1; q < 3; q++) {
                if (std::fabs(cov[p][q]) < 1e-300) continue;
                const double theta = (cov[q][q] - cov[p][p]) / (2 * cov[p][q]);
                const double t = (theta >= 0 ? 1 : -1) /
                                 (std::fabs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1), s = t * c;
                for (int k = 0; k < 3; k++) {
                    const double kp = cov[k][p], kq = cov[k][q];
                    cov[k][p] = c * kp - s * kq;
                    cov[k][q] = s * kp + c * kq;
                }
                for (int k = 0; k < 3; k++) {
                    const double pk = cov[p][k], qk = cov[q][k];
                    cov[p][k] = c * pk - s * qk;
                    cov[q][k] = s * pk + c * qk;
                }
                for (int k = 0; k < 3; k++) {
                    const double kp = axes[k][p], kq = axes[k][q];
                    axes[k][p] = c * kp - s * kq;
                    axes[k][q] = s * kp + c * kq;
                }
            }
    double e[3][3]; // e[a] the unit direction of axis a
    for (int a = 0; a < 3; a++)
        for (int k = 0; k < 3; k++) e[a][k] = axes[k][a];
    // Right-handed, so that the corners' order below winds outward.
    const double z[3] = {e[0][1] * e[1][2] - e[0][2] * e[1][1],
                         e[0][2] * e[1][0] - e[0][0] * e[1][2],
                         e[0][0] * e[1][1] - e[0][1] * e[1][0]};
    for (int k = 0; k < 3; k++) e[2][k] = z[k];
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (size_t t : part.triangles)
        for (unsigned v : w.corners[t])
            for (int a = 0; a < 3; a++) {
                const auto& p = w.positions[v];
                const double d = (p[0] - mean[0]) * e[a][0] + (p[1] - mean[1]) * e[a][1] +
                                 (p[2] - mean[2]) * e[a][2];
                lo[a] = std::min(lo[a], d);
                hi[a] = std::max(hi[a], d);
            }
    auto corner = [&](int i) { // bit 0: axis 0 high, bit 1: axis 1, bit 2: axis 2
        Corner c{};
        for (int k = 0; k < 3; k++) {
            c.position[k] = mean[k];
            for (int a = 0; a < 3; a++) c.position[k] += ((i >> a) & 1 ? hi[a] : lo[a]) * e[a][k];
        }
        c.uv[0] = uv[0], c.uv[1] = uv[1];
        return c;
    };
    // Each face as four corners counter-clockwise seen from outside.
    static const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                    {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    std::vector<SourceTriangle> out;
    for (const auto& f : faces)
        for (int half = 0; half < 2; half++) {
            SourceTriangle t{};
            t.corners[0] = corner(f[0]);
            t.corners[1] = corner(f[half + 1]);
            t.corners[2] = corner(f[half + 2]);
            t.material = part.material;
            t.hasUv = hasUv;
            out.push_back(t);
        }
    return out;
}

// A part's own triangles, as the source's numbers.
std::vector<size_t> partSources(const ShapeSource& source, const Part& part) {
    std::vector<size_t> chosen;
    chosen.reserve(part.triangles.size());
    for (size_t t : part.triangles) chosen.push_back(source.welded.source[t]);
    return chosen;
}

TriangleSource listed(const std::vector<SourceTriangle>& triangles) {
    TriangleSource s;
    s.count = triangles.size();
    s.corners = [&triangles](size_t i, double out[3][3]) {
        for (int c = 0; c < 3; c++)
            for (int k = 0; k < 3; k++) out[c][k] = triangles[i].corners[c].position[k];
    };
    return s;
}

// A part in at most share triangles: the most alike of its simplified forms and the box
// around it, judged on small silhouettes of the part alone.
std::vector<SourceTriangle> reducePart(const ShapeSource& source, const Part& part,
                                       size_t share) {
    const std::vector<size_t> chosen = partSources(source, part);
    std::vector<SourceTriangle> whole;
    for (size_t s : chosen) whole.push_back((*source.triangles)[s]);
    if (chosen.size() <= share) return whole;
    std::vector<std::vector<SourceTriangle>> forms;
    for (bool byPosition : {false, true}) {
        const IndexedSet set = indexedSet(*source.triangles, chosen, byPosition);
        for (Reducer r : {Reducer::Topology, Reducer::Sloppy}) {
            const std::vector<unsigned> kept = reduced(set, share, r);
            if (kept.empty() || kept.size() > share * 3) continue;
            std::vector<SourceTriangle> form;
            appendTriangles(set, kept, form);
            forms.push_back(form);
        }
    }
    if (share >= 12) forms.push_back(boxAround(source, part));
    if (forms.empty()) return {};
    const LikenessReference reference(listed(whole), 32);
    size_t best = 0;
    double bestScore = -1;
    for (size_t f = 0; f < forms.size(); f++) {
        const Likeness l = reference.score(listed(forms[f]));
        double mean = 0;
        for (const ViewLikeness& v : l.views) mean += v.overlap / double(l.views.size());
        const double score = l.worst + mean;
        if (score > bestScore + 1e-9) best = f, bestScore = score;
    }
    return forms[best];
}

// Shares of target for parts, by surface: a part whose share would pass its own count takes
// its count (fewest triangles per surface first), and the others share what is left.
std::vector<size_t> sharesOf(const std::vector<const Part*>& parts, size_t target) {
    std::vector<size_t> order(parts.size());
    std::iota(order.begin(), order.end(), size_t(0));
    auto density = [&](size_t i) {
        return parts[i]->area > 0 ? double(parts[i]->triangles.size()) / parts[i]->area : HUGE_VAL;
    };
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return density(a) < density(b); });
    double left = double(target), surface = 0;
    for (const Part* p : parts) surface += p->area;
    std::vector<size_t> share(parts.size(), 0);
    size_t k = 0;
    for (; k < order.size(); k++) {
        const Part& p = *parts[order[k]];
        if (!(surface > 0) || left * p.area / surface < double(p.triangles.size())) break;
        share[order[k]] = p.triangles.size();
        left -= double(p.triangles.size());
        surface -= p.area;
    }
    for (; k < order.size(); k++)
        share[order[k]] = surface > 0 ? size_t(left * parts[order[k]]->area / surface) : 0;
    return share;
}

// The budget shared among the parts: those too small to show are dropped, and so are the
// least until every kept part's share reaches what draws a solid (4 triangles, or the part's
// own count when smaller).
std::vector<SourceTriangle> reduceByParts(const ShapeSource& source, size_t target) {
    std::vector<const Part*> visible;
    for (const Part& p : source.parts)
        if (p.size() >= source.smallest) visible.push_back(&p); // largest surface first
    auto enough = [&](size_t count) {
        const std::vector<const Part*> kept(visible.begin(), visible.begin() + long(count));
        const std::vector<size_t> share = sharesOf(kept, target);
        for (size_t i = 0; i < kept.size(); i++)
            if (share[i] < std::min<size_t>(4, kept[i]->triangles.size())) return false;
        return true;
    };
    // The most parts that all get enough, found by halving (fewer parts only raise shares).
    size_t lo = 0, hi = visible.size();
    if (!enough(hi)) {
        while (hi - lo > 1) {
            const size_t mid = (lo + hi) / 2;
            (enough(mid) ? lo : hi) = mid;
        }
        hi = lo;
    }
    const std::vector<const Part*> kept(visible.begin(), visible.begin() + long(hi));
    const std::vector<size_t> share = sharesOf(kept, target);
    std::vector<SourceTriangle> out;
    for (size_t i = 0; i < kept.size(); i++) {
        const std::vector<SourceTriangle> part = reducePart(source, *kept[i], share[i]);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// Corners welded to the mean of their cell on a grid of cells per side across the model's
// largest extent; triangles left with a repeated corner, or repeating another, go.
std::vector<SourceTriangle> clustered(const ShapeSource& source, int cells) {
    const WeldedMesh& w = source.welded;
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const auto& p : w.positions)
        for (int k = 0; k < 3; k++) {
            lo[k] = std::min(lo[k], p[size_t(k)]);
            hi[k] = std::max(hi[k], p[size_t(k)]);
        }
    const double extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2], 1e-30});
    const double cell = extent / cells;
    std::map<std::array<int64_t, 3>, unsigned> cellOf;
    std::vector<unsigned> target(w.positions.size());
    std::vector<std::array<double, 4>> sums; // x, y, z, count
    for (size_t v = 0; v < w.positions.size(); v++) {
        std::array<int64_t, 3> key;
        for (int k = 0; k < 3; k++)
            key[size_t(k)] = int64_t(std::floor((w.positions[v][size_t(k)] - lo[k]) / cell));
        auto found = cellOf.emplace(key, unsigned(sums.size()));
        if (found.second) sums.push_back({0, 0, 0, 0});
        target[v] = found.first->second;
        auto& s = sums[found.first->second];
        for (int k = 0; k < 3; k++) s[size_t(k)] += w.positions[v][size_t(k)];
        s[3] += 1;
    }
    std::vector<SourceTriangle> out;
    std::vector<std::array<unsigned, 3>> seen;
    for (size_t t = 0; t < w.corners.size(); t++) {
        std::array<unsigned, 3> ids;
        for (int c = 0; c < 3; c++) ids[size_t(c)] = target[w.corners[t][size_t(c)]];
        if (ids[0] == ids[1] || ids[1] == ids[2] || ids[0] == ids[2]) continue;
        std::array<unsigned, 3> key = ids;
        std::sort(key.begin(), key.end());
        seen.push_back(key);
        SourceTriangle s = (*source.triangles)[w.source[t]];
        for (int c = 0; c < 3; c++) {
            const auto& sum = sums[ids[size_t(c)]];
            for (int k = 0; k < 3; k++) s.corners[c].position[k] = sum[size_t(k)] / sum[3];
        }
        out.push_back(s);
    }
    // The first of each set of triangles over the same cells.
    std::vector<size_t> order(out.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return seen[a] < seen[b]; });
    std::vector<uint8_t> keep(out.size(), 0);
    for (size_t k = 0; k < order.size(); k++)
        keep[order[k]] = k == 0 || seen[order[k - 1]] != seen[order[k]];
    std::vector<SourceTriangle> distinct;
    for (size_t i = 0; i < out.size(); i++)
        if (keep[i]) distinct.push_back(out[i]);
    return distinct;
}

// The finest grid whose result fits the target, found by halving the range of cell counts.
std::vector<SourceTriangle> reduceByClustering(const ShapeSource& source, size_t target) {
    int lo = 1, hi = 4096;
    std::vector<SourceTriangle> best = clustered(source, lo);
    if (best.size() > target) return {};
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        std::vector<SourceTriangle> tried = clustered(source, mid);
        if (tried.size() <= target) {
            lo = mid;
            best.swap(tried);
        } else {
            hi = mid;
        }
    }
    return best;
}

} // namespace

const char* strategyName(Strategy strategy) {
    switch (strategy) {
    case Strategy::Topology: return "keeping topology";
    case Strategy::Surface: return "by surface";
    case Strategy::Sloppy: return "joining parts";
    case Strategy::Parts: return "part by part";
    case Strategy::Clustering: return "by vertex clustering";
    }
    return "";
}

ShapeSource prepareShape(const std::vector<SourceTriangle>& triangles, double smallest) {
    ShapeSource source;
    source.triangles = &triangles;
    source.welded = weldTriangles(triangles);
    source.parts = splitParts(triangles, source.welded);
    source.smallest = smallest;
    return source;
}

std::vector<SourceTriangle> reduceShape(const ShapeSource& source, Strategy strategy,
                                        size_t target) {
    std::vector<SourceTriangle> out;
    const std::vector<size_t> all = distinctSources(source);
    switch (strategy) {
    case Strategy::Topology:
    case Strategy::Surface: {
        const IndexedSet set = indexedSet(*source.triangles, all, strategy == Strategy::Surface);
        appendTriangles(set, reduced(set, target, Reducer::Topology), out);
        break;
    }
    case Strategy::Sloppy: {
        const IndexedSet set = indexedSet(*source.triangles, all, true);
        appendTriangles(set, reduced(set, target, Reducer::Sloppy), out);
        break;
    }
    case Strategy::Parts: out = reduceByParts(source, target); break;
    case Strategy::Clustering: out = reduceByClustering(source, target); break;
    }
    return out;
}

} // namespace ostra
