// Modeller files that the tool tests write: an OBJ cuboid with its MTL and a glTF triangle with
// its buffer embedded as base64.
#ifndef OSTRA_TOOL_FIXTURES_H
#define OSTRA_TOOL_FIXTURES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <cstring>
#include <string>
#include <vector>

// A cuboid in a modeller's axes (x right, y up, z towards the viewer): x 2..9, y -1..2,
// z 5..6, so its extents 7, 3 and 1 do not divide the default box evenly and it lies off the
// origin. Corners 1..8 as OBJ numbers them.
struct CuboidCorner {
    int x, y, z;
};
inline const CuboidCorner Cuboid[8] = {
    {2, -1, 6}, {9, -1, 6}, {9, 2, 6}, {2, 2, 6}, // front (z = 6): bottom left, bottom right,
    {2, -1, 5}, {9, -1, 5}, {9, 2, 5}, {2, 2, 5}, // top right, top left; then the back
};
inline const int CuboidLow[3] = {2, -1, 5};
inline const int CuboidExtent[3] = {7, 3, 1};

// Twelve triangles, each counter-clockwise seen from outside, with the outward direction in
// the modeller's axes (axis 0..2 and its sign) and the material. The front carries the
// texture coordinates vt 1..4.
struct CuboidFace {
    int corners[3];
    int texels[3]; // vt numbers, 0 for none
    int axis, outward;
    const char* material;
};
inline const CuboidFace CuboidFaces[12] = {
    {{1, 2, 3}, {1, 2, 3}, 2, +1, "brick"}, {{1, 3, 4}, {1, 3, 4}, 2, +1, "brick"},
    {{6, 5, 8}, {0, 0, 0}, 2, -1, "red"},   {{6, 8, 7}, {0, 0, 0}, 2, -1, "red"},
    {{2, 6, 7}, {0, 0, 0}, 0, +1, "red"},   {{2, 7, 3}, {0, 0, 0}, 0, +1, "red"},
    {{4, 3, 7}, {0, 0, 0}, 1, +1, "slate"}, {{4, 7, 8}, {0, 0, 0}, 1, +1, "slate"},
    {{5, 1, 4}, {0, 0, 0}, 0, -1, "red"},   {{5, 4, 8}, {0, 0, 0}, 0, -1, "red"},
    {{5, 6, 2}, {0, 0, 0}, 1, -1, "slate"}, {{5, 2, 1}, {0, 0, 0}, 1, -1, "slate"},
};
// vt 1..4 and the texels they stand for: U = u x 31, V = (1 - v) x 31, to the nearest whole
// texel (7.75 -> 8).
inline const double CuboidUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0.25, 0.75}};
inline const int CuboidTexel[4][2] = {{0, 31}, {31, 31}, {31, 0}, {8, 8}};

// RGB565 of the materials: red Kd 1 0 0; slate Kd 0.2 0.4 0.6 is 6.2, 25.2 and 18.6 levels of
// 31, 63 and 31, so 6, 25, 19: 6 x 2048 + 25 x 32 + 19 = 0x3333; brick Kd 1 1 1.
inline uint16_t cuboidColour(const std::string& material) {
    if (material == "red") return 0xF800;
    if (material == "slate") return 0x3333;
    return 0xFFFF;
}

inline std::string cuboidObj(const std::string& mtl = "cuboid.mtl") {
    std::string obj = "# a cuboid\nmtllib " + mtl + "\no cuboid\n";
    for (const CuboidCorner& c : Cuboid)
        obj += "v " + std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.z) +
               "\n";
    obj += "vt 0 0\nvt 1 0\nvt 1 1\nvt 0.25 0.75\n";
    std::string current;
    for (const CuboidFace& f : CuboidFaces) {
        if (current != f.material) obj += std::string("usemtl ") + f.material + "\n";
        current = f.material;
        obj += "f";
        for (int k = 0; k < 3; k++) {
            obj += " " + std::to_string(f.corners[k]);
            if (f.texels[k]) obj += "/" + std::to_string(f.texels[k]);
        }
        obj += "\n";
    }
    return obj;
}

inline std::string cuboidMtl() {
    return "newmtl red\nKd 1 0 0\n\n"
           "newmtl slate\nKd 0.2 0.4 0.6\n\n"
           "newmtl brick\nKd 1 1 1\nmap_Kd textures/brick.png\n";
}

