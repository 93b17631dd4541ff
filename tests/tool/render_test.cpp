// ostra render: pictures of hand-made and imported models, checked where the engine fixes the
// result (colours, unpainted rows, depth order, culling, texels, blending, lens, turntable).
#include "fixtures.h"
#include "tooltest.h"

namespace {

// These tests write or import a small model, run ostra render on it and compare the decoded
// picture with 16-bit colours worked out beforehand. Most go through render(), which runs the
// command, decodes out.png and deletes it, so the model file must be in the scratch folder first.
// Pixels are compared exactly, since the fills have no softened edges; only the JPEG check allows
// a margin. Where no colour can be fixed by hand, a picture is compared with another that must be
// equal, or its painted pixels are counted. The last test expects refusals and that no picture is
// left behind.
class Render : public ToolTest {
  protected:
    // One flat triangle; its corners around the model's origin, which lands at (160, 120).
    Bytes triangleModel(const PolyPoint3D (&c)[3], uint16_t colour) const {
        // The zeroed header gives no axis a rotation stage, so the triangle is drawn as it stands
        // unless a test's options turn it.
        Model3D h{};
        h.PointCount = 3;
        h.PolyCount = 1;
        return modelFile(h, {c[0], c[1], c[2]}, {flatTriangle(0, 1, 2, colour)});
    }
    // Screen (110, 80), (210, 80), (160, 160) with the default centre.
    Bytes wedge(uint16_t colour) const {
        // Screen position is 160 + X, 120 + stored Y, and Y grows downwards: (-50, -40) lands at
        // (110, 80). The shape is 100 wide at the top, comes to a point 80 rows lower and covers
        // about 4000 pixels.
        const PolyPoint3D c[3] = {vertex(-50, -40, 0), vertex(50, -40, 0), vertex(0, 40, 0)};
        return triangleModel(c, colour);
    }
    // The checks in here are EXPECT and not ASSERT because a fatal assertion returns without a
    // value, which a function returning a Picture cannot do. After a failed run the reading below
    // therefore still goes ahead.
    Picture render(const std::vector<std::string>& extra, const std::string& model = "m.vxm") {
        std::vector<std::string> args = {"render", path(model), path("out.png")};
        args.insert(args.end(), extra.begin(), extra.end());
        ToolRun r = run(args);
        EXPECT_EQ(r.status, Done) << r.err;
        Picture p = readPng("out.png");
        EXPECT_EQ(p.width, 320);
        EXPECT_EQ(p.height, 240);
        // With the old picture gone, a later run that writes nothing cannot pass by having this
        // one read again.
        std::filesystem::remove(path("out.png"));
        return p;
    }
    // Copied into a vector so that it compares directly with what expanded() gives for a 16-bit
    // colour.
    static std::vector<int> pixel(const Picture& p, int x, int y) {
        const uint8_t* px = p.at(x, y);
        return {px[0], px[1], px[2]};
    }
    // Counts the pixels that differ from the background. A model painted in the background's own
    // colour would count as nothing, so the caller must choose a background that the model does
    // not use.
    static int countNot(const Picture& p, uint16_t background) {
        int n = 0;
        for (int y = 0; y < p.height; y++)
            for (int x = 0; x < p.width; x++) n += pixel(p, x, y) != expanded(background);
        return n;
    }
};

TEST_F(Render, FillsAFlatTriangleInItsColourOnly) {
    // 0x0021 is a single step of green and of blue: almost black, but it must still come out
    // different from the background 0.
    for (uint16_t colour : {0xF800, 0x8410, 0x07FF, 0x0021}) {
        writeBytes("m.vxm", wedge(colour));
        const Picture p = render({});
        // Fatal, because the pixel lookups below would reach outside the data of a picture that
        // failed to load.
        ASSERT_EQ(p.rgb.size(), 320u * 240 * 3);
        EXPECT_EQ(pixel(p, 160, 100), expanded(colour)) << colour;
        // Row 84 is just under the flat top edge at row 80. The points outside lie above that
        // edge, left of the narrowing tip, right of the slope (which is at about x = 197 on row
        // 100) and below the tip at row 160.
        EXPECT_EQ(pixel(p, 160, 84), expanded(colour)) << colour;
        for (auto outside : {std::pair<int, int>{160, 70}, {100, 150}, {215, 100}, {160, 170}})
            EXPECT_EQ(pixel(p, outside.first, outside.second), expanded(0)) << colour;
        // Pixels that are neither background nor fill would be blended edges or stray colours;
        // there must be none.
        int other = 0;
        for (int y = 0; y < 240; y++)
            for (int x = 0; x < 320; x++)
                other += pixel(p, x, y) != expanded(0) && pixel(p, x, y) != expanded(colour);
        EXPECT_EQ(other, 0) << colour;
    }
}

// The rasteriser's row bounds are exclusive: with the default bounds rows 0 and 239 are never
// painted, while every column of the rows between is.
TEST_F(Render, NeverPaintsTheTopAndBottomRows) {
    // On screen the corners are (-840, -10), (1160, -10) and (160, 2120), so the triangle spans
    // all 320 columns from row 0 to row 239. If rows 0 and 239 keep the background, the row bounds
    // are the reason and not the shape.
    const PolyPoint3D c[3] = {vertex(-1000, -130, 0), vertex(1000, -130, 0), vertex(0, 2000, 0)};
    writeBytes("m.vxm", triangleModel(c, 0xFFE0));
    const Picture p = render({"--background", "0x001F"});
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            ASSERT_EQ(pixel(p, x, y), expanded(y == 0 || y == 239 ? 0x001F : 0xFFE0))
                << x << "," << y;
}

TEST_F(Render, DepthSortDrawsTheNearerTriangleLast) {
    // The second triangle uses vertices 3 to 5, so both counts must cover the two triangles
    // together. The colours tell which was painted last.
    Model3D h{};
    h.PointCount = 6;
    h.PolyCount = 2;
    // Triangle 0 green at depth -10 (near), triangle 1 red at depth 10 (far); both cover the
    // origin's pixel.
    writeBytes("m.vxm", modelFile(h,
                                  {vertex(-30, -30, -10), vertex(30, -30, -10), vertex(0, 30, -10),
                                   vertex(-20, -40, 10), vertex(40, -40, 10), vertex(10, 40, 10)},
                                  {flatTriangle(0, 1, 2, 0x07E0), flatTriangle(3, 4, 5, 0xF800)}));
    // With sorting on, the far red one goes first and the green covers it.
    EXPECT_EQ(pixel(render({"--depth-sort", "on"}), 160, 120), expanded(0x07E0));
    // With sorting off the file's order holds, so red, the second triangle, is painted over the
    // nearer green one.
    EXPECT_EQ(pixel(render({"--depth-sort", "off"}), 160, 120), expanded(0xF800));
}

// A triangle counter-clockwise seen from the viewer in the modeller shows; turned half round
// it faces away and culling drops it.
TEST_F(Render, CullingFollowsTheImportedWinding) {
    // The corners are (0, 0, 0), (2, 0, 0) and (0, 1, 0), counter-clockwise seen from +z. At 20
    // units to one they become a triangle 40 wide and 20 high.
    const float corners[9] = {0, 0, 0, 2, 0, 0, 0, 1, 0};
    writeText("t.gltf", gltfTriangle(corners, "", "[1,1,1,1]"));
    ASSERT_EQ(run({"import", path("t.gltf"), path("m.vxm"), "--scale", "20"}).status, Done);
    struct Case {
        std::vector<std::string> options;
        bool drawn;
    };
    // A half turn about Y or about X shows the back. The third case repeats the Y turn without
    // culling and must paint, which proves that the empty picture in the second comes from culling
    // and not from a triangle turned out of view.
    const Case cases[] = {
        {{"--cull", "on"}, true},
        {{"--cull", "on", "--stages", "0,1,0", "--angles", "0,180,0"}, false},
        {{"--cull", "off", "--stages", "0,1,0", "--angles", "0,180,0"}, true},
        {{"--cull", "on", "--stages", "1,0,0", "--angles", "180,0,0"}, false},
    };
    for (const Case& c : cases) {
        const int painted = countNot(render(c.options), 0);
        if (c.drawn)
            EXPECT_GT(painted, 300) << c.options.size(); // about 40 x 20 / 2
        else
            EXPECT_EQ(painted, 0) << c.options.size();
    }
}

TEST_F(Render, FillsTexturedTrianglesFromTheListedSlots) {
    // Slot 1's texel (u, v) is red u, green 2v, blue 31: each texel a colour of its own.
    Bytes raw;
    // Rows are the outer loop, so texels are stored row by row: 32 x 32 of 2 bytes, 2048 in all.
    for (int v = 0; v < 32; v++)
        for (int u = 0; u < 32; u++) {
            // Green has 6 bits where red and blue have 5, so v is doubled to spread over 0..62.
            // Texel (5, 7) becomes 5 x 2048 + 14 x 32 + 31 = 0x29DF.
            uint16_t t = uint16_t(u << 11 | (2 * v) << 5 | 31);
            // Low byte first, the order in which the raw texture is read.
            raw.insert(raw.end(), {uint8_t(t & 0xFF), uint8_t(t >> 8)});
        }
    writeBytes("tex.raw", raw);
    writeBytes("blank.raw", Bytes(2048, 0xFF));
    // A file's place in the list is its slot: blank.raw is slot 0 and tex.raw slot 1. The word end
    // closes the list, which leaves slot 2 empty.
    writeText("list.txt", "blank.raw tex.raw end");
    struct Case {
        int slot, u, v;
        uint16_t colour;
    };
    const Case cases[] = {
        {1, 5, 7, 5 << 11 | 14 << 5 | 31}, // equal coordinates: one texel everywhere
        {1, 31, 0, 31 << 11 | 0 << 5 | 31},
        {0, 9, 9, 0xFFFF},
        {2, 3, 3, 0x0000}, // a slot the list leaves empty paints black
    };
    for (const Case& c : cases) {
        // The flat colour is green, which no expected texel has, so a triangle drawn without its
        // texture would be noticed.
        Bytes m = wedge(0x07E0);
        const size_t t = triangleOffset(m, 0);
        auto put = [&](size_t offset, int32_t value) {
            // Writes a 32-bit value low byte first. Going through uint32_t keeps the shift well
            // defined for a negative value too.
            for (int b = 0; b < 4; b++) m[offset + size_t(b)] = uint8_t(uint32_t(value) >> 8 * b);
        };
        // A corner takes 12 bytes: vertex number, U and V. Giving the three corners the same U and
        // V leaves nothing to interpolate, so the whole triangle must show one texel.
        for (int k = 0; k < 3; k++) {
            put(t + 12 * size_t(k) + 4, c.u);
            put(t + 12 * size_t(k) + 8, c.v);
        }
        // UseTexture follows the three corners at 3 x 12 = 36. The colour sits at 40, between it
        // and the slot number at 44.
        put(t + 36, 1);
        put(t + 44, c.slot);
        writeBytes("m.vxm", m);
        // The grey background keeps the black of the empty slot apart from unpainted pixels.
        const Picture p = render({"--textures", path("list.txt"), "--background", "0x7BEF"});
        EXPECT_EQ(pixel(p, 160, 100), expanded(c.colour)) << c.slot;
        int other = 0;
        for (int y = 0; y < 240; y++)
            for (int x = 0; x < 320; x++)
                other += pixel(p, x, y) != expanded(0x7BEF) && pixel(p, x, y) != expanded(c.colour);
        EXPECT_EQ(other, 0) << c.slot;
    }
}

// Each channel is ALPHA[a][new] + ALPHA[100 - a][old], ALPHA[50][31] being 15.
TEST_F(Render, BlendsOverTheBackgroundAtTheAlphaLevel) {
    writeBytes("m.vxm", wedge(0xF800));
    struct Case {
        const char* alpha;
        uint16_t colour;
    };
    // Pure red over pure blue puts the new colour and the old in separate channels. At 50 both 31s
    // become 15, giving 0x780F; at 100 only the new colour is left, and at 0 only the old.
    const Case cases[] = {{"50", 15 << 11 | 15}, {"100", 0xF800}, {"0", 0x001F}};
    for (const Case& c : cases) {
        const Picture p = render({"--alpha", c.alpha, "--background", "0x001F"});
        // The second point lies above the wedge, whose top edge is row 80, and must keep the
        // background at any of the three levels.
        EXPECT_EQ(pixel(p, 160, 100), expanded(c.colour)) << c.alpha;
        EXPECT_EQ(pixel(p, 160, 70), expanded(0x001F)) << c.alpha;
    }
}

// The lens pulls every point at depth 60 by 60 / 6 = 10 pixels towards the centre on each
// axis; --scale multiplies the coordinates. Each picture equals that of a model moved by hand.
TEST_F(Render, LensAndScaleMatchModelsMovedByHand) {
    struct Case {
        PolyPoint3D given[3];
        std::vector<std::string> options;
        PolyPoint3D moved[3];
    };
    // For the lens, (-50, -40) moves to (-40, -30) and (0, 40) to (0, 30): an X already on the
    // centre line stays there instead of crossing it. For the scale, (-25, -20) doubles to (-50,
    // -40).
    const Case cases[] = {
        {{vertex(-50, -40, 60), vertex(50, -40, 60), vertex(0, 40, 60)},
         {"--lens", "6"},
         {vertex(-40, -30, 60), vertex(40, -30, 60), vertex(0, 30, 60)}},
        {{vertex(-25, -20, 0), vertex(25, -20, 0), vertex(0, 20, 0)},
         {"--scale", "2"},
         {vertex(-50, -40, 0), vertex(50, -40, 0), vertex(0, 40, 0)}},
    };
    for (const Case& c : cases) {
        writeBytes("given.vxm", triangleModel(c.given, 0xF81F));
        writeBytes("moved.vxm", triangleModel(c.moved, 0xF81F));
        const Picture given = render(c.options, "given.vxm");
        const Picture moved = render({}, "moved.vxm");
        // Two blank pictures would be equal as well, so the reference must first show a good part
        // of its 2400 or 4000 pixels.
        EXPECT_GT(countNot(moved, 0), 1000);
        EXPECT_TRUE(given.rgb == moved.rgb) << c.options[0];
    }
}

TEST_F(Render, TurntableFramesMatchSingleRendersAtTheirAngles) {
    writeText("cuboid.obj", cuboidObj());
    writeText("cuboid.mtl", cuboidMtl());
    ASSERT_EQ(run({"import", path("cuboid.obj"), path("m.vxm"), "--box", "150"}).status, Done);
    // Grey behind, as the front's texture slot is empty and paints black.
    ToolRun r =
        run({"render", path("m.vxm"), path("turn.png"), "--turn", "8", "--background", "0x7BEF"});
    ASSERT_EQ(r.status, Done) << r.err;
    // Eight frames share the circle, 360 / 8 = 45 degrees apart, and frame 0 is the unturned view;
    // frame 3 stands at 135.
    for (int frame = 0; frame < 8; frame++) {
        // File names carry three digits. The fixed "00" suits only frame numbers below 10, so a
        // longer turntable needs proper padding here.
        const std::string name = "turn-00" + std::to_string(frame) + ".png";
        ASSERT_TRUE(exists(name)) << name;
        // The single picture names its stage for Y, while the turntable was given none and must
        // still match it. The helper removes only out.png, so the frames stay in place.
        const Picture single =
            render({"--stages", "0,1,0", "--angles", "0," + std::to_string(frame * 45) + ",0",
                    "--background", "0x7BEF"});
        EXPECT_TRUE(readPng(name).rgb == single.rgb) << name;
        EXPECT_GT(countNot(single, 0x7BEF), 1000) << name;
    }
    // Numbering stops at 007, and the name given on the command line serves only as a pattern: no
    // file is written under it.
    EXPECT_FALSE(exists("turn-008.png"));
    EXPECT_FALSE(exists("turn.png"));
}

// The picture's format follows its name, for single pictures and turntables alike; BMP and
// TGA are lossless, so they hold what the PNG holds.
TEST_F(Render, WritesTheFormatThatThePicturesNameAsksFor) {
    writeBytes("m.vxm", wedge(0xF800));
    const Picture png = render({});
    // The capital letters in out.TGA show that the ending is matched whatever its case.
    for (const char* name : {"out.bmp", "out.TGA"}) {
        ToolRun r = run({"render", path("m.vxm"), path(name)});
        ASSERT_EQ(r.status, Done) << name << ": " << r.err;
        // Despite its name readPng also decodes these formats, and below the JPEG.
        EXPECT_TRUE(readPng(name).rgb == png.rgb) << name;
    }
    ToolRun r = run({"render", path("m.vxm"), path("spin.jpg"), "--turn", "2"});
    ASSERT_EQ(r.status, Done) << r.err;
    for (const char* name : {"spin-000.jpg", "spin-001.jpg"}) {
        const Bytes bytes = readBytes(name);
        // Fatal, so that the marker bytes are not read from an empty or cut-off file.
        ASSERT_GE(bytes.size(), 3u) << name;
        EXPECT_EQ(bytes[0], 0xFF) << name; // a JPEG's start-of-image marker
        EXPECT_EQ(bytes[1], 0xD8) << name;
        const Picture p = readPng(name);
        EXPECT_EQ(p.width, 320) << name;
        // Well inside the red wedge and well outside it, as the PNG has them.
        EXPECT_GT(p.at(160, 100)[0], 200) << name;
        EXPECT_LT(p.at(20, 20)[0], 40) << name;
    }
    EXPECT_FALSE(exists("spin.jpg"));
}

TEST_F(Render, RefusesBadOptionsAndModelsItCannotDraw) {
    writeBytes("m.vxm", wedge(0xF800));
    Bytes badSlot = wedge(0xF800);
    // One byte is enough, since these fields are stored low byte first and both values fit in it.
    // The wedge was flat, so the triangle has to be made textured before its slot number matters.
    badSlot[triangleOffset(badSlot, 0) + 36] = 1;  // textured
    badSlot[triangleOffset(badSlot, 0) + 44] = 64; // slot 64 of 0..63
    writeBytes("slot.vxm", badSlot);
    Bytes wildAngle = wedge(0xF800);
    wildAngle[12] = 144; // AngleX 400 = 0x190, harmless while X has no stage
    wildAngle[13] = 1;
    writeBytes("angle.vxm", wildAngle);
    // The list itself can be read; the texture file it names was never written.
    writeText("list.txt", "missing.raw end");
    const std::string m = path("m.vxm"), out = path("out.png");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    // Many cases go one step past a limit: angle 360, centre 320 or 240 on a 320 x 240 picture,
    // alpha 101, turn 361. Stages 3,0,0 leave Y without the stage that a turntable turns by. At
    // scale 1000 the wedge's upper corners, about 64 units out, land some 64000 from the origin,
    // beyond the 32767 limit.
    const Case cases[] = {
        {{"render", m}, BadArguments, "needs a model file and a picture"},
        {{"render", m, out, "--angles", "0,360,0"}, BadArguments, "--angles needs"},
        {{"render", m, out, "--angles", "0,0"}, BadArguments, "--angles needs"},
        {{"render", m, out, "--stages", "4,0,0"}, BadArguments, "--stages needs"},
        {{"render", m, out, "--center", "320,10"}, BadArguments, "--center needs"},
        {{"render", m, out, "--center", "10,240"}, BadArguments, "--center needs"},
        {{"render", m, out, "--lens", "0"}, BadArguments, "--lens needs"},
        {{"render", m, out, "--alpha", "101"}, BadArguments, "--alpha needs"},
        {{"render", m, out, "--cull", "yes"}, BadArguments, "--cull needs on or off"},
        {{"render", m, out, "--background", "0x10000"}, BadArguments, "--background needs"},
        {{"render", m, out, "--turn", "0"}, BadArguments, "--turn needs"},
        {{"render", m, out, "--turn", "361"}, BadArguments, "--turn needs"},
        {{"render", m, out, "--turn", "4", "--stages", "3,0,0"},
         BadArguments,
         "--turn needs a stage for Y"},
        {{"render", path("none.vxm"), out}, Unreadable, "cannot read the model"},
        {{"render", m, out, "--textures", path("list.txt")}, Unreadable, "cannot read the texture"},
        {{"render", path("slot.vxm"), out}, DoesNotFit, "TextureNo 64 is outside 0..63"},
        {{"render", path("angle.vxm"), out, "--stages", "1,0,0"},
         DoesNotFit,
         "AngleX 400 is outside 0..359"},
        {{"render", m, out, "--scale", "1000"}, DoesNotFit, "from the origin"},
        {{"render", m, path("none/out.png")}, CannotWrite, "cannot"},
        {{"render", m, path("out.gif")}, BadArguments, "ends in .png, .bmp, .tga, .jpg or .jpeg"},
        {{"render", m, path("out")}, BadArguments, "ends in .png, .bmp, .tga, .jpg or .jpeg"},
        {{"render", m, path("out.raw")}, BadArguments, "ends in .png, .bmp, .tga, .jpg or .jpeg"},
    };
    for (const Case& c : cases) {
        ToolRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.message << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // A refusal must come before any output, so none of the names tried here may exist
        // afterwards.
        EXPECT_FALSE(exists("out.png") || exists("out.gif") || exists("out") || exists("out.raw"))
            << c.message;
    }
    // The file refused above for its angle is drawn once no stage is asked for X: the angle is
    // judged only when it would be used.
    EXPECT_EQ(run({"render", path("angle.vxm"), out}).status, Done);
}

TEST_F(Render, AnglesTurnAModelWithoutStagesInTheOrderXYZ) {
    // A wedge whose stages are all 0: --angles alone turns it, with a note; 0,180,0 mirrors it
    // left to right, so the point at the bottom stays and the top corners swap.
    const PolyPoint3D c[3] = {vertex(-50, -40, 0), vertex(20, -40, 0), vertex(0, 40, 0)};
    writeBytes("m.vxm", triangleModel(c, 0xF800));
    const Picture still = render({});
    ToolRun r = run({"render", path("m.vxm"), path("turned.png"), "--angles", "0,180,0"});
    ASSERT_EQ(r.status, Done) << r.err;
    EXPECT_NE(r.err.find("turns about no axis (all stages 0); --angles turns it about X, Y and Z"),
              std::string::npos)
        << r.err;
    const Picture turned = readPng("turned.png");
    EXPECT_FALSE(turned.rgb == still.rgb);
    // The wider side was on the left (x -50), now on the right.
    EXPECT_EQ(pixel(still, 160 - 45, 120 - 38), expanded(0xF800));
    EXPECT_EQ(pixel(turned, 160 + 45, 120 - 38), expanded(0xF800));
    // --stages keeps its word: with all 0 given, nothing turns and nothing is noted.
    r = run(
        {"render", path("m.vxm"), path("kept.png"), "--angles", "0,180,0", "--stages", "0,0,0"});
    ASSERT_EQ(r.status, Done) << r.err;
    EXPECT_EQ(r.err.find("turns about no axis"), std::string::npos) << r.err;
    EXPECT_TRUE(readPng("kept.png").rgb == still.rgb);

    // An imported model turns by its angles alone: its stages are X 1, Y 2, Z 3.
    writeText("cuboid.obj", cuboidObj());
    writeText("cuboid.mtl", cuboidMtl());
    writePicture("textures/brick.png");
    ASSERT_EQ(run({"import", path("cuboid.obj"), path("c.vxm")}).status, Done);
    const Picture front = render({}, "c.vxm");
    r = run({"render", path("c.vxm"), path("side.png"), "--angles", "0,90,0"});
    ASSERT_EQ(r.status, Done) << r.err;
    EXPECT_EQ(r.err.find("turns about no axis"), std::string::npos) << r.err;
    EXPECT_FALSE(readPng("side.png").rgb == front.rgb);
}

} // namespace

namespace {

// A list of one runaway word (1 GiB of zero bytes, no white space, a file with no blocks) is
// refused after its first 4096 bytes: one line, and the tool holds not even half the word.
TEST_F(Render, AListWordLongerThanAnyPathIsRefusedUnread) {
    writeBytes("m.vxm", wedge(0xF800));
    { std::ofstream(path("list.txt"), std::ios::binary) << ""; }
    ASSERT_EQ(truncate(path("list.txt").c_str(), 1ll << 30), 0);
    ToolRun r = run({"render", path("m.vxm"), path("out.png"), "--textures", path("list.txt")});
    EXPECT_EQ(r.status, Unreadable) << r.err;
    EXPECT_NE(r.err.find("cannot read the texture list"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("a word longer than any path (4095 bytes)"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_LT(r.peakKiB, 512 * 1024);
    EXPECT_FALSE(exists("out.png"));
}

} // namespace
