// ostra import on an OBJ cuboid with its MTL, a glTF triangle and generated grids: placement,
// rounding, merging, materials, texture slots, culling normals and every refusal.
#include "fixtures.h"
#include "tooltest.h"

#include <array>
#include <set>

#include "build.h"

namespace {

// The nearest of top + 1 levels to an 8-bit value, found by search (no ties: 255 and top are
// odd).
int nearestLevel(int byte, int top) {
    int best = 0;
    for (int level = 1; level <= top; level++)
        if (std::abs(level * 255 - byte * top) < std::abs(best * 255 - byte * top)) best = level;
    return best;
}

using Position = std::array<int, 3>; // X, stored Y, Z

// The model's corner k is the modeller's corner Clockwise[k]: a triangle counter-clockwise seen
// from its front in the modeller runs clockwise on the engine's screen, rows growing downward.
const int Clockwise[3] = {0, 2, 1};

// Where the cuboid's corners land in a box of the given size, by exact integer arithmetic:
// the scale is the smallest box / extent (compared as fractions); a coordinate d units above
// the lowest becomes the whole number nearest to d x scale, halves rounded up; each axis is
// then moved down by half its rounded extent (rounded down); y and z change sign.
std::vector<Position> cuboidInBox(const int box[3]) {
    int limiting = 0;
    for (int k = 1; k < 3; k++)
        if (box[k] * CuboidExtent[limiting] < box[limiting] * CuboidExtent[k]) limiting = k;
    const long num = box[limiting], den = CuboidExtent[limiting];
    auto rounded = [&](long d) { return (2 * num * d + den) / (2 * den); };
    std::vector<Position> out;
    for (const CuboidCorner& c : Cuboid) {
        const int coordinate[3] = {c.x, c.y, c.z};
        Position p;
        for (int k = 0; k < 3; k++) {
            long w = rounded(coordinate[k] - CuboidLow[k]) - rounded(CuboidExtent[k]) / 2;
            p[size_t(k)] = int(k == 0 ? w : -w);
        }
        out.push_back(p);
    }
    return out;
}

class Import : public ToolTest {
  protected:
    void writeCuboid() const {
        writeText("cuboid.obj", cuboidObj());
        writeText("cuboid.mtl", cuboidMtl());
        writePicture("textures/brick.png");
    }
    Position position(const Bytes& model, int index) const {
        size_t at = vertexOffset(index);
        return {le32(model, at), le32(model, at + 4), le32(model, at + 8)};
    }
    // Corner k (0..2) of triangle i: its vertex index.
    int corner(const Bytes& model, int i, int k) const {
        return le32(model, triangleOffset(model, i) + 12 * size_t(k));
    }
    std::string grid(int n) const {
        std::string obj;
        for (int j = 0; j < n; j++)
            for (int i = 0; i < n; i++)
                obj += "v " + std::to_string(i) + " " + std::to_string(j) + " 0\n";
        for (int j = 0; j + 1 < n; j++)
            for (int i = 0; i + 1 < n; i++) {
                int a = j * n + i + 1, b = a + 1, c = a + n + 1, d = a + n;
                obj += "f " + std::to_string(a) + " " + std::to_string(b) + " " +
                       std::to_string(c) + "\nf " + std::to_string(a) + " " + std::to_string(c) +
                       " " + std::to_string(d) + "\n";
            }
        return obj;
    }
};

TEST_F(Import, FitsTheCuboidIntoTheBoxAndKeepsItsMaterials) {
    struct Case {
        std::vector<std::string> options;
        int box[3];
    };
    const Case cases[] = {
        {{}, {48, 48, 48}}, // the default
        {{"--box", "20,30,10"}, {20, 30, 10}},
        {{"--box", "100,6,100"}, {100, 6, 100}}, // y limits the scale here
        {{"--box", "9"}, {9, 9, 9}},
    };
    writeCuboid();
    writeText("list.txt", "stone.raw brick.raw end");
    for (const Case& c : cases) {
        std::vector<std::string> args = {"import", path("cuboid.obj"), path("out.vxm"),
                                         "--textures", path("list.txt")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ToolRun r = run(args);
        ASSERT_EQ(r.status, Done) << r.err;
        const Bytes m = readBytes("out.vxm");
        ASSERT_EQ(m.size(), 60u + 24 * 8 + 48 * 12) << "36 corners merge into 8 vertices";
        EXPECT_EQ(le32(m, 0), 8);
        EXPECT_EQ(le32(m, 4), 12);
        // Each axis at a stage of its own, X, Y, Z, so that angles alone turn the model; no
        // angle and nothing reserved.
        for (size_t offset = 8; offset < 44; offset += 4)
            EXPECT_EQ(le32(m, offset), offset == 8    ? 1
                                       : offset == 16 ? 2
                                       : offset == 24 ? 3
                                                      : 0)
                << offset;
        EXPECT_EQ(le32(m, 44), 160); // CenterX
        EXPECT_EQ(le32(m, 48), 120); // CenterY
        EXPECT_EQ(le32(m, 52), 1);   // DepthSort
        EXPECT_EQ(le32(m, 56), 0);   // BackCull
        for (int v = 0; v < 8; v++)
            for (size_t k = 0; k < 3; k++)
                EXPECT_EQ(le32(m, vertexOffset(v) + 12 + 4 * k), position(m, v)[k])
                    << "TX, TY, TZ start at X, Y, Z";

        const std::vector<Position> expected = cuboidInBox(c.box);
        for (int i = 0; i < 12; i++) {
            const CuboidFace& face = CuboidFaces[i];
            const size_t t = triangleOffset(m, i);
            for (int k = 0; k < 3; k++)
                EXPECT_EQ(position(m, corner(m, i, k)),
                          expected[size_t(face.corners[Clockwise[k]] - 1)])
                    << "box " << c.box[0] << "," << c.box[1] << "," << c.box[2] << " triangle " << i
                    << " corner " << k;
            EXPECT_EQ(le16(m, t + 40), cuboidColour(face.material)) << i;
            EXPECT_EQ(le16(m, t + 42), 0) << "filler";
            const bool textured = face.texels[0] != 0;
            EXPECT_EQ(le32(m, t + 36), textured ? 1 : 0) << i;
            EXPECT_EQ(le32(m, t + 44), textured ? 1 : 0) << "brick is slot 1 of the list";
            for (int k = 0; k < 3; k++) {
                const int* texel = textured ? CuboidTexel[face.texels[Clockwise[k]] - 1] : nullptr;
                EXPECT_EQ(le32(m, t + 12 * size_t(k) + 4), texel ? texel[0] : 0) << i << k;
                EXPECT_EQ(le32(m, t + 12 * size_t(k) + 8), texel ? texel[1] : 0) << i << k;
            }
        }
    }
}

TEST_F(Import, ScaleKeepsTheOriginAndRoundsHalvesAwayFromZero) {
    // Binary fractions, so the halves are exact: x2 gives 2.5, -2.5, 1.5, -0.5, 0.4, 6, -3.5.
    writeText("t.obj", "v 1.25 -1.25 0.75\nv -0.25 3 0.2\nv 0 0 -1.75\nf 1 2 3\n");
    ToolRun r = run({"import", path("t.obj"), path("t.vxm"), "--scale", "2"});
    ASSERT_EQ(r.status, Done) << r.err;
    const Bytes m = readBytes("t.vxm");
    ASSERT_EQ(m.size(), 180u);
    const Position expected[3] = {{3, 3, -2}, {-1, -6, 0}, {0, 0, 4}}; // X, -y, -z
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(position(m, corner(m, 0, k)), expected[Clockwise[k]]) << k;
}

TEST_F(Import, GltfTriangleTakesItsNodeTransformAndBaseColour) {
    const float corners[9] = {0, 0, 0, 2, 0, 0, 0, 1, 0};
    struct Case {
        const char* node;
        const char* colour;
        Position expected[3];
        uint16_t rgb565;
    };
    const Case cases[] = {
        // No transform; green 0.5 is 31.5 of 63 levels, a half, rounded up to 32.
        {"", "[1,0.5,0,1]", {{0, 0, 0}, {20, 0, 0}, {0, -10, 0}}, 0xFC00},
        // A quarter turn about z, then 5 along x: (5,0,0), (5,2,0), (4,0,0).
        {R"("rotation":[0,0,0.70710678,0.70710678],"translation":[5,0,0])",
         "[0,1,0,1]",
         {{50, 0, 0}, {50, -20, 0}, {40, 0, 0}},
         0x07E0},
    };
    for (const Case& c : cases) {
        writeText("t.gltf", gltfTriangle(corners, c.node, c.colour));
        ToolRun r = run({"import", path("t.gltf"), path("t.vxm"), "--scale", "10"});
        ASSERT_EQ(r.status, Done) << r.err;
        const Bytes m = readBytes("t.vxm");
        ASSERT_EQ(m.size(), 180u);
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(position(m, corner(m, 0, k)), c.expected[Clockwise[k]])
                << c.node << " corner " << k;
        EXPECT_EQ(le16(m, triangleOffset(m, 0) + 40), c.rgb565) << c.colour;
        EXPECT_EQ(le32(m, triangleOffset(m, 0) + 36), 0) << "no texture";
    }
}

// Counted after merging: a grid that merges under 256 is kept whole, one over 256 vertices or
// triangles is simplified until it fits, with a note.
TEST_F(Import, CountsVerticesAfterMergingAndSimplifiesMoreThan256) {
    struct Case {
        int n;
        const char* box;
        const char* note; // for models simplified to fit
        int points, triangles;
    };
    const Case cases[] = {
        {17, "48", "289 vertices and 512 triangles after merging", 0, 0},
        {16, "48", "256 vertices and 450 triangles after merging", 0, 0},
        {12, "48", nullptr, 144, 242},
        // In a box of 8 the 17 columns 0..16 land on ceil(i / 2), 9 distinct values: 81
        // vertices. A cell keeps its two triangles only when both its columns and both its
        // rows differ, that is when i and j are even: 8 x 8 cells, 128 triangles.
        {17, "8", nullptr, 81, 128},
    };
    for (const Case& c : cases) {
        writeText("grid.obj", grid(c.n));
        ToolRun r = run({"import", path("grid.obj"), path("grid.vxm"), "--box", c.box});
        ASSERT_EQ(r.status, Done) << c.n << ": " << r.err;
        const Bytes m = readBytes("grid.vxm");
        ASSERT_GE(m.size(), 60u);
        EXPECT_EQ(m.size(), 60u + 24 * size_t(le32(m, 0)) + 48 * size_t(le32(m, 4)));
        if (c.note) {
            EXPECT_NE(r.err.find(c.note), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("it is simplified to fit"), std::string::npos) << r.err;
            EXPECT_LE(le32(m, 0), 256) << c.n;
            EXPECT_LE(le32(m, 4), 256) << c.n;
            EXPECT_GT(le32(m, 4), 128) << c.n << ": no further than it had to";
        } else {
            EXPECT_EQ(r.err.find("simplified"), std::string::npos) << r.err;
            EXPECT_EQ(le32(m, 0), c.points) << c.n;
            EXPECT_EQ(le32(m, 4), c.triangles) << c.n;
        }
        std::filesystem::remove(path("grid.vxm"));
    }
}

// Texture coordinates as exporters write them, with float noise at 0 and 1: the noise is
// taken as the whole number, so no triangle is moved to another repeat because one corner lies
// a hair outside. Texels are U = round(u x 31), V = round((1 - v) x 31), halves away from 0.
TEST_F(Import, TextureCoordinatesTakeNoiseAtTheEdgesAsWholeNumbers) {
    // A cube of twelve textured triangles, each face's pair taking vt 1 2 3 and vt 1 3 4, u
    // running from -3.3e-11 to 0.35 and v from 0.5 to a hair above 1.
    const double uv[4][2] = {
        {-3.3e-11, 1.0000001}, {0.35, 1.0000001}, {0.35, 0.5}, {-3.3e-11, 0.5}};
    const int texel[4][2] = {{0, 0}, {11, 0}, {11, 16}, {0, 16}};
    std::string obj = "mtllib cube.mtl\nusemtl brick\n";
    for (const CuboidCorner& c : Cuboid)
        obj += "v " + std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.z) +
               "\n";
    char line[96];
    for (const auto& t : uv) {
        std::snprintf(line, sizeof line, "vt %.10g %.10g\n", t[0], t[1]);
        obj += line;
    }
    int vts[12][3];
    for (int i = 0; i < 12; i++) {
        const int pick[2][3] = {{1, 2, 3}, {1, 3, 4}};
        obj += "f";
        for (int k = 0; k < 3; k++) {
            vts[i][k] = pick[i % 2][k];
            obj +=
                " " + std::to_string(CuboidFaces[i].corners[k]) + "/" + std::to_string(vts[i][k]);
        }
        obj += "\n";
    }
    writeText("cube.obj", obj);
    writeText("cube.mtl", "newmtl brick\nKd 1 1 1\nmap_Kd brick.png\n");
    writePicture("brick.png");
    ToolRun r = run({"import", path("cube.obj"), path("cube.vxm")});
    ASSERT_EQ(r.status, Done) << r.err;
    const Bytes m = readBytes("cube.vxm");
    ASSERT_EQ(le32(m, 4), 12);
    for (int i = 0; i < 12; i++)
        for (int k = 0; k < 3; k++) {
            const size_t t = triangleOffset(m, i) + 12 * size_t(k);
            const int* want = texel[vts[i][Clockwise[k]] - 1];
            EXPECT_EQ(le32(m, t + 4), want[0]) << "triangle " << i << " corner " << k;
            EXPECT_EQ(le32(m, t + 8), want[1]) << "triangle " << i << " corner " << k;
        }

    // One triangle each: u of its three corners (v 1, 1, 0.5 throughout) and the U expected.
    struct Case {
        double u[3];
        int U[3];
        const char* what;
    };
    const Case cases[] = {
        {{2.1, 2.5, 2.5}, {3, 16, 16}, "wholly in the third repeat: moved into the first"},
        {{-0.75, -0.25, -0.25}, {8, 23, 23}, "wholly in the repeat before: moved"},
        {{1, 1.5, 1.5}, {0, 16, 16}, "on the second repeat's edge: moved"},
        {{0.99999999, 1.5, 1.5}, {0, 16, 16}, "on that edge within the noise: moved"},
        {{0.8, 1.3, 1.3}, {25, 31, 31}, "across a seam: clamped corner by corner"},
        {{-0.2, 0.5, 0.5}, {0, 16, 16}, "across the first seam: clamped"},
        {{0.9999, 1.00005, 0.5}, {31, 31, 16}, "1.00005 is 1 within the noise: nothing moves"},
    };
    for (const Case& c : cases) {
        char text[400];
        std::snprintf(text, sizeof text,
                      "mtllib cube.mtl\nusemtl brick\nv 0 0 0\nv 4 0 0\nv 0 4 0\n"
                      "vt %.10g 1\nvt %.10g 1\nvt %.10g 0.5\nf 1/1 2/2 3/3\n",
                      c.u[0], c.u[1], c.u[2]);
        writeText("one.obj", text);
        r = run({"import", path("one.obj"), path("one.vxm")});
        ASSERT_EQ(r.status, Done) << c.what << ": " << r.err;
        const Bytes one = readBytes("one.vxm");
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(le32(one, triangleOffset(one, 0) + 12 * size_t(k) + 4), c.U[Clockwise[k]])
                << c.what << ", corner " << k;
    }
}

// The side file holds one normal per triangle, pointing into the model; the engine's own
// culling then draws the faces turned towards the viewer and skips the others.
TEST_F(Import, NormalsFollowTheEngineCulling) {
    writeCuboid();
    ToolRun r = run({"import", path("cuboid.obj"), path("c.vxm"), "--normals", path("c.nrm")});
    ASSERT_EQ(r.status, Done) << r.err;
    const Bytes n = readBytes("c.nrm");
    ASSERT_EQ(n.size(), 12u * 16);

    const int box[3] = {48, 48, 48};
    const std::vector<Position> corners = cuboidInBox(box);
    int extent[3];
    for (size_t k = 0; k < 3; k++) extent[k] = std::abs(corners[0][k] - corners[6][k]);
    ASSERT_EQ(extent[0], 48);

    engineSetup();
    for (int i = 0; i < 12; i++) {
        const CuboidFace& face = CuboidFaces[i];
        // x keeps its sign in the engine, y and z change it.
        const int storedOutward = face.axis == 0 ? face.outward : -face.outward;
        // Both legs of each triangle run along the face's edges: twice its area is the
        // product of the other two extents.
        int area2 = 1;
        for (int k = 0; k < 3; k++)
            if (k != face.axis) area2 *= extent[k];
        CullVector3D record{};
        for (int k = 0; k < 3; k++) {
            const int expected = k == face.axis ? -storedOutward * area2 : 0;
            const int32_t got = le32(n, 16 * size_t(i) + 4 * size_t(k));
            EXPECT_EQ(got, expected) << "triangle " << i << " component " << k;
        }
        EXPECT_EQ(le32(n, 16 * size_t(i) + 12), 1) << "Visible";
        record.NX = le32(n, 16 * size_t(i));
        record.NY = le32(n, 16 * size_t(i) + 4);
        record.NZ = le32(n, 16 * size_t(i) + 8);

        Model3D ahead{}, turned{};
        turned.RotYStage = 1;
        turned.AngleY = 180;
        const bool facesViewer = face.axis == 2 && face.outward > 0;
        const bool facesAway = face.axis == 2 && face.outward < 0;
        if (facesViewer || facesAway) {
            EXPECT_EQ(Z3D_Culling(ahead, record), facesViewer ? 1 : 0) << i;
            EXPECT_EQ(Z3D_Culling(turned, record), facesViewer ? 0 : 1) << i;
        } else {
            EXPECT_EQ(Z3D_Culling(ahead, record), 1) << "edge-on faces count as visible";
        }
    }
}

TEST_F(Import, GivesTexturesTheSlotsOfTheList) {
    struct Case {
        std::string list; // "": no list
        int status;
        int slot;
    };
    std::string names64;
    for (int i = 0; i < 64; i++) names64 += "t" + std::to_string(i) + ".raw ";
    const Case cases[] = {
        {"", Done, 0}, // slots in order of first use
        {"stone.raw brick.raw end", Done, 1},
        {"stone.raw\n\n\tgrass.raw   \n brick.raw\nend\n", Done, 2},
        {"folder/brick.raw", Done, 0}, // no end marker: the file's end ends the list
        {std::string(60, 'n') + ".raw brick.raw", Done, 1}, // names of any length
        {names64.substr(7) + "brick.raw end", Done, 63},    // t0.raw left out: 64 names
        {names64 + "brick.raw end", DoesNotFit, 0},         // a 65th name takes no slot
        {"stone.raw endwall.raw brick.raw", DoesNotFit, 0}, // endwall.raw ends the list
        {"stone.raw Brick.raw end", Done, 1},               // names match in any case
        {"STONE.RAW textures/BRICK.RAW end", Done, 1},
        {"stone.raw bricks.raw end", DoesNotFit, 0},
    };
    writeCuboid();
    for (const Case& c : cases) {
        std::vector<std::string> args = {"import", path("cuboid.obj"), path("c.vxm")};
        if (!c.list.empty()) {
            writeText("list.txt", c.list);
            args.insert(args.end(), {"--textures", path("list.txt")});
        }
        ToolRun r = run(args);
        EXPECT_EQ(r.status, c.status) << c.list << ": " << r.err;
        if (c.status == Done) {
            const Bytes m = readBytes("c.vxm");
            EXPECT_EQ(le32(m, triangleOffset(m, 0) + 44), c.slot) << c.list;
        } else {
            EXPECT_NE(r.err.find("texture textures/brick.png is not in the texture list"),
                      std::string::npos)
                << r.err;
        }
    }
    // The model's name in capitals finds the list's in small letters.
    writeText("cuboid.mtl", "newmtl red\nKd 1 0 0\n\nnewmtl slate\nKd 0.2 0.4 0.6\n\n"
                            "newmtl brick\nKd 1 1 1\nmap_Kd Textures/TEST.PNG\n");
    writeText("list.txt", "stone.raw test.raw end");
    ToolRun r = run({"import", path("cuboid.obj"), path("c.vxm"), "--textures", path("list.txt")});
    ASSERT_EQ(r.status, Done) << r.err;
    const Bytes m = readBytes("c.vxm");
    EXPECT_EQ(le32(m, triangleOffset(m, 0) + 44), 1);
    EXPECT_NE(r.out.find("slot 1: Textures/TEST.PNG"), std::string::npos) << r.out;
}

// A picture inside a glb becomes a raw texture beside the model, "m-0.raw" for the model
// "m.vxm" and the picture "*0"; --add-textures puts its name into the list before the word
// that ends it, and the next import finds it there by name.
TEST_F(Import, EmbeddedPicturesBecomeRawTexturesBesideTheModel) {
    // 32x32 pixels, each its own colour: r = 8x, g = 8y, b = 255 - 4(x + y).
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++)
            rgb.insert(rgb.end(), {uint8_t(8 * x), uint8_t(8 * y), uint8_t(255 - 4 * (x + y))});
    std::vector<uint8_t> png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* bytes = static_cast<uint8_t*>(data);
            static_cast<std::vector<uint8_t>*>(context)->insert(
                static_cast<std::vector<uint8_t>*>(context)->end(), bytes, bytes + size);
        },
        &png, 32, 32, 3, rgb.data(), 32 * 3);
    writeBytes("m.glb", glbWithPicture(png));
    std::filesystem::create_directory(path("out"));

    ToolRun r = run({"import", path("m.glb"), path("out/m.vxm")});
    ASSERT_EQ(r.status, Done) << r.err;
    EXPECT_NE(r.out.find("slot 0: *0, embedded, as " + path("out/m-0.raw")), std::string::npos)
        << r.out;
    const Bytes raw = readBytes("out/m-0.raw");
    ASSERT_EQ(raw.size(), 2048u);
    // Each channel to the nearest level, found by search as for ostra texture.
    for (int i = 0; i < 1024; i++) {
        const uint8_t* p = &rgb[size_t(i) * 3];
        const uint16_t want = uint16_t(nearestLevel(p[0], 31) << 11 | nearestLevel(p[1], 63) << 5 |
                                       nearestLevel(p[2], 31));
        ASSERT_EQ(le16(raw, size_t(i) * 2), want) << "texel " << i;
    }
    Bytes m = readBytes("out/m.vxm");
    EXPECT_EQ(le32(m, triangleOffset(m, 0) + 36), 1) << "textured";
    EXPECT_EQ(le32(m, triangleOffset(m, 0) + 44), 0);

    // The list lacks it: refused, and --add-textures adds it after stone.raw, before "end".
    writeText("out/list.txt", "stone.raw\nend\nafter the end\n");
    const std::vector<std::string> withList = {"import", path("m.glb"), path("out/m.vxm"),
                                               "--textures", path("out/list.txt")};
    r = run(withList);
    EXPECT_EQ(r.status, DoesNotFit) << r.err;
    EXPECT_NE(r.err.find("--add-textures adds it as"), std::string::npos) << r.err;
    std::vector<std::string> adding = withList;
    adding.push_back("--add-textures");
    r = run(adding);
    ASSERT_EQ(r.status, Done) << r.err;
    EXPECT_EQ(readText("out/list.txt"), "stone.raw\nm-0.raw\nend\nafter the end\n");
    EXPECT_NE(r.out.find("added m-0.raw as slot 1"), std::string::npos) << r.out;
    m = readBytes("out/m.vxm");
    EXPECT_EQ(le32(m, triangleOffset(m, 0) + 44), 1);
    // Found by name from now on; the list stays as it is.
    r = run(withList);
    ASSERT_EQ(r.status, Done) << r.err;
    EXPECT_EQ(readText("out/list.txt"), "stone.raw\nm-0.raw\nend\nafter the end\n");
    // And render fills slot 1 from it: the model's one triangle is drawn with its texels.
    writeBytes("out/stone.raw", Bytes(2048, 0));
    r = run(
        {"render", path("out/m.vxm"), path("out/view.png"), "--textures", path("out/list.txt")});
    EXPECT_EQ(r.status, Done) << r.err;
    const Picture view = readPng("out/view.png");
    std::set<std::vector<int>> colours;
    for (int y = 0; y < view.height; y++)
        for (int x = 0; x < view.width; x++)
            colours.insert(std::vector<int>(view.at(x, y), view.at(x, y) + 3));
    EXPECT_GT(colours.size(), 50u) << "the picture's many colours, not one flat colour";

    r = run({"import", path("m.glb"), path("x.vxm"), "--add-textures"});
    EXPECT_EQ(r.status, BadArguments) << r.err;
    EXPECT_NE(r.err.find("give --textures LIST too"), std::string::npos) << r.err;
    EXPECT_FALSE(exists("x.vxm"));
}