inline std::string base64(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= bytes[i + 2];
        out += digits[n >> 18 & 63];
        out += digits[n >> 12 & 63];
        out += i + 1 < bytes.size() ? digits[n >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

// A glTF 2.0 file of one triangle (three float corners, counter-clockwise seen from +z) in
// one node with the given node fields (for example a rotation), and one material of the given
// base colour.
inline std::string gltfTriangle(const float corners[9], const std::string& nodeFields,
                                const std::string& baseColour) {
    std::vector<uint8_t> buffer(36);
    std::memcpy(buffer.data(), corners, 36); // little-endian floats, as glTF stores them
    float lo[3], hi[3];
    for (int k = 0; k < 3; k++) {
        lo[k] = hi[k] = corners[k];
        for (int c = 1; c < 3; c++) {
            lo[k] = std::min(lo[k], corners[c * 3 + k]);
            hi[k] = std::max(hi[k], corners[c * 3 + k]);
        }
    }
    auto list = [](const float v[3]) {
        return "[" + std::to_string(v[0]) + "," + std::to_string(v[1]) + "," +
               std::to_string(v[2]) + "]";
    };
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],)"
           R"("nodes":[{"mesh":0)" +
           (nodeFields.empty() ? "" : "," + nodeFields) +
           R"(}],"meshes":[{"primitives":[{"attributes":{"POSITION":0},"material":0}]}],)"
           R"("materials":[{"pbrMetallicRoughness":{"baseColorFactor":)" +
           baseColour +
           R"(}}],"buffers":[{"byteLength":36,"uri":"data:application/octet-stream;base64,)" +
           base64(buffer) +
           R"("}],"bufferViews":[{"buffer":0,"byteLength":36}],)"
           R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3",)"
           R"("min":)" +
           list(lo) + R"(,"max":)" + list(hi) + "}]}";
}

// An indexed mesh in a modeller's axes; faces counter-clockwise seen from outside.
struct IndexedMesh {
    std::vector<std::array<double, 3>> points;
    std::vector<std::array<int, 3>> faces; // 0-based
};

