// ostra import's --up, --rotate and --light on a box that the test writes, 2 x 4 x 8 units
// along x, y and z: where one corner lands, worked out by hand for each turn, and the colour
// each face takes under the light.
#include "fixtures.h"
#include "tooltest.h"

#include <array>

namespace {

using Position = std::array<int, 3>; // X, stored Y, Z

// The unit cube's faces, each counter-clockwise seen from outside, corners as x + 2y + 4z;
// the outward axis (0..2) and sign of each.
struct BoxFace {
    int corners[4];
    int axis, sign;
};
const BoxFace BoxFaces[6] = {
    {{0, 2, 3, 1}, 2, -1}, {{4, 5, 7, 6}, 2, +1}, {{0, 4, 6, 2}, 0, -1},
    {{1, 3, 7, 5}, 0, +1}, {{0, 1, 5, 4}, 1, -1}, {{2, 6, 7, 3}, 1, +1},
};

// The box 0..2 x 0..4 x 0..8 with one white material, two triangles a face, in face order.
std::string boxObj() {
    std::string obj = "mtllib box.mtl\nusemtl white\n";
    for (int i = 0; i < 8; i++)
        obj += "v " + std::to_string(2 * (i & 1)) + " " + std::to_string(4 * (i >> 1 & 1)) + " " +
               std::to_string(8 * (i >> 2)) + "\n";
    for (const BoxFace& f : BoxFaces) {
        const int* c = f.corners;
        for (int k : {1, 2})
            obj += "f " + std::to_string(c[0] + 1) + " " + std::to_string(c[k] + 1) + " " +
                   std::to_string(c[k + 1] + 1) + "\n";
    }
    return obj;
}

class Orient : public ToolTest {
  protected:
    void SetUp() override {
        ToolTest::SetUp();
        writeText("box.obj", boxObj());
        writeText("box.mtl", "newmtl white\nKd 1 1 1\n");
    }
    std::vector<Position> points(const Bytes& m) const {
        std::vector<Position> out;
        for (int i = 0; i < le32(m, 0); i++) {
            const size_t at = vertexOffset(i);
            out.push_back({le32(m, at), le32(m, at + 4), le32(m, at + 8)});
        }
        return out;
    }
};

// In the default box of 48 the longest side becomes 48 units and each axis is centred. The box
// is symmetric, so its faces tell the turns apart: where the faces x = 2 and z = 8 go, followed
// by hand through each turn, (x, y, z) -> the turned axes -> X = x, stored Y = -y, Z = -z.
struct Plane {
    int axis, at; // the engine's axis (0 X, 1 stored Y, 2 Z) on which a face lies, and where
};
TEST_F(Orient, UpAndRotateTurnTheModelBeforeItIsPlaced) {
    struct Case {
        std::vector<std::string> options;
        Plane zFace, xFace;
        Position half; // half extents of X, stored Y, Z
    };
    const Case cases[] = {
        // Unturned: 12 x 24 x 48; z = 8 is the nearest side, x = 2 the right.
        {{}, {2, -24}, {0, 6}, {6, 12, 24}},
        {{"--up", "y"}, {2, -24}, {0, 6}, {6, 12, 24}},
        // z up, (x, y, z) -> (x, z, -y): 12 x 48 x 24, z = 8 on top (stored Y -24).
        {{"--up", "z"}, {1, -24}, {0, 6}, {6, 24, 12}},
        // -z up, (x, -z, y): z = 8 at the bottom.
        {{"--up", "-z"}, {1, 24}, {0, 6}, {6, 24, 12}},
        // x up, (-y, x, z): 24 x 12 x 48, x = 2 on top.
        {{"--up", "x"}, {2, -24}, {1, -6}, {12, 6, 24}},
        // -x up, (y, -x, z): x = 2 at the bottom.
        {{"--up", "-x"}, {2, -24}, {1, 6}, {12, 6, 24}},
        // -y up, (-x, -y, z): x = 2 on the left.
        {{"--up", "-y"}, {2, -24}, {0, -6}, {6, 12, 24}},
        // A quarter turn about y, (z, y, -x): 48 x 24 x 12, z = 8 on the right, x = 2 far.
        {{"--rotate", "0,90,0"}, {0, 24}, {2, 6}, {24, 12, 6}},
        // z up, then a quarter turn about z: (-z, x, -y); 48 x 12 x 24.
        {{"--up", "z", "--rotate", "0,0,90"}, {0, -24}, {1, -6}, {24, 6, 12}},
        // A whole turn about x, a half turn back about y and one about z: a half turn about
        // x, (x, -y, -z).
        {{"--rotate", "360,-180,180"}, {2, 24}, {0, 6}, {6, 12, 24}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"import", path("box.obj"), path("box.vxm")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const std::string what = c.options.empty() ? "no turn" : c.options.back();
        ToolRun r = run(args);
        ASSERT_EQ(r.status, Done) << what << ": " << r.err;
        const Bytes m = readBytes("box.vxm");
        const std::vector<Position> p = points(m);
        ASSERT_EQ(p.size(), 8u) << what;
        // Triangles 2 and 3 are the face z = 8, 6 and 7 the face x = 2.
        for (int i : {2, 3, 6, 7}) {
            const Plane& plane = i < 4 ? c.zFace : c.xFace;
            for (int corner = 0; corner < 3; corner++) {
                const int v = le32(m, triangleOffset(m, i) + 12 * size_t(corner));
                EXPECT_EQ(p[size_t(v)][size_t(plane.axis)], plane.at) << what << ", triangle " << i;
            }
        }
        for (int k = 0; k < 3; k++) {
            int lo = p[0][size_t(k)], hi = lo;
            for (const Position& q : p)
                lo = std::min(lo, q[size_t(k)]), hi = std::max(hi, q[size_t(k)]);
            EXPECT_EQ(lo, -c.half[size_t(k)]) << what << " axis " << k;
            EXPECT_EQ(hi, c.half[size_t(k)]) << what << " axis " << k;
        }
        // A turn, never a mirror: every culling normal still points into the box, whose
        // middle is the origin.
        args.insert(args.end(), {"--normals", path("box.nrm")});
        ASSERT_EQ(run(args).status, Done) << what;
        const Bytes normals = readBytes("box.nrm");
        ASSERT_EQ(normals.size(), 12u * 16) << what;
        for (int i = 0; i < 12; i++) {
            long long inwards = 0;
            for (int k = 0; k < 3; k++) {
                long long middle = 0;
                for (int corner = 0; corner < 3; corner++)
                    middle +=
                        p[size_t(le32(m, triangleOffset(m, i) + 12 * size_t(corner)))][size_t(k)];
                inwards += le32(normals, size_t(i) * 16 + 4 * size_t(k)) * middle;
            }
            EXPECT_LT(inwards, 0) << what << ", triangle " << i;
        }
    }
}

// White faces under the light: level = round(31 or 63 x factor), factor = ambient + (1 -
// ambient) x cos. Light from the viewer with ambient 0.3: the front 1, every other face 0.3,
// that is 9.3 -> 9, 18.9 -> 19: 9 x 2048 + 19 x 32 + 9 = 0x4A69. From (1, 0, 1) with ambient
// 0.5: the right and front faces 0.5 + 0.5 x 0.70711 = 0.85355, 26.46 -> 26 and 53.77 -> 54,
// 26 x 2048 + 54 x 32 + 26 = 0xD6DA; the others 0.5, 15.5 -> 16 and 31.5 -> 32: 0x8410.
TEST_F(Orient, LightShadesEachFlatFaceByItsAngle) {
    struct Case {
        std::vector<std::string> options;
        uint16_t faceColour[6]; // -z, +z, -x, +x, -y, +y
    };
    const Case cases[] = {
        {{}, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
        {{"--light", "0,0,1"}, {0x4A69, 0xFFFF, 0x4A69, 0x4A69, 0x4A69, 0x4A69}},
        {{"--light", "0,0,5", "--ambient", "0.3"},
         {0x4A69, 0xFFFF, 0x4A69, 0x4A69, 0x4A69, 0x4A69}},
        {{"--light", "1,0,1", "--ambient", "0.5"},
         {0x8410, 0xD6DA, 0x8410, 0xD6DA, 0x8410, 0x8410}},
        // The light's direction is in the turned axes: with z up, light from above falls on
        // the face that was +z.
        {{"--up", "z", "--light", "0,1,0"}, {0x4A69, 0xFFFF, 0x4A69, 0x4A69, 0x4A69, 0x4A69}},
        // No light at all with ambient 0: only the lit face keeps a colour.
        {{"--light", "0,-1,0", "--ambient", "0"}, {0, 0, 0, 0, 0xFFFF, 0}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"import", path("box.obj"), path("box.vxm")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const std::string what = c.options.empty() ? "no light" : c.options[1];
        ToolRun r = run(args);
        ASSERT_EQ(r.status, Done) << what << ": " << r.err;
        const Bytes m = readBytes("box.vxm");
        ASSERT_EQ(le32(m, 4), 12) << what;
        for (int i = 0; i < 12; i++)
            EXPECT_EQ(le16(m, triangleOffset(m, i) + 40), c.faceColour[i / 2])
                << what << ", triangle " << i << " of face " << i / 2;
    }

    // Textured triangles keep their material's colour and their texels.
    writeText("cuboid.obj", cuboidObj());
    writeText("cuboid.mtl", cuboidMtl());
    writePicture("textures/brick.png");
    ToolRun r = run({"import", path("cuboid.obj"), path("c.vxm"), "--light", "0,0,-1"});
    ASSERT_EQ(r.status, Done) << r.err;
    const Bytes m = readBytes("c.vxm");
    for (int i = 0; i < 12; i++) {
        const bool textured = CuboidFaces[i].texels[0] != 0;
        EXPECT_EQ(le32(m, triangleOffset(m, i) + 36), textured ? 1 : 0) << i;
        if (textured) {
            EXPECT_EQ(le16(m, triangleOffset(m, i) + 40), 0xFFFF) << i;
        }
    }
}

TEST_F(Orient, RefusesBadTurnsAndLights) {
    const std::string in = path("box.obj"), out = path("out.vxm");
    struct Case {
        std::vector<std::string> options;
        const char* message;
    };
    const Case cases[] = {
        {{"--up", "w"}, "--up needs y, -y, z, -z, x or -x"},
        {{"--up", "Z"}, "--up needs"},
        {{"--rotate", "1,2"}, "--rotate needs three angles"},
        {{"--rotate", "1,2,3,4"}, "--rotate needs three angles"},
        {{"--rotate", "1,,3"}, "--rotate needs three angles"},
        {{"--rotate", "1,2,x"}, "--rotate needs three angles"},
        {{"--rotate", "1,2,inf"}, "--rotate needs three angles"},
        {{"--light", "0,0,0"}, "--light needs a direction"},
        {{"--light", "1,2"}, "--light needs a direction"},
        {{"--light", "0,0,1", "--ambient", "1.5"}, "--ambient needs a share in 0..1"},
        {{"--light", "0,0,1", "--ambient", "-0.1"}, "--ambient needs a share in 0..1"},
        {{"--ambient", "0.5"}, "give --light too"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"import", in, out};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ToolRun r = run(args);
        EXPECT_EQ(r.status, BadArguments) << c.message << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(exists("out.vxm")) << c.message;
    }
}

TEST_F(Orient, TakesTheUpAxisTheFileDeclares) {
    // A text FBX whose settings make z the up axis: two triangles reaching 9 up z, 4 along x
    // and 1 along y.
    const std::string fbx =
        "; FBX 7.4.0 project file\n"
        "FBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: 7400\n}\n"
        "GlobalSettings:  {\n\tVersion: 1000\n\tProperties70:  {\n"
        "\t\tP: \"UpAxis\", \"int\", \"Integer\", \"\",2\n"
        "\t\tP: \"UpAxisSign\", \"int\", \"Integer\", \"\",1\n"
        "\t\tP: \"FrontAxis\", \"int\", \"Integer\", \"\",1\n"
        "\t\tP: \"FrontAxisSign\", \"int\", \"Integer\", \"\",-1\n"
        "\t\tP: \"CoordAxis\", \"int\", \"Integer\", \"\",0\n"
        "\t\tP: \"CoordAxisSign\", \"int\", \"Integer\", \"\",1\n\t}\n}\n"
        "Objects:  {\n\tGeometry: 100, \"Geometry::tri\", \"Mesh\" {\n"
        "\t\tVertices: *12 {\n\t\t\ta: 0,0,0,4,0,0,0,1,0,0,0,9\n\t\t}\n"
        "\t\tPolygonVertexIndex: *6 {\n\t\t\ta: 0,1,-3,0,2,-4\n\t\t}\n\t}\n"
        "\tModel: 200, \"Model::tri\", \"Mesh\" {\n\t\tVersion: 232\n\t}\n}\n"
        "Connections:  {\n\tC: \"OO\",100,200\n\tC: \"OO\",200,0\n}\n";
    writeText("z.fbx", fbx);
    struct Case {
        std::vector<std::string> options;
        const char* said;
        int tallAxis; // 0..2: the stored axis that takes the 9 units
    };
    const Case cases[] = {
        {{}, "up axis z, as the file declares (--up overrides)", 1},
        {{"--up", "y"}, "up axis y, as --up names it", 2},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"import", path("z.fbx"), path("z.vxm")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ToolRun r = run(args);
        ASSERT_EQ(r.status, Done) << r.err;
        EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
        const Bytes m = readBytes("z.vxm");
        int lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
        for (int v = 0; v < le32(m, 0); v++)
            for (int k = 0; k < 3; k++) {
                const int value = le32(m, vertexOffset(v) + 4 * size_t(k));
                lo[k] = std::min(lo[k], value), hi[k] = std::max(hi[k], value);
            }
        EXPECT_EQ(hi[c.tallAxis] - lo[c.tallAxis], 48) << c.said; // the box's side
    }
    // A file that declares nothing stays as it is, and the summary says so.
    writeText("cuboid.obj", cuboidObj());
    writeText("cuboid.mtl", cuboidMtl());
    ToolRun r = run({"import", path("cuboid.obj"), path("c.vxm")});
    ASSERT_EQ(r.status, Done) << r.err;
    EXPECT_NE(r.out.find("up axis y, as the file gives it: it declares none"), std::string::npos)
        << r.out;
}

} // namespace
