// ostra import: a modeller's file, read through the Open Asset Import Library, to a model file.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "commands.h"
#include "common.h"

namespace ostra {

namespace {

const char* const ImportHelp =
    "Usage: ostra import IN OUT.vxm [--box SIZE | --box W,H,D | --scale F] [--textures LIST]\n"
    "                    [--normals OUT.nrm]\n"
    "\n"
    "Reads IN in any format of the Open Asset Import Library (Wavefront OBJ with its MTL,\n"
    "glTF 2.0, ...), applies the scene's node transforms, triangulates, and writes a model:\n"
    "  - axes: x right, y up and z towards the viewer in IN become X, up and depth away from\n"
    "    the viewer in the engine (X = x, stored Y = -y, Z = -z), a turn, not a mirror;\n"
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
    "    triangles textured: TextureNo is the slot of the texture in --textures LIST (a list\n"
    "    in the designer's format, matched by file name without folder and extension, so\n"
    "    brick.png matches brick.raw), or without a list the textures take slots 0, 1, 2 ...\n"
    "    in the order the triangles first use them;\n"
    "  - texture coordinates (0..1 across the picture, v up from its bottom as modellers\n"
    "    give it) become texels U = round(u x 31) and V = round((1 - v) x 31), V counted\n"
    "    from the top row; a triangle lying wholly in one repeat of the picture is moved\n"
    "    into the first, and what still lies outside is clamped;\n"
    "  - the header: no turns, CenterX 160, CenterY 120 (the screen's middle), DepthSort 1,\n"
    "    BackCull 0; each vertex's TX, TY, TZ start equal to X, Y, Z.\n"
    "A model of more than 256 vertices or 256 triangles (after merging) is refused.\n"
    "\n"
    "--normals OUT.nrm also writes culling normals: PolyCount records of 16 bytes (NX, NY, NZ,\n"
    "Visible = 1, little-endian int32), index-parallel to the triangles, ready to be read into\n"
    "a program's CullVector3D array. They follow the engine's culling, which draws a triangle\n"
    "when its turned normal points away from the viewer: N = (P2 - P1) x (P3 - P1) in the\n"
    "stored coordinates, which for the clockwise winding points into the model, scaled down\n"
    "by a whole divisor where a component would pass +-32767.\n"
    "\n";

constexpr double DefaultBox = 48;

struct Corner {
    double position[3];
    double uv[2];
};

struct SourceTriangle {
    Corner corners[3];
    bool hasUv;
    unsigned material;
};

struct Material {
    uint16_t colour = 0;
    std::string texture; // empty: flat
    int slot = -1;       // the texture's slot, once a triangle uses it
};

void collect(const aiScene* scene, const aiNode* node, const aiMatrix4x4& parent,
             std::vector<SourceTriangle>& out, int& skipped) {
    const aiMatrix4x4 transform = parent * node->mTransformation;
    for (unsigned m = 0; m < node->mNumMeshes; m++) {
        const aiMesh* mesh = scene->mMeshes[node->mMeshes[m]];
        const bool hasUv = mesh->HasTextureCoords(0);
        for (unsigned f = 0; f < mesh->mNumFaces; f++) {
            const aiFace& face = mesh->mFaces[f];
            if (face.mNumIndices != 3) {
                skipped++; // points and lines
                continue;
            }
            SourceTriangle t;
            t.hasUv = hasUv;
            t.material = mesh->mMaterialIndex;
            for (int k = 0; k < 3; k++) {
                const aiVector3D p = transform * mesh->mVertices[face.mIndices[k]];
                t.corners[k].position[0] = p.x;
                t.corners[k].position[1] = p.y;
                t.corners[k].position[2] = p.z;
                t.corners[k].uv[0] = hasUv ? mesh->mTextureCoords[0][face.mIndices[k]].x : 0;
                t.corners[k].uv[1] = hasUv ? mesh->mTextureCoords[0][face.mIndices[k]].y : 0;
            }
            out.push_back(t);
        }
    }
    for (unsigned c = 0; c < node->mNumChildren; c++)
        collect(scene, node->mChildren[c], transform, out, skipped);
}

Material readMaterial(const aiMaterial* source) {
    Material material;
    aiColor4D colour(0.6f, 0.6f, 0.6f, 1);
    if (source->Get(AI_MATKEY_COLOR_DIFFUSE, colour) != AI_SUCCESS)
        source->Get(AI_MATKEY_BASE_COLOR, colour);
    material.colour = rgb565FromUnit(colour.r, colour.g, colour.b);
    aiString texture;
    if (source->GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS ||
        source->GetTexture(aiTextureType_BASE_COLOR, 0, &texture) == AI_SUCCESS)
        material.texture = texture.C_Str();
    return material;
}

// A texel from a picture coordinate already moved into 0..1.
int32_t texel(double t) {
    return int32_t(std::lround(std::min(1.0, std::max(0.0, t)) * 31));
}

// Moves one axis of a triangle's picture coordinates into the first repeat when all three lie
// in one repeat, then turns them into texels.
void texels(const double t[3], int32_t out[3]) {
    double lo = std::min({t[0], t[1], t[2]}), hi = std::max({t[0], t[1], t[2]});
    double shift = lo < 0 || hi > 1 ? std::floor(lo) : 0;
    for (int k = 0; k < 3; k++) out[k] = texel(t[k] - shift);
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

// What the import takes from a scene: its triangles, its materials and the faces it skipped.
struct SceneData {
    std::vector<SourceTriangle> triangles;
    std::vector<Material> materials;
    int skippedFaces = 0;
};
static_assert(std::is_trivially_copyable<SourceTriangle>::value, "triangles cross a pipe as bytes");

// The channel between the import and its reading process: whole buffers, retried after
// signals; a send to a process that has gone fails instead of raising SIGPIPE.
bool sendAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n, size -= size_t(n);
    }
    return true;
}
bool readFull(int fd, void* into, size_t size) {
    char* p = static_cast<char*>(into);
    while (size > 0) {
        ssize_t n = read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n, size -= size_t(n);
    }
    return true;
}
// A message: its length, then its bytes.
bool sendMessage(int fd, const std::string& bytes) {
    const uint64_t n = bytes.size();
    return sendAll(fd, &n, sizeof n) && sendAll(fd, bytes.data(), bytes.size());
}
bool readMessage(int fd, std::string& bytes) {
    uint64_t n;
    if (!readFull(fd, &n, sizeof n) || n > (uint64_t(1) << 32)) return false;
    bytes.resize(size_t(n));
    return readFull(fd, &bytes[0], bytes.size());
}

template <typename T> void append(std::string& out, const T& v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}
void appendText(std::string& out, const std::string& text) {
    append(out, uint32_t(text.size()));
    out += text;
}

struct Reader {
    const std::string& bytes;
    size_t at = 0;
    bool take(void* into, size_t size) {
        if (size == 0) return true;
        if (bytes.size() - at < size) return false;
        std::memcpy(into, bytes.data() + at, size);
        at += size;
        return true;
    }
    template <typename T> bool value(T& v) { return take(&v, sizeof v); }
    bool text(std::string& t) {
        uint32_t n;
        if (!value(n) || bytes.size() - at < n) return false;
        t.assign(bytes, at, n);
        at += n;
        return true;
    }
};

// One file through the library, as the answer to send back: a byte 0 and the scene, or a byte
// 1 and the library's error text.
std::string readOneFile(Assimp::Importer& importer, const std::string& in) {
    std::string answer;
    const aiScene* scene = importer.ReadFile(in, aiProcess_Triangulate | aiProcess_FlipUVs |
                                                     aiProcess_ValidateDataStructure);
    if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
        append(answer, uint8_t(1));
        appendText(answer, importer.GetErrorString());
        return answer;
    }
    SceneData data;
    collect(scene, scene->mRootNode, aiMatrix4x4(), data.triangles, data.skippedFaces);
    append(answer, uint8_t(0));
    append(answer, int32_t(data.skippedFaces));
    append(answer, uint64_t(data.triangles.size()));
    answer.append(reinterpret_cast<const char*>(data.triangles.data()),
                  data.triangles.size() * sizeof(SourceTriangle));
    append(answer, uint32_t(scene->mNumMaterials));
    for (unsigned m = 0; m < scene->mNumMaterials; m++) {
        Material material = readMaterial(scene->mMaterials[m]);
        append(answer, material.colour);
        appendText(answer, material.texture);
    }
    return answer;
}

