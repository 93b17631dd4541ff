// ostra export: the OBJ and MTL text of a hand-made model, the way back through import, and
// the refusals.
#include "fixtures.h"
#include "tooltest.h"

namespace {

// Runs the export command on model files the tests write, then checks its exit status, its error
// text and the files it leaves. One small model with a plain, a textured and an oddly flagged
// triangle serves twice: whole, for the exact OBJ and MTL text, and damaged, for the refusals. The
// round trip starts from the cuboid OBJ instead and compares the model imported before the export
// with the one imported after it. Text is compared without comments and blank lines, so those may
// change freely while the order of the remaining lines may not.
class Export : public ToolTest {
  protected:
    // The lines of a text that are neither comments nor blank.
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line))
            if (!line.empty() && line[0] != '#') out.push_back(line);
        return out;
    }
    Bytes handMade() const {
        Model3D h{};
        h.PointCount = 4;
        h.PolyCount = 3;
        std::vector<PolyPoint3D> p = {vertex(1, -2, 3), vertex(4, 5, -6), vertex(-7, 8, 9),
                                      vertex(0, 0, 0)};
        DeltaList3D textured = flatTriangle(1, 2, 3, 0x07E0);
        textured.UseTexture = 1;
        textured.TextureNo = 1;
        // The three corners use different texel pairs, so a texture coordinate attached to the
        // wrong corner shows up in the face line.
        textured.U1 = 0, textured.V1 = 31;
        textured.U2 = 31, textured.V2 = 31;
        textured.U3 = 31, textured.V3 = 0;
        DeltaList3D odd = flatTriangle(0, 2, 3, 0xF800);
        odd.UseTexture = 2; // only 1 means textured
        odd.TextureNo = 5;
        return modelFile(h, p, {flatTriangle(0, 1, 2, 0xF800), textured, odd});
    }
};

TEST_F(Export, WritesVerticesFacesAndMaterialsOfAHandMadeModel) {
    writeBytes("m.vxm", handMade());
    writeText("list.txt", "stone.raw brick.raw end");
    ToolRun r = run({"export", path("m.vxm"), path("out.obj"), "--textures", path("list.txt")});
    ASSERT_EQ(r.status, Done) << r.err;
    // Swapping P2 and P3 must carry the texture coordinates along: triangle 1 has vertices 1, 2, 3
    // with vt 1, 2, 3 and becomes 2/1 4/3 3/2. The vertex at the origin must come out as 0
    // although y and z are negated, not as -0.
    const std::vector<std::string> obj = {
        "mtllib out.mtl",
        "v 1 2 -3", // y = -(stored Y), z = -Z
        "v 4 -5 6",
        "v -7 -8 -9",
        "v 0 0 0",
        "vt 0 0", // U / 31, 1 - V / 31 for (0, 31), (31, 31), (31, 0)
        "vt 1 0",
        "vt 1 1",
        "usemtl colour_F800",
        "f 1 3 2", // P1, P3, P2: counter-clockwise for the modeller
        "usemtl slot1_07E0",
        "f 2/1 4/3 3/2",
        "usemtl colour_F800",
        "f 1 4 3",
    };
    EXPECT_EQ(lines(readText("out.obj")), obj);
    // colour_F800 is selected twice in the OBJ but defined once here. Slot 1 counts from 0, so it
    // takes the second name of the list, brick.raw, with its ending turned into .png.
    const std::vector<std::string> mtl = {
        "newmtl colour_F800", "Kd 1 0 0", "newmtl slot1_07E0", "Kd 0 1 0", "map_Kd brick.png",
    };
    EXPECT_EQ(lines(readText("out.mtl")), mtl);

    // Without a list the texture is named after its slot.
    r = run({"export", path("m.vxm"), path("bare.obj")});
    ASSERT_EQ(r.status, Done) << r.err;
    EXPECT_NE(readText("bare.mtl").find("map_Kd slot1.png\n"), std::string::npos);
}