TEST_F(Import, RefusesBadArgumentsAndInputsWithDistinctStatuses) {
    writeCuboid();
    writeText("lines.obj", "v 0 0 0\nv 1 0 0\nl 1 2\n");
    Bytes junk(300);
    for (size_t i = 0; i < junk.size(); i++) junk[i] = uint8_t(i * 151 + 7);
    writeBytes("junk.obj", junk);
    const std::string in = path("cuboid.obj"), out = path("out.vxm");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {{"import", in}, BadArguments, "needs an input file and a model file"},
        {{"import", in, out, "--box", "0"}, BadArguments, "--box needs"},
        {{"import", in, out, "--box", "1,2"}, BadArguments, "--box needs"},
        {{"import", in, out, "--box", "32768"}, BadArguments, "--box needs"},
        {{"import", in, out, "--scale", "0"}, BadArguments, "--scale needs a number above 0"},
        {{"import", in, out, "--scale", "2x"}, BadArguments, "--scale needs"},
        {{"import", in, out, "--box", "9", "--scale", "2"}, BadArguments, "exclude each other"},
        {{"import", in, out, "--normals"}, BadArguments, "--normals needs a value"},
        {{"import", in, out, "--flip"}, BadArguments, "unknown option --flip"},
        {{"import", path("none.obj"), out}, Unreadable, "cannot open"},
        {{"import", path("junk.obj"), out}, Unreadable, "cannot read"},
        {{"import", path("lines.obj"), out}, Unreadable, "holds no triangles"},
        {{"import", in, out, "--textures", path("none.txt")},
         Unreadable,
         "cannot open the texture list"},
        {{"import", in, out, "--scale", "5000"}, DoesNotFit, "outside +-32767"},
        // The corner 9, 2, 6 becomes 29700, 6600, 19800: each coordinate fits, but it lies
        // about 36300 from the origin.
        {{"import", in, out, "--scale", "3300"}, DoesNotFit, "from the origin"},
        {{"import", in, path("no/such/folder/out.vxm")}, CannotWrite, "cannot write"},
    };
    for (const Case& c : cases) {
        ToolRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.message << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(exists("out.vxm")) << c.message;
    }
}