// An icosahedron with each face cut into frequency x frequency triangles (20 x frequency^2 in
// all), its points pushed onto the unit sphere and then out along x and y into five lobes
// around z, r = 1 + lobes x cos(5 phi) x (x^2 + y^2), so that its outline seen along z is a
// five-pointed star that no box or blob matches.
inline IndexedMesh lobedSphere(int frequency, double lobes) {
    const double t = (1 + std::sqrt(5.0)) / 2;
    const double ico[12][3] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                               {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                               {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    const int faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                              {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                              {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                              {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    IndexedMesh mesh;
    std::map<std::array<long long, 3>, int> index; // points shared by neighbouring faces
    auto point = [&](const int f[3], int i, int j) {
        const int k = frequency - i - j;
        double p[3];
        for (int d = 0; d < 3; d++)
            p[d] = (i * ico[f[0]][d] + j * ico[f[1]][d] + k * ico[f[2]][d]) / frequency;
        const double length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        for (double& c : p) c /= length;
        const std::array<long long, 3> key = {std::llround(p[0] * 1e9), std::llround(p[1] * 1e9),
                                              std::llround(p[2] * 1e9)};
        auto found = index.find(key);
        if (found != index.end()) return found->second;
        const double r =
            1 + lobes * std::cos(5 * std::atan2(p[1], p[0])) * (p[0] * p[0] + p[1] * p[1]);
        mesh.points.push_back({p[0] * r, p[1] * r, p[2] * r});
        index.emplace(key, int(mesh.points.size() - 1));
        return int(mesh.points.size() - 1);
    };
    for (const auto& f : faces)
        for (int i = 0; i < frequency; i++)
            for (int j = 0; i + j < frequency; j++) {
                // The corners (i, j), (i + 1, j), (i, j + 1) in the face's own steps, and the
                // triangle pointing the other way beside it.
                mesh.faces.push_back({point(f, i, j), point(f, i + 1, j), point(f, i, j + 1)});
                if (i + j + 1 < frequency)
                    mesh.faces.push_back(
                        {point(f, i + 1, j), point(f, i + 1, j + 1), point(f, i, j + 1)});
            }
    // Each face outwards: its normal away from the middle.
    for (auto& face : mesh.faces) {
        const auto &a = mesh.points[size_t(face[0])], &b = mesh.points[size_t(face[1])],
                   &c = mesh.points[size_t(face[2])];
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                             u[0] * v[1] - u[1] * v[0]};
        if (n[0] * (a[0] + b[0] + c[0]) + n[1] * (a[1] + b[1] + c[1]) +
                n[2] * (a[2] + b[2] + c[2]) <
            0)
            std::swap(face[1], face[2]);
    }
    return mesh;
}

// A tube open at both ends: a cylinder of radius r around the line from a to b, cut into
// sides segments round and rings along, 2 x sides x rings triangles facing outwards.
inline IndexedMesh tube(const std::array<double, 3>& a, const std::array<double, 3>& b, double r,
                        int sides, int rings) {
    const double pi = std::acos(-1.0);
    double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (double& c : d) c /= length;
    // Two directions square to the axis and to each other.
    double u[3] = {-d[1], d[0], 0};
    if (std::fabs(d[2]) > 0.9) u[0] = 1, u[1] = 0, u[2] = 0;
    const double ul = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (double& c : u) c /= ul;
    const double v[3] = {d[1] * u[2] - d[2] * u[1], d[2] * u[0] - d[0] * u[2],
                         d[0] * u[1] - d[1] * u[0]};
    IndexedMesh mesh;
    for (int ring = 0; ring <= rings; ring++)
        for (int side = 0; side < sides; side++) {
            const double t = double(ring) / rings, angle = 2 * pi * side / sides;
            std::array<double, 3> p;
            for (int k = 0; k < 3; k++)
                p[size_t(k)] = a[size_t(k)] + (b[size_t(k)] - a[size_t(k)]) * t +
                               r * (std::cos(angle) * u[k] + std::sin(angle) * v[k]);
            mesh.points.push_back(p);
        }
    for (int ring = 0; ring < rings; ring++)
        for (int side = 0; side < sides; side++) {
            const int p00 = ring * sides + side, p01 = ring * sides + (side + 1) % sides;
            const int p10 = p00 + sides, p11 = p01 + sides;
            mesh.faces.push_back({p00, p01, p11});
            mesh.faces.push_back({p00, p11, p10});
        }
    return mesh;
}

// One mesh after the other, as separate parts of one model.
inline void appendMesh(IndexedMesh& into, const IndexedMesh& part,
                       const std::array<double, 3>& offset = {0, 0, 0}) {
    const int first = int(into.points.size());
    for (const auto& p : part.points)
        into.points.push_back({p[0] + offset[0], p[1] + offset[1], p[2] + offset[2]});
    for (const auto& f : part.faces)
        into.faces.push_back({f[0] + first, f[1] + first, f[2] + first});
}

inline std::string objOf(const IndexedMesh& mesh) {
    std::string obj;
    char line[128];
    for (const auto& p : mesh.points) {
        std::snprintf(line, sizeof line, "v %.9f %.9f %.9f\n", p[0], p[1], p[2]);
        obj += line;
    }
    for (const auto& f : mesh.faces)
        obj += "f " + std::to_string(f[0] + 1) + " " + std::to_string(f[1] + 1) + " " +
               std::to_string(f[2] + 1) + "\n";
    return obj;
}

// A binary glTF (.glb) of one triangle with texture coordinates (0, 0), (1, 0), (0, 1), whose
// material's base colour texture is the picture file carried in the glb's own buffer (so the
// import library names it "*0"). With materials above 1 the triangle comes that many times,
// each with a material of its own, all of them naming that one picture.
inline std::vector<uint8_t> glbWithPicture(const std::vector<uint8_t>& picture,
                                           const std::string& mimeType = "image/png",
                                           int materials = 1) {
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const float uvs[6] = {0, 0, 1, 0, 0, 1};
    std::vector<uint8_t> bin(60);
    std::memcpy(bin.data(), positions, 36); // little-endian floats, as glTF stores them
    std::memcpy(bin.data() + 36, uvs, 24);
    bin.insert(bin.end(), picture.begin(), picture.end());
    while (bin.size() % 4) bin.push_back(0);
    std::string primitives, materialList;
    for (int m = 0; m < materials; m++) {
        primitives += std::string(m ? "," : "") +
                      R"({"attributes":{"POSITION":0,"TEXCOORD_0":1},"material":)" +
                      std::to_string(m) + "}";
        materialList += std::string(m ? "," : "") +
                        R"({"pbrMetallicRoughness":{"baseColorTexture":{"index":0}}})";
    }
    std::string json =
        R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
        R"("meshes":[{"primitives":[)" +
        primitives + R"(]}],"materials":[)" + materialList +
        R"(],"textures":[{"source":0}],"images":[{"bufferView":2,"mimeType":")" + mimeType +
        R"("}],"buffers":[{"byteLength":)" + std::to_string(bin.size()) +
        R"(}],"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},)"
        R"({"buffer":0,"byteOffset":36,"byteLength":24},)"
        R"({"buffer":0,"byteOffset":60,"byteLength":)" +
        std::to_string(picture.size()) +
        R"(}],"accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3",)"
        R"("min":[0,0,0],"max":[1,1,0]},{"bufferView":1,"componentType":5126,"count":3,)"
        R"("type":"VEC2"}]})";
    while (json.size() % 4) json += ' ';
    std::vector<uint8_t> glb;
    auto u32 = [&](uint32_t v) {
        for (int k = 0; k < 4; k++) glb.push_back(uint8_t(v >> (8 * k)));
    };
    u32(0x46546C67); // "glTF"
    u32(2);
    u32(uint32_t(12 + 8 + json.size() + 8 + bin.size()));
    u32(uint32_t(json.size()));
    u32(0x4E4F534A); // "JSON"
    glb.insert(glb.end(), json.begin(), json.end());
    u32(uint32_t(bin.size()));
    u32(0x004E4942); // "BIN"
    glb.insert(glb.end(), bin.begin(), bin.end());
    return glb;
}

#endif