// Importing an export gives back the imported model byte for byte, whatever the order of the
// materials and the repeats of one material.
TEST_F(Export, ImportExportImportGivesTheSameModel) {
    writeText("cuboid.obj", cuboidObj());
    // The name must be cuboid.mtl, which cuboidObj puts in its mtllib line by default.
    writeText("cuboid.mtl", cuboidMtl());
    writeText("list.txt", "stone.raw brick.raw end");
    struct Case {
        std::vector<std::string> options; // for every step
    };
    const Case cases[] = {
        {{}},
        {{"--textures", path("list.txt")}},
        {{"--box", "20,30,10"}},
        {{"--box", "101", "--textures", path("list.txt")}},
    };
    for (const Case& c : cases) {
        // Options come in pairs of flag and value, hence the step of 2. With fitting false only
        // the --textures pair is kept: the last case gives both imports --box 101 and the list,
        // but the export just the list.
        auto with = [&](std::vector<std::string> args, bool fitting) {
            for (size_t i = 0; i < c.options.size(); i += 2)
                if (fitting || c.options[i] == "--textures")
                    args.insert(args.end(), {c.options[i], c.options[i + 1]});
            return args;
        };
        // Each step must succeed before the next runs, because every case reuses the same file
        // names and a failed step could leave an earlier case's output to be read.
        ASSERT_EQ(run(with({"import", path("cuboid.obj"), path("a.vxm")}, true)).status, Done);
        ToolRun r = run(with({"export", path("a.vxm"), path("again.obj")}, false));
        ASSERT_EQ(r.status, Done) << r.err;
        r = run(with({"import", path("again.obj"), path("b.vxm")}, true));
        ASSERT_EQ(r.status, Done) << r.err;
        const Bytes a = readBytes("a.vxm"), b = readBytes("b.vxm");
        // Equality alone would also hold for two equally incomplete files; the size is the same in
        // every case because the options change neither the 8 corners nor the 12 triangles.
        EXPECT_EQ(a.size(), 828u);
        EXPECT_TRUE(a == b) << "options " << c.options.size();
    }
}

TEST_F(Export, RefusesBrokenModelsAndBadArguments) {
    Bytes broken = handMade();
    // 4 is the smallest index out of range, and the triangles on either side stay valid, so the
    // message has to single out triangle 1, counted from 0.
    broken[triangleOffset(broken, 1) + 24] = 4; // P3 of triangle 1 names vertex 4 of 0..3
    writeBytes("broken.vxm", broken);
    Bytes truncated = handMade();
    truncated.resize(truncated.size() - 1);
    writeBytes("short.vxm", truncated);
    // One vertex over the limit of 256, with all 257 present in the file, so the refusal is about
    // the count and not about missing data.
    Model3D big{};
    big.PointCount = 257;
    writeBytes("big.vxm", modelFile(big, std::vector<PolyPoint3D>(257), {}));
    writeBytes("m.vxm", handMade());
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    // Each message is a fragment searched for in the error text, so the wording around it may
    // vary.
    const Case cases[] = {
        {{"export", path("m.vxm")}, BadArguments, "needs a model file and an OBJ file"},
        {{"export", path("m.vxm"), path("x.mtl")}, BadArguments, "would overwrite its own MTL"},
        {{"export", path("m.vxm"), path("x.obj"), "--normals", "n"},
         BadArguments,
         "unknown option --normals"},
        {{"export", path("none.vxm"), path("x.obj")}, Unreadable, "cannot read the model"},
        {{"export", path("short.vxm"), path("x.obj")}, Unreadable, "cannot read the model"},
        {{"export", path("big.vxm"), path("x.obj")},
         DoesNotFit,
         "holds 257 vertices and 0 triangles; a model holds at most 256"},
        {{"export", path("broken.vxm"), path("x.obj")},
         DoesNotFit,
         "triangle 1: P3 = 4 is not a vertex"},
        {{"export", path("m.vxm"), path("x.obj"), "--textures", path("none.txt")},
         Unreadable,
         "cannot open the texture list"},
        {{"export", path("m.vxm"), path("none/x.obj")}, CannotWrite, "cannot"},
    };
    for (const Case& c : cases) {
        ToolRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.message << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The cases share these output names, so a file left by one refusal makes the later cases
        // fail too; the first failure is the one to look at.
        EXPECT_FALSE(exists("x.obj") || exists("x.mtl")) << c.message;
    }
}

} // namespace