TEST_F(Import, KeepsTheOldModelWhenTheNormalsCannotBeWritten) {
    writeCuboid();
    writeText("out.vxm", "old");
    ToolRun r =
        run({"import", path("cuboid.obj"), path("out.vxm"), "--normals", path("missing/c.nrm")});
    EXPECT_EQ(r.status, CannotWrite) << r.err;
    EXPECT_EQ(readText("out.vxm"), "old");
}

TEST_F(Import, MaterialsWhosePictureCannotBeReadAreFilledFlat) {
    // The cuboid's brick picture missing, then unreadable; a black material's missing too.
    struct Case {
        std::string picture; // what textures/brick.png holds; "" for no file
        const char* kd;
        uint16_t colour;
        const char* why;
    };
    // 0.6 grey: 18.6, 37.8 and 18.6 levels, so 19, 38, 19: 19 x 2048 + 38 x 32 + 19.
    const Case cases[] = {
        {"", "1 1 1", 0xFFFF, "it cannot be opened"},
        {"no picture at all", "1 1 1", 0xFFFF, "it cannot be decoded"},
        {"", "0 0 0", 19 * 2048 + 38 * 32 + 19, "it cannot be opened"},
    };
    for (const Case& c : cases) {
        writeText("cuboid.obj", cuboidObj());
        writeText("cuboid.mtl", "newmtl red\nKd 1 0 0\n\nnewmtl slate\nKd 0.2 0.4 0.6\n\n"
                                "newmtl brick\nKd " +
                                    std::string(c.kd) + "\nmap_Kd textures/brick.png\n");
        std::filesystem::remove_all(path("textures"));
        if (!c.picture.empty()) {
            std::filesystem::create_directories(path("textures"));
            writeText("textures/brick.png", c.picture);
        }
        ToolRun r = run({"import", path("cuboid.obj"), path("c.vxm")});
        ASSERT_EQ(r.status, Done) << r.err;
        const std::string noteText =
            "the picture textures/brick.png of its textures cannot be read (";
        const size_t at = r.err.find(noteText);
        ASSERT_NE(at, std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(noteText, at + 1), std::string::npos) << "one note: " << r.err;
        EXPECT_NE(r.err.find(c.why, at), std::string::npos) << r.err;
        const Bytes m = readBytes("c.vxm");
        for (int i = 0; i < 12; i++) {
            EXPECT_EQ(le32(m, triangleOffset(m, i) + 36), 0) << "flat, triangle " << i;
            const uint16_t want = cuboidColour(CuboidFaces[i].material) == 0xFFFF
                                      ? c.colour
                                      : cuboidColour(CuboidFaces[i].material);
            EXPECT_EQ(le16(m, triangleOffset(m, i) + 40), want) << i;
        }
        // Drawn, the front face shows its colour instead of an empty texture slot.
        r = run({"render", path("c.vxm"), path("view.png")});
        ASSERT_EQ(r.status, Done) << r.err;
        const Picture view = readPng("view.png");
        EXPECT_TRUE(std::vector<int>(view.at(160, 120), view.at(160, 120) + 3) ==
                    expanded(c.colour))
            << c.kd;
    }
}

