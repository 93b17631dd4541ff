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
                               const LikenessReference& reference,
                               const std::vector<Strategy>& strategies) {
    FitChoice choice;
    const std::vector<SourceTriangle> snapped = onGrid(full, grid);
    std::vector<std::vector<SourceTriangle>> candidates; // each attempt's, before rounding
    for (int pass = 0; pass < 2; pass++) {
        const std::vector<SourceTriangle> working =
            workingMesh(pass == 0 ? full : snapped, smallest);
        const ShapeSource source =
            prepareShape(working.empty() ? (pass == 0 ? full : snapped) : working, smallest);
        for (Strategy strategy : strategies) {
            Attempt attempt;
            attempt.strategy = strategy;
            attempt.onGrid = pass == 1;
            std::vector<SourceTriangle> best;
            Rounded bestRounded;
            // The target moves up while the rounded result fits with room to spare and down while
            // it does not fit, between the highest target that fitted and the lowest that did not.
            size_t target = maxTriangles, fitted = 0, failed = SIZE_MAX;
            for (int step = 0; step < 12 && target > fitted && target < failed; step++) {
                std::vector<SourceTriangle> tried = reduceShape(source, strategy, target);
                if (tried.empty()) break;
                const Rounded r = round(tried);
                if (r.status) {
                    choice.status = r.status;
                    return choice;
                }
                size_t next;
                if (r.fits) {
                    fitted = target;
                    // A higher target that gave no more triangles: the strategy has no more to
                    // give.
                    if (attempt.fits && r.triangles <= bestRounded.triangles) break;
                    attempt.fits = true;
                    best.swap(tried);
                    bestRounded = r;
                    if (r.triangles >= maxTriangles) break;
                    next = target + (maxTriangles - r.triangles);
                } else {
                    failed = target;
                    if (strategy == Strategy::Topology && tried.size() > maxTriangles) break;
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
            if (attempt.fits) {
                attempt.triangles = bestRounded.triangles;
                attempt.likeness = reference.score(bestRounded.shape);
            }
            choice.attempts.push_back(attempt);
            candidates.push_back(std::move(best));
        }
    }
    // The most alike of those that use the budget nearly whole (15 in 16 of it after
    // rounding), or of all when none does: a model of far fewer triangles than it may hold
    // gives away detail that another way keeps.
    for (bool wholeOnly : {true, false}) {
        for (size_t a = 0; a < choice.attempts.size(); a++) {
            const Attempt& attempt = choice.attempts[a];
            if (!attempt.fits || (wholeOnly && attempt.triangles * 16 < maxTriangles * 15))
                continue;
            if (!choice.found || moreAlike(attempt.likeness, choice.kept.likeness)) {
                choice.found = true;
                choice.kept = attempt;
                choice.triangles = candidates[a];
            }
        }
        if (choice.found) break;
    }
    return choice;
}

} // namespace ostra
