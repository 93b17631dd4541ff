// likeness_score SOURCE MODEL.vxm [--up z] [--box N] [--turn DEG | --turns] [--shift X,Y,Z]
// [--rounded [--shifted]]: the likeness of a
// model file to the full mesh of the modeller's file it was imported from, by the tool's own
// measure (likeness/), so that models made by any version of the import are scored alike. The model
// is laid over the source as the import places both (the widest extent filling the box, the box's
// middle at the origin), one pixel for each unit of the model: what ostra render draws against the
// full mesh drawn in the same box. Prints "worst VIEW" and then each view's overlap. --rounded
// scores instead the full mesh itself rounded to the model's units, unsimplified: what
// rounding alone leaves of the likeness at that model's size. --turn turns both meshes by DEG
// about y and DEG / 2 about x before they are drawn: views the import did not judge by.
// --turns scores them so at eight turns, 10 to 170 degrees, and prints each one's worst view
// and then "turns MEAN", the mean of the eight worst views: one direction's pixels are few
// on a small model, and two results' ranks in it can be chance.
// --shift gives the fraction of a unit on each axis that the import moved the full mesh by
// before rounding, which its summary prints ("moved by X, Y, Z of a unit"), so that the model
// is laid over the full mesh where the import had it; --rounded --shifted rounds the full mesh
// moved by the fraction the import would choose for it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "likeness/likeness.h"
#include "messages.h"
#include "models.h"
#include "reader.h"
#include "shape/offset.h"

using namespace ostra;

