#include "shape/strategies.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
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
    std::vector<float> positions;  // x, y, z of each vertex
    std::vector<unsigned> indices; // three a triangle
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

// meshoptimizer's reduction of a set to target triangles, with no limit on the error. A set of
// no more than target triangles is kept whole: meshoptimizer refuses a target above the count.
std::vector<unsigned> reduced(const IndexedSet& set, size_t target, Reducer reducer) {
    if (target * 3 >= set.indices.size()) return set.indices;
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

// The box around a part along its own main directions (of its corners), 12 triangles, or with
// prism the triangular prism along its longest direction, 8 triangles: each counter-clockwise
// seen from outside, with the part's material and its mean picture coordinate. Legs, spouts
// and handles drawn this way stay thin solids. With held, each corner is held within the
// part's own bounds on the model's axes: along directions at an angle to those axes the box
// reaches past them at its corners (a box around a rod lying diagonally, or around a ball, is
// wider across than the rod or the ball), which every view along an axis shows.
std::vector<SourceTriangle> solidAround(const ShapeSource& source, const Part& part, bool prism,
                                        bool held) {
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
                const double t =
                    (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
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
    // A corner at the given distance along each axis from the mean.
    auto corner = [&](const double at[3]) {
        Corner c{};
        for (int k = 0; k < 3; k++) {
            c.position[k] = mean[k];
            for (int a = 0; a < 3; a++) c.position[k] += at[a] * e[a][k];
            if (held) c.position[k] = std::min(std::max(c.position[k], part.lo[k]), part.hi[k]);
        }
        c.uv[0] = uv[0], c.uv[1] = uv[1];
        return c;
    };
    std::vector<std::array<std::array<double, 3>, 3>> faces; // along the axes
    if (!prism) {
        // Each side as four corners (bit a: axis a at its high end), cut in two.
        static const int quads[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                        {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
        auto at = [&](int i) {
            return std::array<double, 3>{(i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1],
                                         (i & 4) ? hi[2] : lo[2]};
        };
        for (const auto& q : quads) {
            faces.push_back({at(q[0]), at(q[1]), at(q[2])});
            faces.push_back({at(q[0]), at(q[2]), at(q[3])});
        }
    } else {
        // Along the longest axis, a triangle across: its base on one side of the other two
        // axes' rectangle, its apex in the middle of the far side.
        int along = 0;
        for (int a = 1; a < 3; a++)
            if (hi[a] - lo[a] > hi[along] - lo[along]) along = a;
        const int p = (along + 1) % 3, q = (along + 2) % 3;
        std::array<double, 3> end[2][3];
        for (int side = 0; side < 2; side++)
            for (int c = 0; c < 3; c++) {
                std::array<double, 3>& v = end[side][c];
                v[size_t(along)] = side ? hi[along] : lo[along];
                v[size_t(p)] = c == 0 ? lo[p] : c == 1 ? hi[p] : (lo[p] + hi[p]) / 2;
                v[size_t(q)] = c == 2 ? hi[q] : lo[q];
            }
        faces.push_back({end[0][0], end[0][1], end[0][2]});
        faces.push_back({end[1][0], end[1][1], end[1][2]});
        for (int c = 0; c < 3; c++) {
            const int d = (c + 1) % 3;
            faces.push_back({end[0][c], end[0][d], end[1][d]});
            faces.push_back({end[0][c], end[1][d], end[1][c]});
        }
    }
    // Every face turned to wind counter-clockwise seen from outside: its normal away from the
    // solid's middle. The axes need not be right-handed for that.
    const double middle[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
    double handed = 1; // the axes' handedness, which mirrors every normal when it is -1
    {
        const double* x = e[0];
        const double* y = e[1];
        const double* z = e[2];
        handed = (x[1] * y[2] - x[2] * y[1]) * z[0] + (x[2] * y[0] - x[0] * y[2]) * z[1] +
                             (x[0] * y[1] - x[1] * y[0]) * z[2] <
                         0
                     ? -1
                     : 1;
    }
    std::vector<SourceTriangle> out;
    for (auto& f : faces) {
        double u[3], v[3], centre[3];
        for (int k = 0; k < 3; k++) {
            u[k] = f[1][size_t(k)] - f[0][size_t(k)];
            v[k] = f[2][size_t(k)] - f[0][size_t(k)];
            centre[k] = (f[0][size_t(k)] + f[1][size_t(k)] + f[2][size_t(k)]) / 3 - middle[k];
        }
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                             u[0] * v[1] - u[1] * v[0]};
        if (handed * (n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2]) < 0)
            std::swap(f[1], f[2]);
        SourceTriangle t{};
        for (int c = 0; c < 3; c++) t.corners[c] = corner(f[size_t(c)].data());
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

// Corners welded to the mean of their cell on a grid of cells per side across the model's
// largest extent; triangles left with a repeated corner, or repeating another, go.
std::vector<SourceTriangle> clustered(const ShapeSource& source, const std::vector<size_t>& chosen,
                                      int cells) {
    const WeldedMesh& w = source.welded;
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    std::vector<unsigned> used;
    for (size_t t : chosen)
        for (unsigned v : w.corners[t]) used.push_back(v);
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    for (unsigned v : used)
        for (int k = 0; k < 3; k++) {
            lo[k] = std::min(lo[k], w.positions[v][size_t(k)]);
            hi[k] = std::max(hi[k], w.positions[v][size_t(k)]);
        }
    const double extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2], 1e-30});
    const double cell = extent / cells;
    std::map<std::array<int64_t, 3>, unsigned> cellOf;
    std::vector<unsigned> target(w.positions.size());
    std::vector<std::array<double, 4>> sums; // x, y, z, count
    for (unsigned v : used) {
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
    for (size_t t : chosen) {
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
std::vector<SourceTriangle> reduceByClustering(const ShapeSource& source,
                                               const std::vector<size_t>& chosen, size_t target) {
    int lo = 1, hi = 4096;
    std::vector<SourceTriangle> best = clustered(source, chosen, lo);
    if (best.size() > target) return {};
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        std::vector<SourceTriangle> tried = clustered(source, chosen, mid);
        if (tried.size() <= target) {
            lo = mid;
            best.swap(tried);
        } else {
            hi = mid;
        }
    }
    return best;
}

// A part in at most share triangles: the most alike of its simplified forms and the box
// around it, judged on silhouettes of the part alone; its score is the mean overlap of the
// views. For both kinds of PartForms at once, as they share most forms: best[0] with the
// solids around the part as they are, best[1] with them held to its bounds.
struct PartForm {
    std::vector<SourceTriangle> triangles;
    double score = 0;
};

void reducePart(const ShapeSource& source, const Part& part, size_t share,
                const LikenessReference& reference, PartForm best[2]) {
    const std::vector<size_t> chosen = partSources(source, part);
    for (int f = 0; f < 2; f++) best[f] = PartForm();
    if (chosen.size() <= share) {
        for (size_t s : chosen) best[0].triangles.push_back((*source.triangles)[s]);
        best[0].score = 1;
        best[1] = best[0];
        return;
    }
    std::vector<std::vector<SourceTriangle>> forms;
    auto add = [&](std::vector<SourceTriangle> form) {
        if (!form.empty() && form.size() <= share) forms.push_back(std::move(form));
    };
    for (bool byPosition : {false, true}) {
        const IndexedSet set = indexedSet(*source.triangles, chosen, byPosition);
        std::vector<SourceTriangle> form;
        appendTriangles(set, reduced(set, share, Reducer::Topology), form);
        add(form);
    }
    // The sloppy simplifier often stops well under its target: asked for more, it comes
    // closer to the share.
    const IndexedSet set = indexedSet(*source.triangles, chosen, true);
    std::vector<SourceTriangle> sloppy;
    for (size_t asked = share; asked <= share * 8 && asked < chosen.size(); asked *= 2) {
        std::vector<SourceTriangle> form;
        appendTriangles(set, reduced(set, asked, Reducer::Sloppy), form);
        if (form.size() > share) break;
        sloppy.swap(form);
    }
    add(sloppy);
    add(reduceByClustering(source, part.triangles, share));
    // Each form's kinds, as bits: 1 for best[0], 2 for best[1].
    std::vector<int> kinds(forms.size(), 3);
    for (bool held : {false, true}) {
        if (share >= 8) add(solidAround(source, part, true, held));
        if (share >= 12) add(solidAround(source, part, false, held));
        kinds.resize(forms.size(), held ? 2 : 1);
    }
    for (int f = 0; f < 2; f++) best[f].score = -1;
    for (size_t i = 0; i < forms.size(); i++) {
        const Likeness l = reference.score(shapeOfTriangles(forms[i]));
        double mean = 0;
        for (const ViewLikeness& v : l.views) mean += v.overlap / double(l.views.size());
        for (int f = 0; f < 2; f++)
            if ((kinds[i] >> f & 1) && mean > best[f].score + 1e-9) {
                best[f].score = mean;
                best[f].triangles = forms[i];
            }
    }
    for (int f = 0; f < 2; f++) best[f].score = std::max(0.0, best[f].score);
}

// The shares a part is tried at: what draws a solid, then steps of about half again, up to
// the part's own count.
std::vector<size_t> partLevels(const Part& part) {
    std::vector<size_t> levels;
    for (size_t level : {4, 6, 8, 12, 16, 24, 32, 48, 64, 96, 128, 192, 256})
        if (level < part.triangles.size()) levels.push_back(level);
    if (part.triangles.size() <= 256) levels.push_back(part.triangles.size());
    return levels;
}

LikenessReference partReference(const ShapeSource& source, const Part& part) {
    auto whole = std::make_shared<std::vector<SourceTriangle>>();
    for (size_t s : partSources(source, part)) whole->push_back((*source.triangles)[s]);
    TriangleSource shape;
    shape.count = whole->size();
    shape.corners = [whole](size_t i, double out[3][3]) {
        for (int c = 0; c < 3; c++)
            for (int k = 0; k < 3; k++) out[c][k] = (*whole)[i].corners[c].position[k];
    };
    return LikenessReference(shape, 1 / source.smallest);
}

} // namespace

// What each visible part shows at each of its levels: its surface times its mean overlap.
const std::vector<PartCurve>& ShapeSource::measureParts(PartForms forms) const {
    if (measured) return curves[size_t(forms)];
    measured = true;
    for (size_t i = 0; i < parts.size() && curves[0].size() < MaxParts; i++) {
        const Part& part = parts[i];
        if (part.size() < smallest) continue;
        PartCurve curve[2];
        const LikenessReference reference = partReference(*this, part);
        double best[2] = {0, 0};
        for (size_t level : partLevels(part)) {
            PartForm form[2];
            reducePart(*this, part, level, reference, form);
            for (int f = 0; f < 2; f++) {
                if (form[f].score <= best[f]) continue; // more triangles that show no more
                best[f] = form[f].score;
                curve[f].levels.push_back(level);
                curve[f].shown.push_back(part.area * form[f].score);
                curve[f].forms.push_back(std::move(form[f].triangles));
            }
        }
        for (int f = 0; f < 2; f++) {
            curve[f].part = i;
            if (!curve[f].levels.empty()) curves[f].push_back(curve[f]);
        }
    }
    return curves[size_t(forms)];
}

namespace {

// The budget shared among the parts by what each shows: starting from none, the step that
// shows the most for each triangle it costs is taken, until no step fits; parts that get
// nothing are dropped.
std::vector<SourceTriangle> reduceByParts(const ShapeSource& source, size_t target,
                                          PartForms forms) {
    const std::vector<PartCurve>& curves = source.measureParts(forms);
    std::vector<int> at(curves.size(), -1); // each part's level, -1 for none
    auto costAt = [&](size_t p) { return at[p] < 0 ? 0 : curves[p].levels[size_t(at[p])]; };
    auto shownAt = [&](size_t p) { return at[p] < 0 ? 0.0 : curves[p].shown[size_t(at[p])]; };
    size_t spent = 0;
    for (;;) {
        double bestRatio = 0;
        size_t bestPart = 0;
        int bestLevel = -1;
        for (size_t p = 0; p < curves.size(); p++)
            for (size_t l = size_t(at[p] + 1); l < curves[p].levels.size(); l++) {
                const size_t more = curves[p].levels[l] - costAt(p);
                if (spent + more > target) break;
                const double ratio = (curves[p].shown[l] - shownAt(p)) / double(more);
                if (ratio > bestRatio) bestRatio = ratio, bestPart = p, bestLevel = int(l);
            }
        if (bestLevel < 0) break;
        spent += curves[bestPart].levels[size_t(bestLevel)] - costAt(bestPart);
        at[bestPart] = bestLevel;
    }
    std::vector<SourceTriangle> out;
    for (size_t p = 0; p < curves.size(); p++) {
        if (at[p] < 0) continue;
        const std::vector<SourceTriangle>& kept = curves[p].forms[size_t(at[p])];
        out.insert(out.end(), kept.begin(), kept.end());
    }
    return out;
}

} // namespace

TriangleSource shapeOfTriangles(const std::vector<SourceTriangle>& triangles) {
    TriangleSource s;
    s.count = triangles.size();
    s.corners = [&triangles](size_t i, double out[3][3]) {
        for (int c = 0; c < 3; c++)
            for (int k = 0; k < 3; k++) out[c][k] = triangles[i].corners[c].position[k];
    };
    return s;
}

std::vector<SourceTriangle> thinOut(const ShapeSource& source, size_t target) {
    std::vector<SourceTriangle> out;
    const size_t total = source.welded.corners.size();
    for (const Part& part : source.parts) {
        const std::vector<size_t> chosen = partSources(source, part);
        const size_t share = std::max<size_t>(4, chosen.size() * target / total);
        if (chosen.size() <= share) {
            for (size_t t : chosen) out.push_back((*source.triangles)[t]);
            continue;
        }
        std::vector<SourceTriangle> form;
        for (int attempt = 0; attempt < 3; attempt++) {
            form.clear();
            const IndexedSet set = indexedSet(*source.triangles, chosen, attempt > 0);
            appendTriangles(
                set, reduced(set, share, attempt < 2 ? Reducer::Topology : Reducer::Sloppy), form);
            if (form.size() <= share) break;
        }
        out.insert(out.end(), form.begin(), form.end());
    }
    return out;
}

bool alternativeTo(Strategy kept, Strategy& alternative) {
    if (kept != Strategy::Parts) return false;
    alternative = Strategy::PartsHeld;
    return true;
}

const char* strategyName(Strategy strategy) {
    switch (strategy) {
    case Strategy::Topology:
        return "keeping topology";
    case Strategy::Surface:
        return "by surface";
    case Strategy::Sloppy:
        return "joining parts";
    case Strategy::Parts:
        return "part by part";
    case Strategy::Clustering:
        return "by vertex clustering";
    case Strategy::PartsHeld:
        return "part by part, each box held to its part's bounds";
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
    case Strategy::Parts:
    case Strategy::PartsHeld:
        out = reduceByParts(source, target,
                            strategy == Strategy::Parts ? PartForms::Any : PartForms::Held);
        break;
    case Strategy::Clustering: {
        std::vector<size_t> every(source.welded.corners.size());
        std::iota(every.begin(), every.end(), size_t(0));
        out = reduceByClustering(source, every, target);
        break;
    }
    }
    return out;
}

} // namespace ostra