TEST_F(Import, OverSixtyFourTexturesTheLeastUsedTakeTheirPicturesMeanColour) {
    // An 8 x 8 grid of squares, each square its own material and picture (64 textures, two
    // triangles each), and 6 lone triangles apart, each with a picture of its own (one
    // triangle each): 70 textures, and the lone ones are the least used.
    std::string obj = "mtllib many.mtl\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n", mtl;
    for (int y = 0; y <= 8; y++)
        for (int x = 0; x <= 8; x++)
            obj += "v " + std::to_string(x) + " " + std::to_string(y) + " 0\n";
    auto colourOf = [](int k) { return std::array<int, 3>{k * 3, 255 - k * 3, 100}; };
    for (int k = 0; k < 70; k++) {
        const std::string name = "p" + std::to_string(k);
        const auto c = colourOf(k);
        Bytes pixels(12);
        for (size_t i = 0; i < pixels.size(); i++) pixels[i] = uint8_t(c[i % 3]);
        writePng(name + ".png", 2, 2, 3, pixels);
        mtl += "newmtl " + name + "\nKd 1 1 1\nmap_Kd " + name + ".png\n";
    }
    for (int k = 0; k < 64; k++) {
        const int x = k % 8, y = k / 8, a = y * 9 + x + 1;
        obj += "usemtl p" + std::to_string(k) + "\n";
        obj += "f " + std::to_string(a) + "/1 " + std::to_string(a + 1) + "/2 " +
               std::to_string(a + 10) + "/3\n";
        obj += "f " + std::to_string(a) + "/1 " + std::to_string(a + 10) + "/3 " +
               std::to_string(a + 9) + "/4\n";
    }
    for (int k = 0; k < 6; k++) {
        obj += "v " + std::to_string(10 + k) + " 0 0\nv " + std::to_string(11 + k) + " 0 0\nv " +
               std::to_string(10 + k) + " 1 0\n";
        const int a = 81 + k * 3 + 1;
        obj += "usemtl p" + std::to_string(64 + k) + "\nf " + std::to_string(a) + "/1 " +
               std::to_string(a + 1) + "/2 " + std::to_string(a + 2) + "/4\n";
    }
    writeText("many.obj", obj);
    writeText("many.mtl", mtl);
    ToolRun r = run({"import", path("many.obj"), path("many.vxm"), "--box", "160"});
    ASSERT_EQ(r.status, Done) << r.err;
    EXPECT_NE(
        r.err.find("uses 70 textures, more than the 64 slots; the 6 least used (6 triangles)"),
        std::string::npos)
        << r.err;
    const Bytes m = readBytes("many.vxm");
    ASSERT_EQ(le32(m, 4), 134);
    int textured = 0;
    std::vector<uint16_t> flat;
    for (int i = 0; i < 134; i++) {
        const size_t t = triangleOffset(m, i);
        if (le32(m, t + 36) == 1) {
            textured++;
            EXPECT_LT(le32(m, t + 44), 64);
        } else {
            flat.push_back(le16(m, t + 40));
        }
    }
    EXPECT_EQ(textured, 128);
    // The lone triangles in their pictures' colours, each channel to its nearest level.
    ASSERT_EQ(flat.size(), 6u);
    for (int k = 0; k < 6; k++) {
        const auto c = colourOf(64 + k);
        const uint16_t want =
            uint16_t(std::lround(c[0] * 31 / 255.0) << 11 | std::lround(c[1] * 63 / 255.0) << 5 |
                     std::lround(c[2] * 31 / 255.0));
        EXPECT_EQ(flat[size_t(k)], want) << k;
    }
}

} // namespace