// The reading process: takes file names from fd and answers each, until the import closes it.
[[noreturn]] void serveReads(int fd) {
    // A fault in the library ends this process by its signal, for the import to report, even
    // where a debugging build of the tool has handlers of its own for them.
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(fault, SIG_DFL);
    Assimp::Importer importer;
    std::string in;
    while (readMessage(fd, in))
        if (!sendMessage(fd, readOneFile(importer, in))) break;
    _exit(0);
}

// The library reads files in a process of its own, so that a file that makes it crash or abort
// costs only that process: the import then fails with a message instead of taking the tool
// down. The process stays for further files (a program that imports many pays for starting it
// once) and is started again after it was lost.
struct ReadingProcess {
    pid_t pid = -1;
    int fd = -1;
};
ReadingProcess reading;

bool startReading(std::string& error) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        error = std::string("cannot start the reader: ") + std::strerror(errno);
        return false;
    }
    std::fflush(nullptr); // nothing buffered is written twice
    pid_t child = fork();
    if (child < 0) {
        error = std::string("cannot start the reader: ") + std::strerror(errno);
        close(fds[0]), close(fds[1]);
        return false;
    }
    if (child == 0) {
        close(fds[0]);
        serveReads(fds[1]);
    }
    close(fds[1]);
    reading = {child, fds[0]};
    return true;
}

