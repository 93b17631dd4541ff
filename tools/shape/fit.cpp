#include "shape/fit.h"

#include <algorithm>
#include <cmath>

#include "models.h" // ModelCapacity

namespace ostra {

namespace {

// Two scores this close are a tie, which the strategy tried first wins: it keeps more of the
// model's texture seams and material borders.
constexpr double Tie = 0.002;

double meanOf(const Likeness& l) {
    double sum = 0;
    for (const ViewLikeness& v : l.views) sum += v.overlap;
    return l.views.empty() ? 0 : sum / double(l.views.size());
}

} // namespace

bool moreAlike(const Likeness& a, const Likeness& b) {
    if (a.worst > b.worst + Tie) return true;
    if (a.worst < b.worst - Tie) return false;
    return meanOf(a) > meanOf(b) + Tie;
}

namespace {

std::vector<SourceTriangle> onGrid(const std::vector<SourceTriangle>& full, const Grid& grid) {
    std::vector<SourceTriangle> snapped = full;
    for (SourceTriangle& t : snapped)
        for (Corner& c : t.corners)
            for (int k = 0; k < 3; k++)
                c.position[k] =
                    grid.origin[k] +
                    std::round((c.position[k] - grid.origin[k]) / grid.unit) * grid.unit;
    return snapped;
}

// The strategies try many targets on many parts: a mesh of more than WorkingTriangles
// distinct triangles is first thinned out to about that many, part by part in proportion.
// Far more than a model of 256 shows, and it bounds the time the strategies take. Empty when
// the mesh is small enough as it is.
constexpr size_t WorkingTriangles = 16384;

std::vector<SourceTriangle> workingMesh(const std::vector<SourceTriangle>& mesh, double smallest) {
    const ShapeSource source = prepareShape(mesh, smallest);
    if (source.welded.corners.size() <= WorkingTriangles) return {};
    return thinOut(source, WorkingTriangles);
}

} // namespace

FitChoice chooseSimplification(const std::vector<SourceTriangle>& full, size_t maxTriangles,
                               double smallest, const Grid& grid, const Rounding& round,
                               const LikenessReference& reference) {
    FitChoice choice;
    const std::vector<SourceTriangle> snapped = onGrid(full, grid);
    // Each pass's mesh as the strategies read it, kept for the alternative after them.
    std::vector<SourceTriangle> working[2];
    ShapeSource sources[2];
    for (int pass = 0; pass < 2; pass++) {
        working[pass] = workingMesh(pass == 0 ? full : snapped, smallest);
        sources[pass] = prepareShape(
            working[pass].empty() ? (pass == 0 ? full : snapped) : working[pass], smallest);
    }
    std::vector<std::vector<SourceTriangle>> candidates; // each attempt's, before rounding
    // One strategy on one pass's mesh, with the most triangles that fit after rounding;
    // false when a rounding stopped the import.
    const auto attempt = [&](int pass, Strategy strategy) {
        Attempt tried;
        tried.strategy = strategy;
        tried.onGrid = pass == 1;
        std::vector<SourceTriangle> best;
        Rounded bestRounded;
        // The target moves up while the rounded result fits with room to spare and down while
        // it does not fit, between the highest target that fitted and the lowest that did not.
        size_t target = maxTriangles, fitted = 0, failed = SIZE_MAX;
        for (int step = 0; step < 12 && target > fitted && target < failed; step++) {
            std::vector<SourceTriangle> reduced = reduceShape(sources[pass], strategy, target);
            if (reduced.empty()) break;
            const Rounded r = round(reduced);
            if (r.status) {
                choice.status = r.status;
                return false;
            }
            size_t next;
            if (r.fits) {
                fitted = target;
                // A higher target that gave no more triangles: the strategy has no more to
                // give.
                if (tried.fits && r.triangles <= bestRounded.triangles) break;
                tried.fits = true;
                best.swap(reduced);
                bestRounded = r;
                if (r.triangles >= maxTriangles) break;
                next = target + (maxTriangles - r.triangles);
            } else {
                failed = target;
                if (strategy == Strategy::Topology && reduced.size() > maxTriangles) break;
                next = target - 1;
                if (r.triangles > maxTriangles)
                    next = std::min(next, target * maxTriangles / r.triangles);
                if (r.vertices > size_t(ModelCapacity))
                    next = std::min(next, target * size_t(ModelCapacity) / r.vertices);
            }
            if (fitted > 0 && failed != SIZE_MAX && (next <= fitted || next >= failed))
                next = fitted + (failed - fitted) / 2;
            target = std::max<size_t>(1, next);
        }
        if (tried.fits) {
            tried.triangles = bestRounded.triangles;
            tried.likeness = reference.score(bestRounded.shape);
        }
        choice.attempts.push_back(tried);
        candidates.push_back(std::move(best));
        return true;
    };
    // The most alike of the attempts from first on that use the budget nearly whole (15 in 16
    // of it after rounding), or of all of them when none does: a model of far fewer triangles
    // than it may hold gives away detail that another way keeps.
    const auto keep = [&](size_t first, Kept& kept) {
        for (bool wholeOnly : {true, false}) {
            for (size_t a = first; a < choice.attempts.size(); a++) {
                const Attempt& tried = choice.attempts[a];
                if (!tried.fits || (wholeOnly && tried.triangles * 16 < maxTriangles * 15))
                    continue;
                if (!kept.found || moreAlike(tried.likeness, kept.attempt.likeness)) {
                    kept.found = true;
                    kept.attempt = tried;
                    kept.triangles = candidates[a];
                }
            }
            if (kept.found) break;
        }
    };
    for (int pass = 0; pass < 2; pass++)
        for (Strategy strategy : Strategies)
            if (!attempt(pass, strategy)) return choice;
    keep(0, choice.kept);
    // The kept strategy's alternative, on the same meshes: their parts are measured already.
    Strategy other;
    if (choice.kept.found && alternativeTo(choice.kept.attempt.strategy, other)) {
        const size_t first = choice.attempts.size();
        for (int pass = 0; pass < 2; pass++)
            if (!attempt(pass, other)) return choice;
        keep(first, choice.alternative);
    }
    return choice;
}

} // namespace ostra
