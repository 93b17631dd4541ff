// ostra info: what a model file holds, and whether the engine and the designer can take it.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include <unistd.h>

#include "commands.h"
#include "common.h"

namespace ostra {

namespace {

// Reads one model file, prints what it holds and ends with a verdict. The header is read first on
// its own, and a file of impossible length stops the command before anything is printed. Header
// problems are then gathered in a list, and the vertices and triangles are loaded, summarised and
// checked only once the counts are in range and agree with the length. The gathered list is
// printed at the end and decides the exit status.
const char* const InfoStatuses =
    "Exit status:\n"
    "  0  the model is sound\n"
    "  1  the model was read but fails a check, each listed as a problem line\n"
    "  2  bad arguments\n"
    "  3  the file cannot be opened or read, is not a regular file, or has a length no model\n"
    "     file has (under 60 bytes, or not 60 and a multiple of 24)\n";

const char* const InfoHelp =
    "Usage: ostra info MODEL.vxm\n"
    "\n"
    "Prints the header fields, the counts, the bounding box and the largest distance from the\n"
    "origin, then checks what the engine and the designer rely on:\n"
    "  - the file is 60 + 24 x PointCount + 48 x PolyCount bytes long;\n"
    "  - PointCount and PolyCount lie in 0..256;\n"
    "  - every corner P1, P2, P3 is below PointCount;\n"
    "  - every texture coordinate U1..V3 lies in 0..31;\n"
    "  - TextureNo lies in 0..63 wherever UseTexture is not 0;\n"
    "  - every coordinate X, Y, Z lies within +-32767, and every vertex lies less than 32767\n"
    "    from the origin;\n"
    "  - an angle whose axis has a stage (1, 2 or 3) lies in 0..359.\n"
    "Each failed check is printed as a line \"problem ...\".\n"
    "\n";

// Signed 64-bit sizes keep the arithmetic below exact: a negative count from a damaged header
// lowers the total instead of wrapping round to a huge one.
constexpr int64_t HeaderBytes = sizeof(Model3D);
constexpr int64_t PointBytes = sizeof(PolyPoint3D);
constexpr int64_t TriangleBytes = sizeof(DeltaList3D);

void printHeader(const Model3D& h) {
    std::printf("PointCount  %d\nPolyCount   %d\n", h.PointCount, h.PolyCount);
    std::printf("RotXStage   %d  AngleX %d\n", h.RotXStage, h.AngleX);
    std::printf("RotYStage   %d  AngleY %d\n", h.RotYStage, h.AngleY);
    std::printf("RotZStage   %d  AngleZ %d\n", h.RotZStage, h.AngleZ);
    std::printf("Reserved    %d %d %d\n", h.Reserved[0], h.Reserved[1], h.Reserved[2]);
    std::printf("CenterX     %d\nCenterY     %d\n", h.CenterX, h.CenterY);
    std::printf("DepthSort   %d\nBackCull    %d\n", h.DepthSort, h.BackCull);
}

void printContents(const ModelData& model) {
    int textured = 0;
    // A set drops repeats and iterates in ascending order, so triangles using slots 5, 2 and 5
    // count as 3 textured and print as (slots 2 5).
    std::set<int> slots;
    for (const DeltaList3D& t : model.triangles)
        if (t.UseTexture == 1) {
            textured++;
            slots.insert(t.TextureNo);
        }
    std::printf("triangles   %d flat, %d textured", int(model.triangles.size()) - textured,
                textured);
    if (!slots.empty()) {
        std::printf(" (slots");
        for (int slot : slots) std::printf(" %d", slot);
        std::printf(")");
    }
    std::printf("\n");
    // Without a vertex lo and hi would never be filled, so the function must leave before they are
    // printed.
    if (model.points.empty()) {
        std::printf("bounds      none (no vertices)\n");
        return;
    }
    int32_t lo[3], hi[3];
    long double farthest = -1; // squares of coordinates up to 2^31 pass 64 bits
    size_t farthestIndex = 0;
    for (size_t i = 0; i < model.points.size(); i++) {
        const PolyPoint3D& p = model.points[i];
        const int32_t c[3] = {p.X, p.Y, p.Z};
        for (int k = 0; k < 3; k++) {
            // The first vertex seeds both ends; starting from 0 instead would stretch the box to
            // the origin for a model that lies wholly to one side.
            lo[k] = i == 0 ? c[k] : std::min(lo[k], c[k]);
            hi[k] = i == 0 ? c[k] : std::max(hi[k], c[k]);
        }
        const long double d2 =
            (long double)p.X * p.X + (long double)p.Y * p.Y + (long double)p.Z * p.Z;
        // A strict comparison keeps the first of equally distant vertices: (3, 4, 0) followed by
        // (0, 0, 5) both give 25, so vertex 0 is named, at 5.0.
        if (d2 > farthest) {
            farthest = d2;
            farthestIndex = i;
        }
    }
    std::printf("bounds      X %d..%d  Y %d..%d  Z %d..%d (Y as stored: negative is up)\n", lo[0],
                hi[0], lo[1], hi[1], lo[2], hi[2]);
    std::printf("farthest    vertex %zu, %.1f from the origin\n", farthestIndex,
                double(std::sqrt(farthest)));
}

} // namespace

int runInfo(int argc, char** argv, int first) {
    Arguments args;
    int status = StatusOK;
    if (!startCommand(argc, argv, first, "info", {}, {}, InfoHelp, InfoStatuses, args, status))
        return status;
    if (args.operands.size() != 1)
        return fail(StatusUsage, "info", "needs one model file; see ostra info --help");
    const std::string& path = args.operands[0];

    std::string error;
    uint64_t fileSize = 0;
    int fd = openRegularFile(path, fileSize, error);
    if (fd < 0) return fail(StatusUnreadable, "info", error);
    const int64_t size = int64_t(fileSize);
    Model3D header{};
    // The length is tested before pread, so a file too short for a header is not read and fails on
    // its length below, not as a read error.
    const bool haveHeader =
        size >= HeaderBytes && pread(fd, &header, sizeof header, 0) == ssize_t(sizeof header);
    // Closed ahead of the checks, so no return below has to release it; loadModel is given the
    // path, not this descriptor.
    close(fd);
    // Every model file is the header and whole records of 24 and 48 bytes, 48 being two 24s.
    if (size < HeaderBytes || (size - HeaderBytes) % PointBytes != 0)
        return fail(StatusUnreadable, "info",
                    format("%s is not a model file: it is %lld bytes, and a model file is 60 bytes "
                           "and a multiple of 24 more",
                           shown(path).c_str(), (long long)size));
    if (!haveHeader)
        return fail(StatusUnreadable, "info",
                    "cannot read " + shown(path) + ": " + std::strerror(errno));

    std::vector<std::string> problems;
    std::printf("file        %s, %lld bytes\n", shown(path).c_str(), (long long)size);
    {
        printHeader(header);
        const int32_t counts[2] = {header.PointCount, header.PolyCount};
        const char* names[2] = {"PointCount", "PolyCount"};
        bool countsFit = true;
        for (int k = 0; k < 2; k++)
            if (counts[k] < 0 || counts[k] > ModelCapacity) {
                problems.push_back(
                    format("%s %d is outside 0..%d", names[k], counts[k], ModelCapacity));
                countsFit = false;
            }
        // With 8 points and 12 triangles this is 60 + 192 + 576 = 828. The earlier test for a
        // multiple of 24 cannot see a wrong count, so the exact total is compared here.
        int64_t expected =
            HeaderBytes + PointBytes * header.PointCount + TriangleBytes * header.PolyCount;
        bool sizeFits = size == expected;
        if (!sizeFits && header.PointCount >= 0 && header.PolyCount >= 0)
            problems.push_back(format("the file is %lld bytes; the counts need 60 + 24 x %d + "
                                      "48 x %d = %lld",
                                      (long long)size, header.PointCount, header.PolyCount,
                                      (long long)expected));
        // Both must hold before loading: 300 points in a file of 7260 bytes fit the length but
        // pass the capacity, so the contents are neither loaded nor printed.
        if (countsFit && sizeFits) {
            ModelData model;
            // A failure here becomes a problem line, so the command ends with StatusUnsound
            // instead of StatusUnreadable.
            if (loadModel(path, model, error) != StatusOK) {
                problems.push_back(error);
            } else {
                printContents(model);
                for (const Problem& problem : checkModel(model)) problems.push_back(problem.text);
            }
        }
    }

    for (const std::string& problem : problems) std::printf("problem     %s\n", problem.c_str());
    if (problems.empty()) {
        std::printf("sound       yes\n");
        return StatusOK;
    }
    std::printf("sound       no\n");
    return fail(StatusUnsound, "info",
                format("%s fails %zu check%s", shown(path).c_str(), problems.size(),
                       problems.size() == 1 ? "" : "s"));
}

} // namespace ostra
