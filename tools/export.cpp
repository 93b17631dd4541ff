// ostra export: a model file to Wavefront OBJ with its MTL, for general modellers.
#include <cstdio>
#include <map>
#include <utility>

#include "commands.h"
#include "common.h"

namespace ostra {

namespace {

// Turns a loaded model into OBJ and MTL text held in memory, then hands both to one replace call,
// so nothing is written until every earlier stage has passed. The driver at the end runs the
// stages in order and stops at the first status that is not StatusOK. The material table ties the
// two texts together: it is collected once from the triangles, and both builders form material
// names from the same slot and colour pairs, so a usemtl line finds its newmtl. A change to a
// name's format therefore has to be made in both builders.
const char* const ExportHelp =
    "Usage: ostra export MODEL.vxm OUT.obj [--textures LIST]\n"
    "\n"
    "Writes the model as OUT.obj and its materials as OUT.mtl beside it (a symbolic link at\n"
    "OUT.mtl is replaced, never followed), the inverse of ostra import: x = X,\n"
    "y = -(stored Y), z = -Z, so y points up and z towards the viewer.\n"
    "Triangles keep their order and vertices their numbering; each face lists P1, P3, P2,\n"
    "counter-clockwise seen from its front as modellers expect, where the model runs\n"
    "clockwise on the screen.\n"
    "Materials:\n"
    "  - a flat triangle (UseTexture not 1) gets the material colour_RRRR (its RGB565 colour\n"
    "    in hex) with Kd = red / 31, green / 63, blue / 31;\n"
    "  - a textured triangle gets slotN_RRRR, with its colour as Kd (kept for the triangle's\n"
    "    Color) and map_Kd naming the texture of slot N: with --textures LIST (the designer's\n"
    "    list format), the list's Nth name with the extension .png (\"ostra texture\" makes\n"
    "    that picture from the raw file); without a list, slotN.png.\n"
    "Texture coordinates are vt u v with u = U / 31 and v = 1 - V / 31.\n"
    "A model whose corners name missing vertices is refused; \"ostra info\" lists the faults.\n"
    "\n";

const char* const ExportStatuses =
    "Exit status:\n"
    "  0  done\n"
    "  2  bad arguments, or an output that is an input\n"
    "  3  the model or the texture list cannot be opened or read\n"
    "  4  the model's counts pass 256, or its corners name missing vertices\n"
    "  5  an output could not be written (no old file is changed)\n";

// The file name without its folder, as an MTL line names it.
std::string baseName(const std::string& path) {
    // The MTL is written beside the OBJ, so the mtllib line needs the bare name: "out/house.mtl"
    // gives "house.mtl", and a path without a slash comes back whole.
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---------------------------------------------------------------------------------------------
// The stages of an export, in the order the driver runs them. Each returns StatusOK to go on,
// or the status to exit with once it has printed its message.
// ---------------------------------------------------------------------------------------------

struct ExportRequest {
    std::string in, out, mtlPath;
    TextureList list;
};

// Materials in order of first use (flat ones by colour, textured ones by slot and colour) and
// the texture coordinates the textured triangles use, each numbered once.
struct MaterialTable {
    std::map<std::pair<int, int>, int> index; // (slot or -1, colour) -> number
    // Entry n is the key that index maps to n. The map iterates in sorted order, so this vector is
    // what preserves the order of first use.
    std::vector<std::pair<int, int>> materials;
    std::map<std::pair<int, int>, int> texelIndex; // (U, V) -> vt number, from 1
    // Entry n carries vt number n + 1, because OBJ counts from 1.
    std::vector<std::pair<int, int>> texels;
};

// A flat triangle gets slot -1 whatever its TextureNo holds, so flat triangles of one colour share
// one material.
std::pair<int, int> materialKey(const DeltaList3D& t) {
    return {t.UseTexture == 1 ? t.TextureNo : -1, t.Color};
}

// Fills in the paths only; the driver reads the texture list later, once the outputs are known not
// to overlap the inputs.
int parseExportRequest(const Arguments& args, ExportRequest& request) {
    const char* const name = "export";
    if (args.operands.size() != 2)
        return fail(StatusUsage, name,
                    "needs a model file and an OBJ file; see ostra export "
                    "--help");
    request.in = args.operands[0];
    request.out = args.operands[1];
    request.mtlPath = withExtension(request.out, ".mtl");
    // Reached when OUT itself already ends in .mtl: both texts would then go to one path.
    if (request.mtlPath == request.out)
        return fail(StatusUsage, name,
                    "the OBJ file " + request.out + " would overwrite its own MTL");
    return StatusOK;
}

// The model, refused where a corner names no vertex.
int loadSoundModel(const ExportRequest& request, ModelData& model) {
    std::string error;
    if (int status = loadModel(request.in, model, error)) return fail(status, "export", error);
    // Only structural problems stop the export; other faults checkModel reports are passed over
    // without a message.
    for (const Problem& problem : checkModel(model))
        if (problem.structural)
            return fail(StatusDoesNotFit, "export",
                        shown(request.in) + ": " + problem.text + "; \"ostra info " +
                            shown(request.in) + "\" lists all faults");
    return StatusOK;
}

MaterialTable collectMaterials(const ModelData& model) {
    MaterialTable table;
    for (const DeltaList3D& t : model.triangles) {
        std::pair<int, int> key = materialKey(t);
        // The number offered is the table's size before the push, so it equals the key's position;
        // emplace leaves a known key alone. Keys A, B, A get numbers 0, 1, 0.
        if (table.index.emplace(key, int(table.materials.size())).second)
            table.materials.push_back(key);
        // Texture coordinates of flat triangles are left out, since their faces name no vt and the
        // lines would go unused.
        if (t.UseTexture != 1) continue;
        const std::pair<int, int> uv[3] = {{t.U1, t.V1}, {t.U2, t.V2}, {t.U3, t.V3}};
        for (const auto& p : uv)
            if (table.texelIndex.emplace(p, int(table.texels.size()) + 1).second)
                table.texels.push_back(p);
    }
    return table;
}

std::string mtlText(const ExportRequest& request, const MaterialTable& table) {
    const TextureList& list = request.list;
    std::string mtl = "# " + shown(request.in) + ", written by ostra export\n";
    int unlisted = 0;
    for (const auto& m : table.materials) {
        double kd[3];
        // Colour F800 has red level 31 and the others 0, giving Kd 1 0 0.
        unitFromRgb565(uint16_t(m.second), kd);
        if (m.first < 0) {
            mtl +=
                format("\nnewmtl colour_%04X\nKd %.9g %.9g %.9g\n", m.second, kd[0], kd[1], kd[2]);
            continue;
        }
        std::string picture;
        // With three names, slot 2 takes the third and slot 3 falls through to slot3.png.
        if (m.first < int(list.names.size())) {
            picture = withExtension(list.names[size_t(m.first)], ".png");
        } else {
            picture = format("slot%d.png", m.first);
            // Adds 1 only when a list was given. Materials are counted, not slots: slot 5 used in
            // two colours counts twice.
            unlisted += !list.path.empty();
        }
        mtl += format("\nnewmtl slot%d_%04X\nKd %.9g %.9g %.9g\nmap_Kd %s\n", m.first, m.second,
                      kd[0], kd[1], kd[2], picture.c_str());
    }
    if (unlisted > 0)
        note("export",
             format("note: %d textured material%s use slots beyond the %zu names of %s", unlisted,
                    unlisted == 1 ? "" : "s", list.names.size(), shown(list.path).c_str()));
    return mtl;
}

std::string objText(const ExportRequest& request, const ModelData& model,
                    const MaterialTable& table) {
    std::string obj = format("# %s, written by ostra export: %d vertices, %d triangles\n"
                             "mtllib %s\n",
                             shown(request.in).c_str(), model.header.PointCount,
                             model.header.PolyCount, baseName(request.mtlPath).c_str());
    // Widened before negating, because the lowest 32-bit value has no positive counterpart in 32
    // bits. A stored Y of -24 is written as 24.
    for (const PolyPoint3D& p : model.points)
        obj += format("v %d %lld %lld\n", p.X, -(long long)p.Y, -(long long)p.Z);
    // Written in table order, which is what makes the vt numbers right. V counts from the top row,
    // so V = 0 becomes 1 and V = 31 becomes 0.
    for (const auto& uv : table.texels)
        obj += format("vt %.9g %.9g\n", uv.first / 31.0, 1 - uv.second / 31.0);
    // Matches no material number, so the first triangle writes its usemtl line.
    int current = -1;
    for (const DeltaList3D& t : model.triangles) {
        const std::pair<int, int> key = materialKey(t);
        // Throws if the key is absent, so the table must have been collected from this same model.
        const int m = table.index.at(key);
        // Triangles are not grouped by material, to keep their order: materials 0, 1, 0 in turn
        // give three usemtl lines.
        if (m != current) {
            obj += key.first < 0 ? format("usemtl colour_%04X\n", key.second)
                                 : format("usemtl slot%d_%04X\n", key.first, key.second);
            current = m;
        }
        // P1, P3, P2: the model's clockwise winding on the screen is counter-clockwise in the
        // modeller's view.
        auto vt = [&](int32_t u, int32_t v) { return table.texelIndex.at({u, v}); };
        // Each corner's texture coordinates move with its vertex when the second and third change
        // places. Vertex numbers are stored from 0, so corners 0, 1, 2 are written as 1, 3, 2.
        if (t.UseTexture == 1)
            obj += format("f %d/%d %d/%d %d/%d\n", t.P1 + 1, vt(t.U1, t.V1), t.P3 + 1,
                          vt(t.U3, t.V3), t.P2 + 1, vt(t.U2, t.V2));
        else
            obj += format("f %d %d %d\n", t.P1 + 1, t.P3 + 1, t.P2 + 1);
    }
    return obj;
}

int writeFiles(const ExportRequest& request, const std::string& mtl, const std::string& obj) {
    std::string error;
    // The material library's name is made up from OUT's: a link there is replaced.
    if (!replaceFiles({{request.out, obj, false}, {request.mtlPath, mtl, true}}, error))
        return fail(StatusCannotWrite, "export", error);
    return StatusOK;
}

} // namespace

int runExport(int argc, char** argv, int first) {
    Arguments args;
    int status = StatusOK;
    if (!startCommand(argc, argv, first, "export", {"textures"}, {}, ExportHelp, ExportStatuses,
                      args, status))
        return status;
    ExportRequest request;
    if ((status = parseExportRequest(args, request))) return status;
    // The MTL path is checked too: the user never typed it, yet it could name one of the inputs.
    if ((status = refuseOverlaps("export", inputsOf(args), {request.out, request.mtlPath})))
        return status;
    if ((status = readTextureListOption(args, "export", request.list))) return status;
    ModelData model;
    if ((status = loadSoundModel(request, model))) return status;
    const MaterialTable table = collectMaterials(model);
    const std::string mtl = mtlText(request, table);
    const std::string obj = objText(request, model, table);
    if ((status = writeFiles(request, mtl, obj))) return status;
    // Printed only once both files are in place.
    std::printf("%s, %s: %d vertices, %d triangles, %zu materials\n", shown(request.out).c_str(),
                shown(request.mtlPath).c_str(), model.header.PointCount, model.header.PolyCount,
                table.materials.size());
    return StatusOK;
}

} // namespace ostra
