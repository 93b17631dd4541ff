// ostra import: a modeller's file, read through the Open Asset Import Library, to a model file.
#include <algorithm>
#include <array>
#include <cctype>
#include <iterator>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "commands.h"
#include "common.h"
#include "bounds.h"
#include "likeness/likeness.h"
#include "materials.h"
#include "reader.h"
#include "shape/fit.h"
#include "shape/offset.h"
#include "shape/refine.h"
#include "simplify.h"

namespace ostra {

namespace {

const char* const ImportHelp =
    "Usage: ostra import IN OUT.vxm [--box SIZE | --box W,H,D | --scale F] [--textures LIST]\n"
    "                    [--normals OUT.nrm] [--report FILE] [--views OUT.png]\n"
    "                    [--max-triangles N] [--up AXIS]\n"
    "                    [--rotate X,Y,Z] [--light X,Y,Z [--ambient A]] [--add-textures]\n"
    "                    [--max-memory SIZE] [--max-cpu-seconds N] [--max-file-size SIZE]\n"
    "                    [--allow-outside]\n"
    "\n"
    "Reads IN in any format of the Open Asset Import Library (Wavefront OBJ with its MTL,\n"
    "glTF 2.0, ...), applies the scene's node transforms, triangulates, and writes a model:\n"
    "  - axes: x right, y up and z towards the viewer in IN become X, up and depth away from\n"
    "    the viewer in the engine (X = x, stored Y = -y, Z = -z), a turn, not a mirror;\n"
    "    the up axis is the one the file declares where the import library reports it (FBX),\n"
    "    else y, and the summary says which was taken; --up y|-y|z|-z|x|-x names it instead\n"
    "    (z for modellers that stand models on the z axis without saying so), turned to y by\n"
    "    a quarter or half turn: z up takes\n"
    "    (x, y, z) to (x, z, -y), -z to (x, -z, y), x to (-y, x, z), -x to (y, -x, z), -y to\n"
    "    (-x, -y, z); --rotate X,Y,Z then turns the model by those degrees about x, y and z\n"
    "    in that order, each counter-clockwise seen from the axis's positive end (each\n"
    "    angle within +-3600);\n"
    "  - winding: a modeller's triangle runs counter-clockwise seen from its front; the\n"
    "    model's triangles run clockwise on the screen seen from their front, as the\n"
    "    designer's sample model does, so the second and third corners change places;\n"
    "  - size: --box (default 48) scales the model, keeping its proportions, until it just\n"
    "    fits a box of SIZE units on every axis (or W x H x D), and centres it: on each axis\n"
    "    the rounded model runs from -(E / 2) to E - E / 2, E being its rounded extent\n"
    "    (integer halves, rounded down). 48 fits the designer's three views at its starting\n"
    "    zoom 2 and the turning preview. --scale F instead multiplies every coordinate by F\n"
    "    and keeps the origin;\n"
    "  - coordinates are rounded to whole units, halves away from zero, and vertices that\n"
    "    round to the same point become one; triangles left with a repeated corner are dropped;\n"
    "  - each triangle takes its material's diffuse colour as RGB565 (each channel rounded\n"
    "    to the nearest of 32 or 64 levels); a material with a diffuse texture makes its\n"
    "    triangles textured (when its picture, the embedded one or the file it names beside IN,\n"
    "    cannot be read, they are filled with the diffuse colour, or a neutral grey where that\n"
    "    is black, with one note naming the picture): TextureNo is the slot of the texture in\n"
    "    --textures LIST (a list\n"
    "    in the designer's format, matched by file name without folder and extension and in\n"
    "    any case, so Brick.PNG matches brick.raw), or without a list the textures take slots\n"
    "    0, 1, 2 ...\n"
    "    in the order the triangles first use them (past 64 textures, the least used are\n"
    "    filled with their picture's mean colour, with a note); a picture carried inside IN\n"
    "    (glTF and glb, FBX, ...) is turned into a raw texture beside OUT, named after both\n"
    "    (OUT-0.raw for glTF's first picture), found in the list under that name, and with\n"
    "    --add-textures added to the list before its end word when it is not there yet (a\n"
    "    symbolic link at that name is replaced, never followed);\n"
    "  - texture coordinates (0..1 across the picture, v up from its bottom as modellers\n"
    "    give it) become texels U = round(u x 31) and V = round((1 - v) x 31), V counted\n"
    "    from the top row; values within 0.0001 of a whole number are taken as that number;\n"
    "    a triangle lying wholly in one repeat of the picture [n, n + 1] is moved into the\n"
    "    first, and one that crosses a seam between repeats is clamped to 0..1 corner by\n"
    "    corner;\n"
    "  - --light X,Y,Z bakes a far light from direction X,Y,Z (after --up and --rotate, so\n"
    "    0,0,1 shines from the viewer) into every flat triangle's colour: each channel times\n"
    "    A + (1 - A) x max(0, cos), cos between the triangle's outward normal and the light's\n"
    "    direction, A the ambient share (--ambient, 0..1, default 0.3), rounded to RGB565\n"
    "    again; textured triangles keep their texels;\n"
    "  - the header: stages X 1, Y 2, Z 3 with angles 0, so that a program that sets only the\n"
    "    angles turns the model; CenterX 160, CenterY 120 (the screen's middle), DepthSort 1,\n"
    "    BackCull 0; each vertex's TX, TY, TZ start equal to X, Y, Z.\n"
    "A model of more than 256 vertices or 256 triangles after merging (or more triangles than\n"
    "--max-triangles N, 1..256) is simplified, with a note. Triangles that repeat another\n"
    "(the same three corners in either winding) are dropped first. Several ways of reducing\n"
    "it are tried with meshoptimizer's simplifiers: keeping topology, by surface (across\n"
    "texture seams and material borders), joining parts, part by part (the model split into\n"
    "connected pieces of one material, the budget shared by what each shows, parts under one\n"
    "unit dropped, a part its share cannot draw well drawn as the box or prism around it),\n"
    "and vertex clustering; each on the mesh as read and on the mesh rounded to the model's\n"
    "units, each with the most triangles that still fit once rounded and merged (placed as\n"
    "the full mesh is: its scale and middle). The one most alike to the full mesh is kept.\n"
    "Where part by part is kept, it is tried again with every box and prism held within its\n"
    "part's bounds on the model's axes. In a box all this is done twice: as the model lies,\n"
    "and moved first by the fraction of a unit (eighths up to 3/8 on each axis, the model\n"
    "kept in its box and centred by its extent as it lay) under which the full mesh,\n"
    "rounded, is most alike to itself. The corners of each result kept are then moved a unit\n"
    "at a time wherever that makes it more alike, once along the axes alone and once to any\n"
    "of the 26 points around. The held boxes, the move and the moves across the axes are each\n"
    "kept only when more alike and no less alike seen turned to four other directions (by\n"
    "40 degrees about y and then 20 about x; -55, -30; 140, 35; -125, 50); the summary then\n"
    "says by how much the model was moved.\n"
    "Likeness is the overlap (intersection over union) of silhouettes of the model and of the\n"
    "full mesh, both as placed in the box, drawn one pixel a unit from the front, the side,\n"
    "the top and four corners above; the summary gives the worst view's, --report FILE\n"
    "writes every view's and each way's, and --views OUT.png draws the silhouettes compared\n"
    "(the full mesh's above the model's, grey where the model covers more).\n"
    "\n"
    "--normals OUT.nrm also writes culling normals: PolyCount records of 16 bytes (NX, NY, NZ,\n"
    "Visible = 1, little-endian int32), index-parallel to the triangles, ready to be read into\n"
    "a program's CullVector3D array. They follow the engine's culling, which draws a triangle\n"
    "when its turned normal points away from the viewer: N = (P2 - P1) x (P3 - P1) in the\n"
    "stored coordinates, which for the clockwise winding points into the model, scaled down\n"
    "by a whole divisor where a component would pass +-32767.\n"
    "\n"
    "IN is read in a process of its own, within limits that end the import with status 4:\n"
    "  --max-memory SIZE      memory it may take beyond its start (default 1G)\n"
    "  --max-cpu-seconds N    CPU time for the file (default 30)\n"
    "  --max-file-size SIZE   size of IN and of every file it names (default 64M)\n"
    "The work on what was read (pictures decoded, merging, simplifying, writing) has the\n"
    "same memory limit in the tool's own process, and the rest of the file's CPU time.\n"
    "SIZE is bytes, or a number with K, M or G. Only regular files in IN's folder or below\n"
    "are read; a reference outside it (\"..\", an absolute path, a link) is noted and not\n"
    "read unless --allow-outside is given.\n"
    "\n";

const char* const ImportStatuses =
    "Exit status:\n"
    "  0  done\n"
    "  2  bad arguments, or an output that is an input or the other output\n"
    "  3  IN cannot be opened or read: missing, not a regular file, no model the library\n"
    "     reads, a file that declares more than it holds, or no triangles; or the texture list\n"
    "  4  IN was read but does not fit: too many vertices or triangles, a coordinate too large,\n"
    "     a texture not in the list; or a limit was reached (--max-memory, --max-cpu-seconds,\n"
    "     --max-file-size)\n"
    "  5  an output could not be written (no old file is changed)\n";

constexpr double DefaultBox = 48;
// An angle of --rotate is at most ten turns either way: a larger one is a slip, and one near
// the largest double would overflow on its way to radians.
constexpr double MaxRotateDegrees = 3600;
constexpr double DefaultAmbient = 0.3;

// A texel from a picture coordinate already moved into 0..1; what lies outside is clamped.
int32_t texel(double t) {
    return int32_t(std::lround(std::min(1.0, std::max(0.0, t)) * 31));
}

// Exporters leave float noise on the picture's edges (-3.3e-11 for 0, 0.99999994 for 1): a
// value within this of a whole number is taken as that number.
constexpr double WholeTolerance = 1e-4;

double snapped(double t) {
    const double whole = std::round(t);
    return std::fabs(t - whole) <= WholeTolerance ? whole : t;
}

// One axis of a triangle's picture coordinates as texels. A triangle whose corners all lie in
// one repeat of the picture [n, n + 1] is moved into the first; one that crosses a seam between
// repeats keeps its coordinates, each corner clamped to 0..1 on its own.
void texels(const double t[3], int32_t out[3]) {
    const double s[3] = {snapped(t[0]), snapped(t[1]), snapped(t[2])};
    const double lo = std::min({s[0], s[1], s[2]}), hi = std::max({s[0], s[1], s[2]});
    double shift = 0;
    if ((lo < 0 || hi > 1) && hi <= std::floor(lo) + 1) shift = std::floor(lo);
    for (int k = 0; k < 3; k++) out[k] = texel(s[k] - shift);
}

struct Fit {
    bool box = true;
    double size[3] = {DefaultBox, DefaultBox, DefaultBox};
    double scale = 1;
};

bool parseBox(const std::string& text, Fit& fit) {
    std::vector<long> sizes;
    long cube;
    if (parseInt(text, 1, CoordinateLimit, cube))
        sizes.assign(3, cube);
    else if (!parseIntList(text, 3, 1, CoordinateLimit, sizes))
        return false;
    // The corner of the box must lie under 32767 from its middle.
    double half2 = 0;
    for (int k = 0; k < 3; k++) {
        double half = double((sizes[size_t(k)] + 1) / 2);
        half2 += half * half;
        fit.size[k] = double(sizes[size_t(k)]);
    }
    return half2 < double(CoordinateLimit) * CoordinateLimit;
}

// ---------------------------------------------------------------------------------------------
// The stages of an import, in the order the driver runs them. Each returns StatusOK to go on, or
// the status to exit with once it has printed its message.
// ---------------------------------------------------------------------------------------------

// What the command line asks for.
struct ImportRequest {
    std::string in, out;
    std::string normals; // empty: no normals file
    std::string report;  // empty: no report
    std::string views;   // --views OUT.png: the silhouettes compared; empty: none
    Fit fit;
    TextureList list;
    bool haveList = false;
    bool addTextures = false; // --add-textures: embedded pictures not in the list join it
    size_t maxTriangles = ModelCapacity; // more after merging are simplified away
    bool maxGiven = false;               // --max-triangles, rather than the model's capacity
    ReadLimits limits;
    // The turn of --rotate about x, y and z in turn, applied after the up axis is turned to y.
    // Row by row, a rotation (determinant 1).
    double turn[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    bool turned = false;
    int up = -1; // --up, in Ups; -1: the file's own, or y
    bool light = false;
    double towardsLight[3] = {0, 0, 1}; // unit length, in the turned axes
    double ambient = DefaultAmbient;
};

// Where the model lands: the scale from the modeller's units, and each axis's lowest value.
struct Placement {
    double lo[3], hi[3];
    double scale = 1;
    int64_t offset[3] = {0, 0, 0}; // whole units taken off each rounded axis to centre it
    double shift[3] = {0, 0, 0};   // in a box, a fraction of a unit added before rounding
    int64_t extent[3] = {0, 0, 0}; // the rounded extent on each axis, in a box
};

// The corners of every source triangle in whole units of the modeller's axes, and on each axis
// the largest of them (in a box, the rounded extent from 0).
struct RoundedCorners {
    std::vector<std::array<std::array<int64_t, 3>, 3>> corners;
    int64_t extent[3] = {0, 0, 0};
    int64_t offset[3] = {0, 0, 0}; // whole units taken off each axis to centre it
};

// The model's vertices, merged where they round to the same point, and for each triangle that
// kept three distinct corners its vertex numbers and the source triangle it came from.
struct Mesh {
    std::vector<PolyPoint3D> points;
    std::vector<std::array<int32_t, 3>> corners;
    std::vector<size_t> kept;
    int collapsed = 0;
    int repeated = 0; // triangles over the same three vertices as an earlier one, either winding
};

// count finite decimal numbers separated by commas.
bool parseReals(const std::string& text, int count, double* out) {
    size_t start = 0;
    for (int k = 0; k < count; k++) {
        const size_t comma = text.find(',', start);
        if ((comma == std::string::npos) != (k == count - 1)) return false;
        const std::string part = text.substr(start, comma - start);
        char* end = nullptr;
        errno = 0;
        out[k] = part.empty() ? 0 : std::strtod(part.c_str(), &end);
        if (part.empty() || errno != 0 || *end != '\0' || !std::isfinite(out[k])) return false;
        start = comma + 1;
    }
    return true;
}

void multiply(double into[3][3], const double by[3][3]) { // into = by x into
    double product[3][3];
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            product[r][c] = by[r][0] * into[0][c] + by[r][1] * into[1][c] + by[r][2] * into[2][c];
    std::memcpy(into, product, sizeof product);
}

// --up names the model's up axis, which becomes y: each choice a quarter or half turn, never a
// mirror, so front faces stay front faces. --rotate X,Y,Z then turns it by those degrees about
// x, y and z in that order, counter-clockwise seen from the axis's positive end.
// The up axes, each with the turn that takes it to y; in the order of the file's declared axis
// (x, y, z) and sign (+, -).
const struct {
    const char* name;
    double turn[3][3];
} Ups[] = {
    {"x", {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, {"-x", {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
    {"y", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},  {"-y", {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},
    {"z", {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}}, {"-z", {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},
};
constexpr int UpY = 2;

int parseOrientation(const Arguments& args, ImportRequest& request) {
    if (const std::string* up = args.value("up")) {
        for (int u = 0; u < int(std::size(Ups)); u++)
            if (*up == Ups[u].name) request.up = u;
        if (request.up < 0)
            return fail(StatusUsage, "import", "--up needs y, -y, z, -z, x or -x, not " + *up);
    }
    if (const std::string* rotate = args.value("rotate")) {
        double degrees[3];
        bool sound = parseReals(*rotate, 3, degrees);
        for (int axis = 0; sound && axis < 3; axis++)
            sound = std::fabs(degrees[axis]) <= MaxRotateDegrees;
        if (!sound)
            return fail(StatusUsage, "import",
                        format("--rotate needs three angles X,Y,Z in degrees, each within "
                               "+-%g, not %s",
                               MaxRotateDegrees, shown(*rotate).c_str()));
        for (int axis = 0; axis < 3; axis++) {
            const double a = degrees[axis] * std::acos(-1.0) / 180, c = std::cos(a),
                         s = std::sin(a);
            const int p = (axis + 1) % 3, q = (axis + 2) % 3; // the plane turned: p towards q
            double r[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
            r[axis][axis] = 1;
            r[p][p] = c, r[p][q] = -s;
            r[q][p] = s, r[q][q] = c;
            multiply(request.turn, r);
        }
        request.turned = true;
    }
    return StatusOK;
}

// --light X,Y,Z: the direction towards a far light in the turned model's axes (x right, y up,
// z towards the viewer); --ambient A the share of light every face gets, 0..1.
int parseLight(const Arguments& args, ImportRequest& request) {
    if (const std::string* ambient = args.value("ambient")) {
        double a[1];
        if (!parseReals(*ambient, 1, a) || a[0] < 0 || a[0] > 1)
            return fail(StatusUsage, "import", "--ambient needs a share in 0..1, not " + *ambient);
        if (!args.has("light"))
            return fail(StatusUsage, "import", "--ambient is the light's: give --light too");
        request.ambient = a[0];
    }
    const std::string* light = args.value("light");
    if (!light) return StatusOK;
    double d[3];
    const double length =
        parseReals(*light, 3, d) ? std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) : 0;
    if (!(length > 0) || !std::isfinite(length))
        return fail(StatusUsage, "import",
                    "--light needs a direction X,Y,Z towards the light, not all 0, not " + *light);
    for (int k = 0; k < 3; k++) request.towardsLight[k] = d[k] / length;
    request.light = true;
    return StatusOK;
}

int parseImportRequest(const Arguments& args, ImportRequest& request) {
    const char* const name = "import";
    if (args.operands.size() != 2)
        return fail(StatusUsage, name,
                    "needs an input file and a model file; see ostra import "
                    "--help");
    request.in = args.operands[0];
    request.out = args.operands[1];
    if (const std::string* normals = args.value("normals")) request.normals = *normals;
    if (const std::string* report = args.value("report")) request.report = *report;
    if (const std::string* views = args.value("views")) {
        PictureFormat type;
        if (!pictureFormatFor(*views, type) || type != PictureFormat::Png)
            return fail(StatusUsage, name,
                        "--views needs a picture whose name ends in .png, not " + shown(*views));
        request.views = *views;
    }

    Fit& fit = request.fit;
    if (args.has("box") && args.has("scale"))
        return fail(StatusUsage, name, "--box and --scale exclude each other");
    if (const std::string* box = args.value("box"))
        if (!parseBox(*box, fit))
            return fail(StatusUsage, name,
                        "--box needs a size or W,H,D of whole units from 1, whose box's corner "
                        "lies under 32767 from its middle, not " +
                            *box);
    if (const std::string* scale = args.value("scale")) {
        if (!parsePositive(*scale, fit.scale))
            return fail(StatusUsage, name, "--scale needs a number above 0, not " + *scale);
        fit.box = false;
    }
    if (const std::string* max = args.value("max-triangles")) {
        long n;
        if (!parseInt(*max, 1, ModelCapacity, n))
            return fail(StatusUsage, name, "--max-triangles needs a count in 1..256, not " + *max);
        request.maxTriangles = size_t(n);
        request.maxGiven = true;
    }
    ReadLimits& limits = request.limits;
    if (int status = parseLimitOptions(args, name, limits)) return status;
    limits.allowOutside = args.has("allow-outside");
    if (int status = parseOrientation(args, request)) return status;
    if (int status = parseLight(args, request)) return status;
    request.haveList = args.has("textures");
    request.addTextures = args.has("add-textures");
    if (request.addTextures && !request.haveList)
        return fail(StatusUsage, name, "--add-textures adds to a list: give --textures LIST too");
    return StatusOK;
}

// The files the import writes: the model, and the normals when asked for.
std::vector<std::string> outputsOf(const ImportRequest& request) {
    std::vector<std::string> outputs = {request.out};
    if (!request.normals.empty()) outputs.push_back(request.normals);
    if (!request.report.empty()) outputs.push_back(request.report);
    if (!request.views.empty()) outputs.push_back(request.views);
    return outputs;
}

// The scene's triangles and materials, through the reading process; a scene with no triangle
// is refused.
int readInput(const ImportRequest& request, SceneData& scene) {
    const char* const name = "import";
    const std::string in = shown(request.in);
    std::string error;
    uint64_t size = 0;
    int fd = openRegularFile(request.in, size, error);
    if (fd < 0) return fail(StatusUnreadable, name, error);
    close(fd);
    const uint64_t limit = request.limits.maxFileSize;
    if (size > limit)
        return fail(StatusDoesNotFit, name,
                    format("%s is %llu bytes, over the file-size limit of %llu bytes "
                           "(--max-file-size)",
                           in.c_str(), (unsigned long long)size, (unsigned long long)limit));
    std::vector<std::string> notes;
    const ReadOutcome outcome = readScene(request.in, request.limits, scene, notes, error);
    for (const std::string& text : notes) note(name, text);
    if (outcome == ReadOverLimit) return fail(StatusDoesNotFit, name, in + ": " + error);
    if (outcome != ReadDone)
        return fail(StatusUnreadable, name, "cannot read " + in + ": " + error);
    if (scene.skippedFaces > 0)
        note(name,
             format("note: %d point and line faces of %s skipped", scene.skippedFaces, in.c_str()));
    if (scene.triangles.empty()) return fail(StatusUnreadable, name, in + " holds no triangles");
    return StatusOK;
}

// Every corner turned as --up (or the up axis the file declares) and --rotate ask, before
// anything is measured. Returns the up axis taken and where from, for the summary.
std::string orientScene(const ImportRequest& request, SceneData& scene) {
    int up = request.up;
    std::string taken = "as --up names it";
    if (up < 0 && scene.upAxis >= 0 && scene.upAxis <= 2) {
        up = scene.upAxis * 2 + (scene.upSign < 0 ? 1 : 0);
        taken = "as the file declares (--up overrides)";
    } else if (up < 0) {
        up = UpY;
        taken = "as the file gives it: it declares none (--up names another)";
    }
    const std::string result = format("up axis %s, %s", Ups[up].name, taken.c_str());
    double m[3][3];
    std::memcpy(m, Ups[up].turn, sizeof m);
    multiply(m, request.turn); // the up turn, then --rotate
    if (up == UpY && !request.turned) return result;
    for (SourceTriangle& t : scene.triangles)
        for (Corner& c : t.corners) {
            const double p[3] = {c.position[0], c.position[1], c.position[2]};
            for (int r = 0; r < 3; r++)
                c.position[r] = m[r][0] * p[0] + m[r][1] * p[1] + m[r][2] * p[2];
        }
    return result;
}

// A flat triangle's colour under the light: each channel times ambient + (1 - ambient) x the
// cosine between the triangle's outward normal (from its corners as read, counter-clockwise
// seen from the front) and the direction towards the light, 0 for faces turned away; then
// rounded to RGB565 again. The factor never passes 1, so no channel does either.
uint16_t litColour(const ImportRequest& request, const SourceTriangle& t, uint16_t colour) {
    const double* a = t.corners[0].position;
    const double* b = t.corners[1].position;
    const double* c = t.corners[2].position;
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const double* l = request.towardsLight;
    const double cosine =
        length > 0 ? std::max(0.0, (n[0] * l[0] + n[1] * l[1] + n[2] * l[2]) / length) : 0;
    const double factor = request.ambient + (1 - request.ambient) * cosine;
    double rgb[3];
    unitFromRgb565(colour, rgb);
    return rgb565FromUnit(rgb[0] * factor, rgb[1] * factor, rgb[2] * factor);
}

// The bounds of the corners, and a check that the file held numbers; then the scale that fits
// the box, or the one given.
int placeModel(const ImportRequest& request, const SceneData& scene, Placement& place) {
    for (int k = 0; k < 3; k++) {
        place.lo[k] = HUGE_VAL;
        place.hi[k] = -HUGE_VAL;
    }
    for (const SourceTriangle& t : scene.triangles)
        for (const Corner& c : t.corners)
            for (int k = 0; k < 3; k++) {
                if (std::isnan(c.position[k]))
                    return fail(StatusUnreadable, "import",
                                shown(request.in) + " holds a coordinate that is no number");
                if (std::isinf(c.position[k]))
                    return fail(StatusDoesNotFit, "import",
                                shown(request.in) +
                                    " holds a coordinate too large for the library's floats "
                                    "(infinite)");
                place.lo[k] = std::min(place.lo[k], c.position[k]);
                place.hi[k] = std::max(place.hi[k], c.position[k]);
            }
    const Fit& fit = request.fit;
    place.scale = fit.scale;
    if (fit.box) {
        place.scale = 0;
        for (int k = 0; k < 3; k++)
            if (place.hi[k] > place.lo[k]) {
                double s = fit.size[k] / (place.hi[k] - place.lo[k]);
                place.scale = place.scale == 0 ? s : std::min(place.scale, s);
            }
        if (place.scale == 0) place.scale = 1; // every corner on one point
    }
    return StatusOK;
}

// Whole units in the modeller's axes. In a box, each axis is measured from the model's lowest
// point, so the largest extent lands exactly on the box's size, and the rounded model is then
// moved by whole units: a model imported again fits unchanged.
int roundCorners(const ImportRequest& request, const SceneData& scene, const Placement& place,
                 RoundedCorners& rounded) {
    const Fit& fit = request.fit;
    const std::vector<SourceTriangle>& source = scene.triangles;
    rounded.corners.resize(source.size());
    for (size_t i = 0; i < source.size(); i++)
        for (int c = 0; c < 3; c++)
            for (int k = 0; k < 3; k++) {
                double p = source[i].corners[c].position[k];
                double q = fit.box ? std::max(0.0, (p - place.lo[k]) * place.scale) + place.shift[k]
                                   : p * place.scale;
                if (!(std::fabs(q) < CoordinateLimit + 0.5))
                    return fail(StatusDoesNotFit, "import",
                                format("--scale %g puts a coordinate of %s at %.10g, outside "
                                       "+-%d",
                                       fit.scale, shown(request.in).c_str(), q, CoordinateLimit));
                int64_t whole = std::llround(q);
                rounded.corners[i][c][k] = whole;
                rounded.extent[k] = std::max(rounded.extent[k], whole);
            }
    return StatusOK;
}

// Engine vertices: X = x, Y = -y (the engine stores y negated), Z = -z (depth grows away from
// the viewer); merged where they round to the same point, in order of first use. Triangles
// left with a repeated corner are dropped.
int mergeVertices(const ImportRequest& request, const RoundedCorners& rounded, Mesh& mesh) {
    const Fit& fit = request.fit;
    std::map<std::array<int32_t, 3>, int32_t> index;
    std::set<std::array<int32_t, 3>> drawn;
    for (size_t i = 0; i < rounded.corners.size(); i++) {
        std::array<int32_t, 3> ids;
        for (int c = 0; c < 3; c++) {
            int64_t w[3];
            for (int k = 0; k < 3; k++)
                w[k] = fit.box ? rounded.corners[i][c][k] - rounded.offset[k]
                               : rounded.corners[i][c][k];
            int64_t d2 = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
            if (d2 >= int64_t(CoordinateLimit) * CoordinateLimit)
                return fail(StatusDoesNotFit, "import",
                            format("--scale %g puts a corner of %s %.0f from the origin; the "
                                   "engine takes less than %d",
                                   fit.scale, shown(request.in).c_str(), std::sqrt(double(d2)),
                                   CoordinateLimit));
            std::array<int32_t, 3> stored = {int32_t(w[0]), int32_t(-w[1]), int32_t(-w[2])};
            auto found = index.find(stored);
            if (found == index.end()) {
                found = index.emplace(stored, int32_t(index.size())).first;
                PolyPoint3D point{};
                Z3D_SetVertex(int(w[0]), int(w[1]), -int(w[2]), point);
                point.TX = point.X;
                point.TY = point.Y;
                point.TZ = point.Z;
                mesh.points.push_back(point);
            }
            ids[size_t(c)] = found->second;
        }
        if (ids[0] == ids[1] || ids[1] == ids[2] || ids[0] == ids[2]) {
            mesh.collapsed++;
            continue;
        }
        // A second triangle over the same corners (a back-to-back pair where a thin part
        // rounded flat, or a face given twice) draws nothing the first does not.
        std::array<int32_t, 3> sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        if (!drawn.insert(sorted).second) {
            mesh.repeated++;
            continue;
        }
        mesh.corners.push_back(ids);
        mesh.kept.push_back(i);
    }
    return StatusOK;
}

// Vertices used only by dropped triangles go too, keeping the order of the others.
void dropUnusedVertices(Mesh& mesh) {
    if (mesh.collapsed == 0 && mesh.repeated == 0) return;
    std::vector<int32_t> renumber(mesh.points.size(), -1);
    std::vector<PolyPoint3D> used;
    for (auto& ids : mesh.corners)
        for (auto& id : ids) {
            if (renumber[size_t(id)] < 0) {
                renumber[size_t(id)] = int32_t(used.size());
                used.push_back(mesh.points[size_t(id)]);
            }
            id = renumber[size_t(id)];
        }
    mesh.points = used;
}

void noteCollapsed(const ImportRequest& request, const Mesh& mesh) {
    if (const int r = mesh.repeated)
        note("import",
             format("note: %d triangle%s of %s lay on the same corners as another when "
                    "rounded and %s dropped",
                    r, r == 1 ? "" : "s", shown(request.in).c_str(), r == 1 ? "was" : "were"));
    const int n = mesh.collapsed;
    if (n == 0) return;
    note("import",
         format("note: %d triangle%s of %s collapsed to a line or point when rounded "
                "and %s dropped",
                n, n == 1 ? "" : "s", shown(request.in).c_str(), n == 1 ? "was" : "were"));
}

// The scene placed, rounded and merged into the model's vertices and triangles. With kept, the
// scene is placed as kept says instead of by its own bounds: a simplified scene keeps the full
// mesh's scale, middle and shift, so that it lies where the full mesh would.
int meshOf(const ImportRequest& request, const SceneData& scene, Placement& place, Mesh& mesh,
           const Placement* kept = nullptr) {
    place = Placement();
    mesh = Mesh();
    if (int status = placeModel(request, scene, place)) return status;
    if (kept) place = *kept;
    RoundedCorners rounded;
    if (int status = roundCorners(request, scene, place, rounded)) return status;
    for (int k = 0; k < 3; k++) {
        place.extent[k] = kept ? kept->extent[k] : rounded.extent[k];
        place.offset[k] = kept ? kept->offset[k] : request.fit.box ? rounded.extent[k] / 2 : 0;
        rounded.offset[k] = place.offset[k];
    }
    if (int status = mergeVertices(request, rounded, mesh)) return status;
    dropUnusedVertices(mesh);
    return StatusOK;
}

bool fits(const ImportRequest& request, const Mesh& mesh) {
    return mesh.corners.size() <= request.maxTriangles &&
           mesh.points.size() <= size_t(ModelCapacity);
}

// The merged model's triangles in the scene's axes and units, undoing the placement: what the
// likeness measure compares with the full mesh.
TriangleSource shapeOf(const ImportRequest& request, const Placement& place, const Mesh& mesh) {
    auto corners = std::make_shared<std::vector<std::array<std::array<double, 3>, 3>>>();
    for (const auto& ids : mesh.corners) {
        std::array<std::array<double, 3>, 3> t;
        for (int c = 0; c < 3; c++) {
            const PolyPoint3D& p = mesh.points[size_t(ids[size_t(c)])];
            const int64_t w[3] = {p.X, -int64_t(p.Y), -int64_t(p.Z)};
            for (int k = 0; k < 3; k++)
                t[size_t(c)][size_t(k)] =
                    request.fit.box
                        ? (double(w[k] + place.offset[k]) - place.shift[k]) / place.scale +
                              place.lo[k]
                        : double(w[k]) / place.scale;
        }
        corners->push_back(t);
    }
    TriangleSource shape;
    shape.count = corners->size();
    shape.corners = [corners](size_t i, double out[3][3]) {
        for (int c = 0; c < 3; c++)
            for (int k = 0; k < 3; k++) out[c][k] = (*corners)[i][size_t(c)][size_t(k)];
    };
    return shape;
}

// A simplified model's vertices moved to a neighbouring point of the grid, one at a time, where
// it then draws closer to the full mesh, within the full mesh's box (or the coordinate limit
// with --scale).
int refineVertices(const ImportRequest& request, const Placement& full,
                   const LikenessReference& reference, RefineMoves kinds, Mesh& mesh) {
    GridModel grid;
    for (const PolyPoint3D& p : mesh.points) grid.points.push_back({p.X, -p.Y, -p.Z});
    for (const auto& ids : mesh.corners) grid.triangles.push_back(ids);
    int32_t lo[3], hi[3];
    for (int k = 0; k < 3; k++) {
        // In a box the rounded model runs from -(E / 2) to E - E / 2; --scale keeps a margin
        // under the coordinate limit, which no distance from the origin may reach.
        lo[k] = request.fit.box ? -int32_t(full.offset[k]) : -CoordinateLimit / 2;
        hi[k] = request.fit.box ? int32_t(full.extent[k] - full.offset[k]) : CoordinateLimit / 2;
    }
    const auto toSource = [&](const int32_t w[3], double out[3]) {
        for (int k = 0; k < 3; k++)
            out[k] = request.fit.box
                         ? (double(w[k] + full.offset[k]) - full.shift[k]) / full.scale + full.lo[k]
                         : double(w[k]) / full.scale;
    };
    const int moves = refineOnGrid(grid, lo, hi, toSource, reference, 6, kinds);
    for (size_t v = 0; v < mesh.points.size(); v++) {
        PolyPoint3D& p = mesh.points[v];
        Z3D_SetVertex(grid.points[v][0], grid.points[v][1], -grid.points[v][2], p);
        p.TX = p.X;
        p.TY = p.Y;
        p.TZ = p.Z;
    }
    return moves;
}

// A model over the triangle limit (256, or --max-triangles) or over 256 vertices after merging
// is simplified from the scene's own triangles: each way of reducing it is tried with the most
// triangles that still fit once rounded and merged, and the one most alike to the full mesh
// is kept. The scene keeps its triangles.
int simplifyToFit(const ImportRequest& request, SceneData& scene, Placement& place, Mesh& mesh,
                  const LikenessReference& reference, Simplification& simplified,
                  std::vector<Attempt>& attempts) {
    if (fits(request, mesh)) return StatusOK;
    if (!request.maxGiven)
        note("import", format("note: %s has %zu vertices and %zu triangles after merging equal "
                              "vertices, more than a model's %d; it is simplified to fit "
                              "(--max-triangles N asks for fewer)",
                              shown(request.in).c_str(), mesh.points.size(), mesh.corners.size(),
                              ModelCapacity));
    // In a box the full mesh is simplified twice: as it lies, and moved first by the fraction
    // of a unit under which it rounds most alike (shape/offset.h), in its box and centred as
    // it was. The more alike of the two refined models is kept: the fraction that rounds the
    // full mesh best is not always the one that draws the simplified model best.
    std::vector<Placement> placements = {place};
    if (request.fit.box) {
        GridPlacement grid;
        grid.scale = place.scale;
        for (int k = 0; k < 3; k++) {
            grid.lo[k] = place.lo[k];
            grid.high[k] = request.fit.size[k] + 0.5 - (place.hi[k] - place.lo[k]) * place.scale;
        }
        // Centred as it was (offset), by the extent it had unshifted.
        Placement shifted = place;
        chooseShift(scene.triangles, grid, reference, shifted.shift);
        for (int k = 0; k < 3; k++) // the highest corner, shifted, rounds to the extent
            shifted.extent[k] =
                std::llround((place.hi[k] - place.lo[k]) * place.scale + shifted.shift[k]);
        if (shifted.shift[0] != 0 || shifted.shift[1] != 0 || shifted.shift[2] != 0)
            placements.push_back(shifted);
    }
    // A second judge of every alternative to the first (a move, another way, other moves): the
    // same views of both meshes turned to four other directions, which nothing is chosen or
    // refined by. An alternative is kept only when it is more alike in the views it was chosen
    // by and no less alike in these: one that only fits the fixed views better is no better.
    // One turned direction alone is a few hundred pixels on a small model, and chance ranks
    // two close results there.
    double middle[3];
    const double degree = std::acos(-1.0) / 180;
    for (int k = 0; k < 3; k++) middle[k] = (place.lo[k] + place.hi[k]) / 2;
    const TurnedLikeness turned(shapeOfTriangles(scene.triangles), middle,
                                {{40 * degree, 20 * degree},
                                 {-55 * degree, -30 * degree},
                                 {140 * degree, 35 * degree},
                                 {-125 * degree, 50 * degree}},
                                place.scale);
    // A part whose box is under one unit of the model across cannot show.
    const double smallest = request.fit.box ? 1 / place.scale : 1 / request.fit.scale;
    bool found = false;
    Kept kept;
    Placement keptPlace;
    Mesh keptMesh;
    Likeness keptLikeness, keptTurned;
    int keptMoves = 0;
    // Every attempt at each placement, for the report of the one kept.
    std::vector<std::vector<Attempt>> attemptsAt(placements.size());
    size_t keptAt = 0;
    for (size_t at = 0; at < placements.size(); at++) {
        const Placement& full = placements[at];
        // Candidates are judged as drawn: their own box laid over the full mesh's, so that one
        // that loses a part that reached the box's side shows it moved and scaled.
        const Rounding round = [&](const std::vector<SourceTriangle>& triangles) {
            Rounded r;
            SceneData tried;
            tried.triangles = triangles;
            Placement p;
            Mesh m;
            r.status = meshOf(request, tried, p, m, &full);
            if (r.status) return r;
            r.fits = fits(request, m) && !m.corners.empty();
            r.triangles = m.corners.size();
            r.vertices = m.points.size();
            if (r.fits) r.shape = shapeOf(request, full, m);
            return r;
        };
        // The import rounds (p - lo) x scale + shift in a box, p x scale otherwise.
        Grid grid;
        grid.unit = 1 / (request.fit.box ? full.scale : request.fit.scale);
        for (int k = 0; k < 3; k++)
            grid.origin[k] = request.fit.box ? full.lo[k] - full.shift[k] / full.scale : 0;
        FitChoice choice = chooseSimplification(scene.triangles, request.maxTriangles, smallest,
                                                grid, round, reference);
        if (choice.status) return choice.status;
        attemptsAt[at] = choice.attempts;
        // The kept strategy's result, then its alternative's (fit.h), each refined by moves
        // along the axes and then by moves to every neighbouring point: each reaches places
        // the other does not, as a greedy search does.
        for (const Kept* candidate : {&choice.kept, &choice.alternative}) {
            if (!candidate->found) continue;
            SceneData tried;
            tried.triangles = candidate->triangles;
            Placement p;
            Mesh rounded;
            if (int status = meshOf(request, tried, p, rounded, &full)) return status;
            for (RefineMoves kinds : {RefineMoves::Axes, RefineMoves::Neighbours}) {
                Mesh m = rounded;
                const int moves = refineVertices(request, full, reference, kinds, m);
                const TriangleSource shape = shapeOf(request, full, m);
                const Likeness likeness = reference.score(shape);
                const Likeness turnedLikeness = turned.score(shape);
                if (found &&
                    (!moreAlike(likeness, keptLikeness) || moreAlike(keptTurned, turnedLikeness)))
                    continue;
                found = true;
                kept = *candidate;
                keptPlace = p;
                keptMesh = std::move(m);
                keptLikeness = likeness;
                keptTurned = turnedLikeness;
                keptMoves = moves;
                keptAt = at;
            }
        }
    }
    if (!found)
        return fail(StatusDoesNotFit, "import",
                    format("%s does not fit %zu triangles and %d vertices even when simplified: "
                           "%zu vertices and %zu triangles are left after merging",
                           shown(request.in).c_str(), request.maxTriangles, ModelCapacity,
                           mesh.points.size(), mesh.corners.size()));
    attempts = attemptsAt[keptAt];
    simplified.before = scene.triangles.size();
    simplified.strategy = strategyName(kept.attempt.strategy);
    simplified.onGrid = kept.attempt.onGrid;
    scene.triangles.swap(kept.triangles);
    place = keptPlace;
    mesh = std::move(keptMesh);
    simplified.after = mesh.corners.size();
    simplified.moved = keptMoves;
    return StatusOK;
}

// A model holds at most 256 vertices and 256 triangles, and at least one triangle.
int checkCounts(const ImportRequest& request, const Mesh& mesh) {
    if (mesh.points.size() > size_t(ModelCapacity) || mesh.corners.size() > size_t(ModelCapacity))
        return fail(StatusDoesNotFit, "import",
                    format("%s has %zu vertices and %zu triangles after merging equal "
                           "vertices; a model holds at most %d of each",
                           shown(request.in).c_str(), mesh.points.size(), mesh.corners.size(),
                           ModelCapacity));
    if (mesh.corners.empty())
        return fail(StatusDoesNotFit, "import",
                    "every triangle of " + shown(request.in) +
                        " collapsed when rounded; try a larger --box");
    return StatusOK;
}

// A picture the model file carries, to be written as a raw texture beside the model.
struct EmbeddedTexture {
    std::string source; // its name in the model file ("*0")
    std::string path;   // the raw texture file
    std::string listed; // the name added to the list, or "" when it is not added
    int slot = -1;
    uint16_t texels[Z3D_TextureTexels];
};

// The slots given so far, and the embedded pictures to write.
struct TexturePlan {
    std::vector<std::string> slotNames; // without a list: the texture of each slot, lower case
    std::vector<EmbeddedTexture> embedded;
};

// The raw texture file for an embedded picture: beside the model, named after it and the
// picture ("house.vxm" and "*0" give "house-0.raw"); only letters, digits, '-' and '_' are kept
// of the picture's own name.
std::string embeddedRawPath(const ImportRequest& request, const std::string& texture) {
    std::string id;
    for (char c : texture[0] == '*' ? texture.substr(1) : stem(texture))
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') id += c;
    const size_t slash = request.out.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : request.out.substr(0, slash + 1);
    return folder + stem(request.out) + "-" + (id.empty() ? "picture" : id) + ".raw";
}

// The name under which the list finds the raw file: its file name when the list lies in the
// same folder, else its full path. Empty when that path holds white space, which would split
// it into two names.
std::string listedName(const TextureList& list, const std::string& rawPath) {
    const size_t slash = rawPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : rawPath.substr(0, slash + 1);
    const std::string file = rawPath.substr(folder.size());
    const size_t listSlash = list.path.rfind('/');
    const std::string listFolder =
        listSlash == std::string::npos ? "" : list.path.substr(0, listSlash + 1);
    std::string name = file;
    if (folder != listFolder) {
        char* real = realpath(folder.empty() ? "." : folder.c_str(), nullptr);
        if (!real) return "";
        name = std::string(real) + "/" + file;
        std::free(real);
    }
    for (char c : name)
        if (std::isspace(static_cast<unsigned char>(c))) return "";
    return name;
}

// The slot of a material's texture: its place in the list, or without a list the next free
// slot in the order the triangles first use the textures. A picture embedded in the model is
// turned into texels here and known by its raw file's name; with --add-textures one that the
// list lacks takes the next slot after the list's names. Prints the choice.
int textureSlot(const ImportRequest& request, Material& material, TexturePlan& plan) {
    if (material.slot >= 0) return StatusOK;
    EmbeddedTexture picture;
    const bool embedded = !material.embedded.empty();
    // Materials that share a picture share its slot: it is written once.
    for (size_t e = 0; embedded && e < plan.embedded.size(); e++)
        if (plan.embedded[e].source == material.texture) {
            material.slot = plan.embedded[e].slot;
            return StatusOK;
        }
    if (embedded) {
        // The reading process decoded the picture and turned it into texels.
        if (!material.pictureRead)
            return fail(StatusUnreadable, "import",
                        format("%s: cannot read its embedded picture %s: %s",
                               shown(request.in).c_str(), shown(material.texture).c_str(),
                               material.pictureProblem.c_str()));
        std::copy(material.texels.begin(), material.texels.end(), picture.texels);
        picture.source = material.texture;
        picture.path = embeddedRawPath(request, material.texture);
    }
    // Pictures travel between systems that differ on case (TEST.PNG in a model, test.raw in
    // the list), so names are compared without it.
    const std::string wanted = textureMatchKey(embedded ? picture.path : material.texture);
    if (request.haveList) {
        const TextureList& list = request.list;
        for (size_t s = 0; s < list.names.size() && material.slot < 0; s++)
            if (textureMatchKey(list.names[s]) == wanted) material.slot = int(s);
        for (const EmbeddedTexture& e : plan.embedded)
            if (material.slot < 0 && !e.listed.empty() && textureMatchKey(e.path) == wanted)
                material.slot = e.slot;
        if (material.slot < 0 && embedded && request.addTextures) {
            int added = 0;
            for (const EmbeddedTexture& e : plan.embedded) added += !e.listed.empty();
            material.slot = int(list.names.size()) + added;
            if (material.slot >= Z3D_TextureSlots || list.ignored > 0)
                return fail(StatusDoesNotFit, "import",
                            format("%s: the texture list %s has no free slot for its picture %s",
                                   shown(request.in).c_str(), shown(list.path).c_str(),
                                   shown(material.texture).c_str()));
            picture.listed = listedName(list, picture.path);
            if (picture.listed.empty())
                return fail(StatusDoesNotFit, "import",
                            format("%s cannot be named in the texture list %s: its path holds "
                                   "white space",
                                   shown(picture.path).c_str(), shown(list.path).c_str()));
        }
        if (material.slot < 0)
            return fail(
                StatusDoesNotFit, "import",
                format(
                    "%s: its texture %s is not in the texture list %s%s", shown(request.in).c_str(),
                    shown(material.texture).c_str(), shown(list.path).c_str(),
                    embedded ? (" (--add-textures adds it as " + shown(picture.path) + ")").c_str()
                             : ""));
    } else {
        std::vector<std::string>& names = plan.slotNames;
        auto known = std::find(names.begin(), names.end(), wanted);
        if (known == names.end()) {
            if (names.size() == size_t(Z3D_TextureSlots))
                return fail(StatusDoesNotFit, "import",
                            format("%s uses more than %d textures", shown(request.in).c_str(),
                                   Z3D_TextureSlots));
            names.push_back(wanted);
            known = names.end() - 1;
        }
        material.slot = int(known - names.begin());
    }
    if (embedded) {
        picture.slot = material.slot;
        plan.embedded.push_back(picture);
        std::printf("slot %d: %s, embedded, as %s\n", material.slot,
                    shown(material.texture).c_str(), shown(picture.path).c_str());
    } else {
        std::printf("slot %d: %s\n", material.slot, shown(material.texture).c_str());
    }
    return StatusOK;
}

// The model's triangles: corners, colours, texture slots and texels from the materials; then
// the header.
int buildModel(const ImportRequest& request, SceneData& scene, const Mesh& mesh, ModelData& model,
               TexturePlan& textures) {
    std::vector<Material>& materials = scene.materials;
    int flatForLackOfUv = 0;
    model.points = mesh.points;
    for (size_t n = 0; n < mesh.corners.size(); n++) {
        const SourceTriangle& t = scene.triangles[mesh.kept[n]];
        Material* material = t.material < materials.size() ? &materials[t.material] : nullptr;
        DeltaList3D tri{};
        // Corners 2 and 3 change places: counter-clockwise in the modeller's view is
        // clockwise on the engine's screen, whose rows grow downward.
        Z3D_SetDeltaList(mesh.corners[n][0], mesh.corners[n][2], mesh.corners[n][1], tri);
        Z3D_SetColor(material ? (material->flat ? material->flatColour : material->colour)
                              : rgb565FromUnit(NeutralGrey, NeutralGrey, NeutralGrey),
                     tri);
        if (material && !material->texture.empty() && !material->flat) {
            if (!t.hasUv) {
                flatForLackOfUv++;
            } else {
                if (int status = textureSlot(request, *material, textures)) return status;
                int32_t u[3], v[3];
                const double us[3] = {t.corners[0].uv[0], t.corners[1].uv[0], t.corners[2].uv[0]};
                const double vs[3] = {t.corners[0].uv[1], t.corners[1].uv[1], t.corners[2].uv[1]};
                texels(us, u);
                texels(vs, v);
                Z3D_SetDeltaUV(u[0], v[0], u[2], v[2], u[1], v[1], tri);
                Z3D_SetUseTexture(1, tri);
                Z3D_SetTexture(material->slot, tri);
            }
        }
        if (request.light && tri.UseTexture != 1) tri.Color = litColour(request, t, tri.Color);
        model.triangles.push_back(tri);
    }
    if (flatForLackOfUv > 0)
        note("import",
             format("note: %d triangle%s of textured materials in %s have no texture "
                    "coordinates and are filled flat",
                    flatForLackOfUv, flatForLackOfUv == 1 ? "" : "s", shown(request.in).c_str()));

    Model3D& h = model.header;
    h.PointCount = int32_t(model.points.size());
    h.PolyCount = int32_t(model.triangles.size());
    // Each axis at a stage of its own, X, Y, Z in turn, so that setting the angles alone turns
    // the model.
    h.RotXStage = 1;
    h.RotYStage = 2;
    h.RotZStage = 3;
    h.CenterX = 160;
    h.CenterY = 120;
    h.DepthSort = 1;
    return StatusOK;
}

// The files the import reads for the scene: IN, what the library read for it (material
// libraries, buffers, pictures) and the pictures its materials name, found from IN's folder.
// The texture list, which --add-textures also writes, is checked on its own.
std::vector<std::string> filesRead(const ImportRequest& request, const SceneData& scene) {
    std::vector<std::string> inputs = {request.in};
    inputs.insert(inputs.end(), scene.read.begin(), scene.read.end());
    const size_t slash = request.in.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : request.in.substr(0, slash + 1);
    for (const Material& m : scene.materials)
        if (!m.texture.empty() && m.embedded.empty() && m.texture[0] != '*')
            inputs.push_back(m.texture[0] == '/' ? m.texture : folder + m.texture);
    return inputs;
}

// Every output at once, or none: the embedded pictures as raw textures beside the model, the
// list with the names --add-textures adds, the normals, the report and the silhouettes when
// asked for, and the model. None may be a file the import read.
int writeOutputs(const ImportRequest& request, const SceneData& scene, const TexturePlan& plan,
                 const ModelData& model, const std::string& report, const std::string& views) {
    const std::vector<uint8_t> bytes = modelBytes(model);
    std::vector<OutputFile> outputs = {{request.out, std::string(bytes.begin(), bytes.end())}};
    if (!request.normals.empty()) {
        const std::vector<CullVector3D> normals = cullingNormals(model);
        const char* data = reinterpret_cast<const char*>(normals.data());
        outputs.push_back(
            {request.normals, std::string(data, normals.size() * sizeof(CullVector3D))});
    }
    if (!request.report.empty()) outputs.push_back({request.report, report});
    if (!request.views.empty()) outputs.push_back({request.views, views});
    std::vector<std::string> added;
    for (const EmbeddedTexture& e : plan.embedded) {
        const std::vector<unsigned char> raw = rawTextureBytes(e.texels);
        outputs.push_back({e.path, std::string(raw.begin(), raw.end()), true});
        if (!e.listed.empty()) added.push_back(e.listed);
    }
    std::vector<std::string> names;
    for (const OutputFile& o : outputs) names.push_back(o.path);
    // No output may replace a file the import read, nor the texture list, which only
    // --add-textures rewrites (and which in turn may be no file the scene was read from).
    if (int status = refuseOverlaps("import", filesRead(request, scene), names)) return status;
    if (request.haveList) {
        if (int status = refuseOverlaps("import", {request.list.path}, names)) return status;
    }
    std::string error;
    if (!added.empty()) {
        std::string list;
        if (!textureListWithNames(request.list, added, list, error))
            return fail(StatusUnreadable, "import", error);
        if (int status = refuseOverlaps("import", filesRead(request, scene), {request.list.path}))
            return status;
        outputs.push_back({request.list.path, list});
    }
    if (!replaceFiles(outputs, error)) return fail(StatusCannotWrite, "import", error);
    for (size_t k = 0; k < added.size(); k++)
        std::printf("%s: added %s as slot %zu\n", shown(request.list.path).c_str(),
                    shown(added[k]).c_str(), request.list.names.size() + k);
    return StatusOK;
}

// One line on standard output: the counts, the stored bounds and the scale.
void printSummary(const ImportRequest& request, const ModelData& model, const Placement& place,
                  const Simplification& simplified, const Likeness& likeness) {
    if (simplified.before > 0)
        std::printf("%s: simplified from %zu to %zu triangles, %s%s, %d vertex moves of a unit\n",
                    shown(request.in).c_str(), simplified.before, simplified.after,
                    simplified.strategy, simplified.onGrid ? " on the model's grid" : "",
                    simplified.moved);
    if (place.shift[0] != 0 || place.shift[1] != 0 || place.shift[2] != 0)
        std::printf("%s: moved by %g, %g, %g of a unit on x, y, z before rounding, where its "
                    "full mesh rounds most alike\n",
                    shown(request.in).c_str(), place.shift[0], place.shift[1], place.shift[2]);
    int textured = 0;
    for (const DeltaList3D& t : model.triangles) textured += t.UseTexture == 1;
    int32_t bl[3], bh[3];
    for (int k = 0; k < 3; k++) {
        bl[k] = bh[k] = 0;
        for (size_t i = 0; i < model.points.size(); i++) {
            const int32_t c[3] = {model.points[i].X, model.points[i].Y, model.points[i].Z};
            bl[k] = i == 0 ? c[k] : std::min(bl[k], c[k]);
            bh[k] = i == 0 ? c[k] : std::max(bh[k], c[k]);
        }
    }
    std::printf("%s: %d vertices, %d triangles (%d textured), X %d..%d Y %d..%d Z %d..%d as "
                "stored, %g units per unit of %s\n",
                shown(request.out).c_str(), model.header.PointCount, model.header.PolyCount,
                textured, bl[0], bh[0], bl[1], bh[1], bl[2], bh[2], place.scale,
                shown(request.in).c_str());
    std::printf("%s: likeness %.3f, the silhouette overlap with the full mesh in its worst view "
                "(%s) of %zu\n",
                shown(request.out).c_str(), likeness.worst, likeness.worstView,
                likeness.views.size());
}

// --views OUT.png: for each view from left to right, the full mesh's silhouette above the
// model's, white on black, with grey where the model covers what the full mesh does not.
std::string viewsPicture(const LikenessReference& reference, const TriangleSource& model) {
    const size_t count = likenessViews().size();
    const int side = reference.side();
    const int width = side * int(count), height = side * 2;
    std::vector<unsigned char> grey(size_t(width) * size_t(height), 0);
    for (size_t v = 0; v < count; v++) {
        const Silhouette full = reference.full(v), drawn = reference.draw(model, v);
        for (int y = 0; y < side; y++)
            for (int x = 0; x < side; x++) {
                const size_t i = size_t(y) * size_t(side) + size_t(x);
                const size_t column = v * size_t(side) + size_t(x);
                grey[size_t(y) * size_t(width) + column] = full.covered[i] ? 255 : 0;
                grey[size_t(y + side) * size_t(width) + column] =
                    drawn.covered[i] ? (full.covered[i] ? 255 : 128) : 0;
            }
    }
    std::vector<unsigned char> rgb(grey.size() * 3), png;
    for (size_t i = 0; i < grey.size(); i++) rgb[i * 3] = rgb[i * 3 + 1] = rgb[i * 3 + 2] = grey[i];
    encodePicture(PictureFormat::Png, width, height, 3, rgb.data(), png);
    return std::string(png.begin(), png.end());
}

// --report FILE: the likeness view by view, and what each way of simplifying came to.
std::string reportText(const ImportRequest& request, const Simplification& simplified,
                       const Likeness& likeness, const std::vector<Attempt>& attempts,
                       const ModelData& model) {
    std::string text = "input " + shown(request.in) + "\noutput " + shown(request.out) + "\n";
    text += format("triangles %d\nvertices %d\n", model.header.PolyCount, model.header.PointCount);
    if (simplified.before > 0)
        text += format("simplified from %zu, %s\n", simplified.before, simplified.strategy);
    for (const ViewLikeness& v : likeness.views)
        text += format("view %s %.4f\n", v.view, v.overlap);
    text += format("worst %.4f %s\n", likeness.worst, likeness.worstView);
    for (const Attempt& a : attempts)
        if (a.fits)
            text += format("tried %s%s: %zu triangles, worst %.4f (%s)\n", strategyName(a.strategy),
                           a.onGrid ? " on the grid" : "", a.triangles, a.likeness.worst,
                           a.likeness.worstView);
        else
            text += format("tried %s%s: does not fit\n", strategyName(a.strategy),
                           a.onGrid ? " on the grid" : "");
    return text;
}

} // namespace

int runImport(int argc, char** argv, int first) {
    Arguments args;
    int status = StatusOK;
    if (!startCommand(argc, argv, first, "import",
                      {"box", "scale", "textures", "normals", "report", "views", "max-triangles",
                       "max-memory", "max-file-size", "max-cpu-seconds", "up", "rotate", "light",
                       "ambient"},
                      {"allow-outside", "add-textures"}, ImportHelp, ImportStatuses, args, status))
        return status;
    ImportRequest request;
    if ((status = parseImportRequest(args, request))) return status;
    if ((status = refuseOverlaps("import", inputsOf(args), outputsOf(request)))) return status;
    if ((status = readTextureListOption(args, "import", request.list))) return status;
    // Everything from here on, this process's share of the reading included, within the limits.
    boundWork("import", request.in, request.limits);
    SceneData scene;
    if ((status = readInput(request, scene))) return status;
    chargeCpuSeconds(scene.readCpuSeconds); // one CPU-time limit for the file in all
    const std::string upAxis = orientScene(request, scene);
    Placement place;
    Mesh mesh;
    if ((status = meshOf(request, scene, place, mesh))) return status;
    // The full mesh's silhouettes, drawn before simplifying replaces its triangles, one pixel
    // for each unit of the model.
    const LikenessReference reference(shapeOfTriangles(scene.triangles), place.scale);
    Simplification simplified;
    std::vector<Attempt> attempts;
    if ((status = simplifyToFit(request, scene, place, mesh, reference, simplified, attempts)))
        return status;
    const Placement fullPlace = place; // a simplified scene's is the full mesh's
    noteCollapsed(request, mesh);
    if ((status = checkCounts(request, mesh))) return status;
    const Likeness likeness = reference.score(shapeOf(request, fullPlace, mesh));
    settleTextures(request.in, request.haveList ? &request.list : nullptr, scene, mesh.kept);
    ModelData model;
    TexturePlan textures;
    if ((status = buildModel(request, scene, mesh, model, textures))) return status;
    const std::string report = reportText(request, simplified, likeness, attempts, model);
    const std::string views =
        request.views.empty() ? "" : viewsPicture(reference, shapeOf(request, fullPlace, mesh));
    if ((status = writeOutputs(request, scene, textures, model, report, views))) return status;
    std::printf("%s: %s\n", shown(request.in).c_str(), upAxis.c_str());
    printSummary(request, model, place, simplified, likeness);
    return StatusOK;
}

} // namespace ostra