int main(int argc, char** argv) {
    bool zUp = false, roundedOnly = false, shifted = false, turns = false, bad = argc < 3;
    // The fraction of a unit an import that simplifies moved the model by before rounding
    // (shape/offset.h), as its summary says: the model is laid over the full mesh moved back.
    double shift[3] = {0, 0, 0};
    double box = 48, turn = 0;
    for (int a = 3; a < argc; a++) {
        if (std::strcmp(argv[a], "--up") == 0 && a + 1 < argc && std::strcmp(argv[a + 1], "z") == 0)
            zUp = true, a++;
        else if (std::strcmp(argv[a], "--turn") == 0 && a + 1 < argc)
            turn = std::atof(argv[++a]) * std::acos(-1.0) / 180;
        else if (std::strcmp(argv[a], "--turns") == 0)
            turns = true;
        else if (std::strcmp(argv[a], "--box") == 0 && a + 1 < argc)
            box = std::atof(argv[++a]), bad = bad || !(box > 0);
        else if (std::strcmp(argv[a], "--rounded") == 0)
            roundedOnly = true;
        else if (std::strcmp(argv[a], "--shifted") == 0)
            shifted = true;
        else if (std::strcmp(argv[a], "--shift") == 0 && a + 1 < argc)
            bad =
                bad || std::sscanf(argv[++a], "%lf,%lf,%lf", &shift[0], &shift[1], &shift[2]) != 3;
        else
            bad = true;
    }
    if (bad) {
        std::fprintf(stderr, "usage: likeness_score SOURCE MODEL.vxm [--up z] [--box N] [--turn "
                             "DEG | --turns] [--shift X,Y,Z] "
                             "[--rounded [--shifted]]\n");
        return 2;
    }
    SceneData scene;
    std::vector<std::string> notes;
    std::string error;
    ReadLimits limits;
    limits.maxMemory = uint64_t(4) << 30;
    limits.maxCpuSeconds = 600;
    if (readScene(argv[1], limits, scene, notes, error) != ReadDone) {
        std::fprintf(stderr, "likeness_score: cannot read %s: %s\n", argv[1], error.c_str());
        return 3;
    }
    if (zUp)
        for (SourceTriangle& t : scene.triangles)
            for (Corner& c : t.corners) {
                const double y = c.position[1], z = c.position[2];
                c.position[1] = z;
                c.position[2] = -y;
            }
    ModelData model;
    if (loadModel(argv[2], model, error) != StatusOK) {
        std::fprintf(stderr, "likeness_score: %s\n", error.c_str());
        return 3;
    }
    double slo[3], shi[3];
    for (int k = 0; k < 3; k++) slo[k] = HUGE_VAL, shi[k] = -HUGE_VAL;
    for (const SourceTriangle& t : scene.triangles)
        for (const Corner& c : t.corners)
            for (int k = 0; k < 3; k++)
                slo[k] = std::min(slo[k], c.position[k]), shi[k] = std::max(shi[k], c.position[k]);
    std::vector<std::array<double, 3>> points;
    for (const PolyPoint3D& p : model.points) {
        points.push_back({double(p.X), -double(p.Y), -double(p.Z)});
    }
    // As the import places the full mesh: its widest extent fills the box (of side N, 48 by
    // default, as the import's), and the box's middle is the origin.
    double sourceWidest = 0;
    for (int k = 0; k < 3; k++) sourceWidest = std::max(sourceWidest, shi[k] - slo[k]);
    const double scale = box / sourceWidest;
    // The import centres the rounded full mesh by whole units: it runs from -(E / 2) to
    // E - E / 2 on each axis, E its rounded extent.
    double offset[3];
    for (int k = 0; k < 3; k++) offset[k] = double(std::llround((shi[k] - slo[k]) * scale) / 2);
    TriangleSource full;
    full.count = scene.triangles.size();
    full.corners = [&](size_t i, double out[3][3]) {
        for (int c = 0; c < 3; c++)
            for (int k = 0; k < 3; k++) out[c][k] = scene.triangles[i].corners[c].position[k];
    };
    TriangleSource drawn;
    drawn.count = model.triangles.size();
    drawn.corners = [&](size_t i, double out[3][3]) {
        const DeltaList3D& t = model.triangles[i];
        const int32_t ids[3] = {t.P1, t.P2, t.P3};
        for (int c = 0; c < 3; c++)
            for (int k = 0; k < 3; k++)
                out[c][k] =
                    (points[size_t(ids[c])][size_t(k)] + offset[k] - shift[k]) / scale + slo[k];
    };
    GridPlacement grid; // the full mesh as placed, for --rounded
    grid.scale = scale;
    for (int k = 0; k < 3; k++) {
        grid.lo[k] = slo[k];
        grid.high[k] = box + 0.5 - (shi[k] - slo[k]) * scale;
    }
    if (roundedOnly) {
        // The full mesh rounded to whole units of the model, unsimplified: what rounding alone
        // leaves of the likeness; with --shifted, moved first by the fraction of a unit that
        // an import that simplifies would choose.
        drawn.count = scene.triangles.size();
        drawn.corners = [&](size_t i, double out[3][3]) {
            for (int c = 0; c < 3; c++)
                for (int k = 0; k < 3; k++)
                    out[c][k] =
                        (std::round((scene.triangles[i].corners[c].position[k] - slo[k]) * scale +
                                    shift[k]) -
                         shift[k]) /
                            scale +
                        slo[k];
        };
    }
    // Both meshes turned alike about their common middle, for views of other directions.
    double middle[3];
    for (int k = 0; k < 3; k++) middle[k] = (slo[k] + shi[k]) / 2;
    if (turns) {
        double sum = 0;
        const double degrees[] = {10, 25, 50, 70, 95, 120, 145, 170};
        for (double d : degrees) {
            const double t = d * std::acos(-1.0) / 180;
            const LikenessReference reference(turnedAbout(full, middle, t, t / 2), scale);
            const Likeness l = reference.score(turnedAbout(drawn, middle, t, t / 2));
            std::printf("turn %g worst %.4f %s\n", d, l.worst, l.worstView);
            sum += l.worst;
        }
        std::printf("turns %.4f\n", sum / double(std::size(degrees)));
        return 0;
    }
    const TriangleSource fullUnturned = full;
    if (turn != 0) {
        full = turnedAbout(fullUnturned, middle, turn, turn / 2);
        drawn = turnedAbout(drawn, middle, turn, turn / 2);
    }
    const LikenessReference reference(full, scale);
    if (roundedOnly && shifted)
        chooseShift(scene.triangles, grid, LikenessReference(fullUnturned, scale), shift);
    const Likeness l = reference.score(drawn);
    std::printf("worst %.4f %s\n", l.worst, l.worstView);
    for (const ViewLikeness& v : l.views) std::printf("view %s %.4f\n", v.view, v.overlap);
    return 0;
}