// The reading process ended without answering: says how, and forgets it.
std::string readingLost() {
    close(reading.fd);
    int status = 0;
    while (waitpid(reading.pid, &status, 0) < 0 && errno == EINTR) {}
    reading = {};
    if (WIFSIGNALED(status))
        return format("the importer stopped on signal %d (%s) while reading it", WTERMSIG(status),
                      strsignal(WTERMSIG(status)));
    return format("the importer ended with status %d while reading it", WEXITSTATUS(status));
}

// Reads in through the reading process. Returns false with error set when no scene came back.
bool readScene(const std::string& in, SceneData& data, std::string& error) {
    if (reading.pid < 0 && !startReading(error)) return false;
    std::string answer;
    if (!sendMessage(reading.fd, in) || !readMessage(reading.fd, answer)) {
        error = readingLost();
        return false;
    }
    Reader r{answer};
    uint8_t kind = 1;
    if (!r.value(kind) || kind != 0) {
        if (!r.text(error)) error = "the importer's answer was cut short";
        return false;
    }
    int32_t skipped;
    uint64_t triangles;
    uint32_t materials;
    bool ok = r.value(skipped) && r.value(triangles) &&
              triangles <= (answer.size() - r.at) / sizeof(SourceTriangle);
    if (ok) {
        data.skippedFaces = skipped;
        data.triangles.resize(size_t(triangles));
        ok = r.take(data.triangles.data(), size_t(triangles) * sizeof(SourceTriangle)) &&
             r.value(materials);
    }
    for (uint32_t m = 0; ok && m < materials; m++) {
        Material material;
        ok = r.value(material.colour) && r.text(material.texture);
        data.materials.push_back(material);
    }
    if (!ok) error = "the importer's answer was cut short";
    return ok;
}

} // namespace

int runImport(int argc, char** argv, int first) {
    const char* const name = "import";
    Arguments args;
    std::string error;
    if (!parseArguments(argc, argv, first, {"box", "scale", "textures", "normals"}, {}, args,
                        error))
        return fail(StatusUsage, name, error + "; see ostra import --help");
    if (args.help) {
        std::fputs(ImportHelp, stdout);
        std::fputs(StatusHelp, stdout);
        return StatusOK;
    }
    if (args.operands.size() != 2)
        return fail(StatusUsage, name,
                    "needs an input file and a model file; see ostra import "
                    "--help");
    const std::string& in = args.operands[0];
    const std::string& out = args.operands[1];

    Fit fit;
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
    TextureList list;
    const bool haveList = args.has("textures");
    if (int status = readTextureListOption(args, name, list)) return status;

    if (FILE* probe = std::fopen(in.c_str(), "rb"))
        std::fclose(probe);
    else
        return fail(StatusUnreadable, name, "cannot open " + in + ": " + std::strerror(errno));
    SceneData scene;
    if (!readScene(in, scene, error))
        return fail(StatusUnreadable, name, "cannot read " + in + ": " + error);
    const std::vector<SourceTriangle>& source = scene.triangles;
    const int skippedFaces = scene.skippedFaces;
    if (skippedFaces > 0)
        note(name, format("note: %d point and line faces of %s skipped", skippedFaces, in.c_str()));
    if (source.empty()) return fail(StatusUnreadable, name, in + " holds no triangles");

    // Bounds, and a check that the file held numbers.
    double lo[3], hi[3];
    for (int k = 0; k < 3; k++) {
        lo[k] = HUGE_VAL;
        hi[k] = -HUGE_VAL;
    }
    for (const SourceTriangle& t : source)
        for (const Corner& c : t.corners)
            for (int k = 0; k < 3; k++) {
                if (!std::isfinite(c.position[k]))
                    return fail(StatusUnreadable, name,
                                in + " holds a coordinate that is no number");
                lo[k] = std::min(lo[k], c.position[k]);
                hi[k] = std::max(hi[k], c.position[k]);
            }

    // Whole units in the modeller's axes. In a box, each axis is measured from the model's
    // lowest point, so the largest extent lands exactly on the box's size, and the rounded
    // model is then moved by whole units: a model imported again fits unchanged.
    double scale = fit.scale;
    if (fit.box) {
        scale = 0;
        for (int k = 0; k < 3; k++)
            if (hi[k] > lo[k]) {
                double s = fit.size[k] / (hi[k] - lo[k]);
                scale = scale == 0 ? s : std::min(scale, s);
            }
        if (scale == 0) scale = 1; // every corner on one point
    }
    std::vector<std::array<std::array<int64_t, 3>, 3>> rounded(source.size());
    int64_t extent[3] = {0, 0, 0};
    for (size_t i = 0; i < source.size(); i++)
        for (int c = 0; c < 3; c++)
            for (int k = 0; k < 3; k++) {
                double p = source[i].corners[c].position[k];
                double q = fit.box ? std::max(0.0, (p - lo[k]) * scale) : p * scale;
                if (!(std::fabs(q) < CoordinateLimit + 0.5))
                    return fail(StatusDoesNotFit, name,
                                format("--scale %g puts a coordinate of %s at %.0f, outside "
                                       "+-%d",
                                       fit.scale, in.c_str(), q, CoordinateLimit));
                rounded[i][c][k] = std::llround(q);
                extent[k] = std::max(extent[k], rounded[i][c][k]);
            }

    // Engine vertices: X = x, Y = -y (the engine stores y negated), Z = -z (depth grows away
    // from the viewer); merged where they round to the same point, in order of first use.
    ModelData model;
    std::map<std::array<int32_t, 3>, int32_t> index;
    std::vector<std::array<int32_t, 3>> corners;
    std::vector<size_t> kept;
    int collapsed = 0;
    for (size_t i = 0; i < source.size(); i++) {
        std::array<int32_t, 3> ids;
        for (int c = 0; c < 3; c++) {
            int64_t w[3];
            for (int k = 0; k < 3; k++)
                w[k] = fit.box ? rounded[i][c][k] - extent[k] / 2 : rounded[i][c][k];
            int64_t d2 = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
            if (d2 >= int64_t(CoordinateLimit) * CoordinateLimit)
                return fail(StatusDoesNotFit, name,
                            format("--scale %g puts a corner of %s %.0f from the origin; the "
                                   "engine takes less than %d",
                                   fit.scale, in.c_str(), std::sqrt(double(d2)), CoordinateLimit));
            std::array<int32_t, 3> stored = {int32_t(w[0]), int32_t(-w[1]), int32_t(-w[2])};
            auto found = index.find(stored);
            if (found == index.end()) {
                found = index.emplace(stored, int32_t(index.size())).first;
                PolyPoint3D point{};
                Z3D_SetVertex(int(w[0]), int(w[1]), -int(w[2]), point);
                point.TX = point.X;
                point.TY = point.Y;
                point.TZ = point.Z;
                model.points.push_back(point);
            }
            ids[size_t(c)] = found->second;
        }
        if (ids[0] == ids[1] || ids[1] == ids[2] || ids[0] == ids[2]) {
            collapsed++;
            continue;
        }
        corners.push_back(ids);
        kept.push_back(i);
    }
    // Vertices used only by dropped triangles go too, keeping the order of the others.
    if (collapsed > 0) {
        std::vector<int32_t> renumber(model.points.size(), -1);
        std::vector<PolyPoint3D> used;
        for (auto& ids : corners)
            for (auto& id : ids) {
                if (renumber[size_t(id)] < 0) {
                    renumber[size_t(id)] = int32_t(used.size());
                    used.push_back(model.points[size_t(id)]);
                }
                id = renumber[size_t(id)];
            }
        model.points = used;
        note(name, format("note: %d triangle%s of %s collapsed to a line or point when rounded and "
                          "%s dropped",
                          collapsed, collapsed == 1 ? "" : "s", in.c_str(),
                          collapsed == 1 ? "was" : "were"));
    }
    if (model.points.size() > size_t(ModelCapacity) || corners.size() > size_t(ModelCapacity))
        return fail(StatusDoesNotFit, name,
                    format("%s has %zu vertices and %zu triangles after merging equal "
                           "vertices; a model holds at most %d of each",
                           in.c_str(), model.points.size(), corners.size(), ModelCapacity));
    if (corners.empty())
        return fail(StatusDoesNotFit, name,
                    "every triangle of " + in + " collapsed when rounded; try a larger --box");

    // Materials and texture slots.
    std::vector<Material>& materials = scene.materials;
    std::vector<std::string> slotNames; // without a list: the texture of each slot
    int flatForLackOfUv = 0;
    for (size_t n = 0; n < corners.size(); n++) {
        const SourceTriangle& t = source[kept[n]];
        Material* material = t.material < materials.size() ? &materials[t.material] : nullptr;
        DeltaList3D tri{};
        // Corners 2 and 3 change places: counter-clockwise in the modeller's view is
        // clockwise on the engine's screen, whose rows grow downward.
        Z3D_SetDeltaList(corners[n][0], corners[n][2], corners[n][1], tri);
        Z3D_SetColor(material ? material->colour : rgb565FromUnit(0.6, 0.6, 0.6), tri);
        if (material && !material->texture.empty()) {
            if (!t.hasUv) {
                flatForLackOfUv++;
            } else {
                if (material->slot < 0) {
                    const std::string wanted = stem(material->texture);
                    if (haveList) {
                        for (size_t s = 0; s < list.names.size() && material->slot < 0; s++)
                            if (stem(list.names[s]) == wanted) material->slot = int(s);
                        if (material->slot < 0)
                            return fail(StatusDoesNotFit, name,
                                        format("%s: its texture %s is not in the texture "
                                               "list %s",
                                               in.c_str(), material->texture.c_str(),
                                               list.path.c_str()));
                    } else {
                        auto known = std::find(slotNames.begin(), slotNames.end(), wanted);
                        if (known == slotNames.end()) {
                            if (slotNames.size() == size_t(Z3D_TextureSlots))
                                return fail(StatusDoesNotFit, name,
                                            format("%s uses more than %d textures", in.c_str(),
                                                   Z3D_TextureSlots));
                            slotNames.push_back(wanted);
                            known = slotNames.end() - 1;
                        }
                        material->slot = int(known - slotNames.begin());
                    }
                    std::printf("slot %d: %s\n", material->slot, material->texture.c_str());
                }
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
        model.triangles.push_back(tri);
    }
    if (flatForLackOfUv > 0)
        note(name, format("note: %d triangle%s of textured materials in %s have no texture "
                          "coordinates and are filled flat",
                          flatForLackOfUv, flatForLackOfUv == 1 ? "" : "s", in.c_str()));

    Model3D& h = model.header;
    h.PointCount = int32_t(model.points.size());
    h.PolyCount = int32_t(model.triangles.size());
    h.CenterX = 160;
    h.CenterY = 120;
    h.DepthSort = 1;

    if (const std::string* normalsPath = args.value("normals")) {
        std::vector<CullVector3D> normals = cullingNormals(model);
        if (!replaceFile(*normalsPath, normals.data(), normals.size() * sizeof(CullVector3D),
                         error))
            return fail(StatusCannotWrite, name, error);
    }
    Z3D_FileResult saved =
        Z3D_SaveModelChecked(out.c_str(), h, model.points.data(), model.triangles.data());
    if (saved != Z3D_FileOK)
        return fail(StatusCannotWrite, name,
                    "cannot write " + out + ": " + Z3D_FileResultText(saved));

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
                out.c_str(), h.PointCount, h.PolyCount, textured, bl[0], bh[0], bl[1], bh[1], bl[2],
                bh[2], scale, in.c_str());
    return StatusOK;
}

} // namespace ostra
