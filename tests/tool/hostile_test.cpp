// The tool against a downloaded folder built to do harm: links planted at the names of outputs,
// models whose materials, buffers and pictures are also named as outputs, pictures that cost
// seconds of CPU or hundreds of megabytes to decode, a triangle repeated a quarter of a million
// times, and nodes that instance one mesh 2^18 times. Each fixture is written here.
#include "fixtures.h"
#include "tooltest.h"

#include <sys/stat.h>

namespace {

constexpr long MiBInKiB = 1024;

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// A progressive JPEG of side x side grey pixels (one component; side a multiple of 8): a DC
// scan that leaves every block at level 128, then acScans refinement scans of the AC
// coefficients that each say "nothing" for every block in runs of 16384 blocks. A decoder
// walks every coefficient of every block in every refinement scan, so the file is a few dozen
// bytes a scan and costs a pass over all the picture's coefficients each.
Bytes progressiveJpeg(int side, int acScans) {
    Bytes j = {0xFF, 0xD8};
    auto segment = [&](uint8_t marker, const Bytes& body) {
        j.insert(j.end(), {0xFF, marker, uint8_t((body.size() + 2) >> 8),
                           uint8_t((body.size() + 2) & 0xFF)});
        j.insert(j.end(), body.begin(), body.end());
    };
    Bytes quant = {0x00};
    quant.insert(quant.end(), 64, 1);
    segment(0xDB, quant);
    segment(0xC2, {8, uint8_t(side >> 8), uint8_t(side), uint8_t(side >> 8), uint8_t(side), 1, 1,
                   0x11, 0});
    // One code each, "0": category 0 for the DC differences, an end-of-band run of 2^14 blocks
    // (0xE0, its 14 extra bits all 0) for the AC bands.
    for (uint8_t table : {uint8_t(0x00), uint8_t(0x10)}) {
        Bytes huffman = {table, 1};
        huffman.insert(huffman.end(), 15, 0);
        huffman.push_back(table == 0 ? 0x00 : 0xE0);
        segment(0xC4, huffman);
    }
    const size_t blocks = size_t(side / 8) * size_t(side / 8);
    segment(0xDA, {1, 1, 0x00, 0, 0, 0x00}); // DC, first pass
    j.insert(j.end(), (blocks + 7) / 8, 0);  // one 0 bit a block
    for (int s = 0; s < acScans; s++) {
        segment(0xDA, {1, 1, 0x00, 1, 63, 0x10}); // AC 1..63, refining bit 0
        j.insert(j.end(), (blocks + 16383) / 16384 * 15 / 8 + 1, 0);
    }
    j.insert(j.end(), {0xFF, 0xD9});
    return j;
}

// The corners (0, 0, 0), (1, 0, 0), (0, 1, 0) as glTF's little-endian floats.
Bytes triangleCorners() {
    const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    Bytes bytes(36);
    std::memcpy(bytes.data(), corners, 36);
    return bytes;
}

// A glTF whose nodes 0..levels-1 each hold the next node twice, the last one a triangle: 2^levels
// instances of it in well under a kilobyte.
std::string instancedGltf(int levels) {
    std::string nodes;
    for (int n = 0; n < levels; n++)
        nodes += R"({"children":[)" + std::to_string(n + 1) + "," + std::to_string(n + 1) + "]},";
    nodes += R"({"mesh":0})";
    const std::string uri = "data:application/octet-stream;base64," + base64(triangleCorners());
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[)" + nodes +
           R"(],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)"
           R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3",)"
           R"("min":[0,0,0],"max":[1,1,0]}],"bufferViews":[{"buffer":0,"byteLength":36}],)"
           R"("buffers":[{"byteLength":36,"uri":")" +
           uri + R"("}]})";
}

bool isLink(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}
bool isRegular(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

class Hostile : public ToolTest {
  protected:
    // A glb carrying a 32x32 PNG, as name.
    void writeGlb(const std::string& name) const {
        writePng("picture.png", 32, 32, 3, Bytes(32 * 32 * 3, 0x80));
        writeBytes(name, glbWithPicture(readBytes("picture.png")));
    }
    void writeHouse() const {
        writeText("house.obj", cuboidObj("house.mtl"));
        writeText("house.mtl", cuboidMtl());
    }
};

// Links that came with a downloaded folder at the names the tool makes up for its outputs are
// replaced by the new files; what they point to is never touched. A name the user gave is still
// written where its link leads.
TEST_F(Hostile, LinksAtDerivedOutputNamesAreReplacedNotFollowed) {
    ASSERT_TRUE(std::filesystem::create_directories(path("victim")));
    ASSERT_TRUE(std::filesystem::create_directories(path("dl")));
    writeText("victim/bashrc", "the victim's own\n");
    writeGlb("dl/evil.glb");
    writeHouse();
    ASSERT_EQ(run({"import", path("house.obj"), path("m.vxm")}).status, Done);
    const struct Case {
        std::vector<std::string> args;
        const char* planted; // the link the command's derived output name meets
    } cases[] = {
        {{"import", path("dl/evil.glb"), path("dl/evil.vxm")}, "dl/evil-0.raw"},
        {{"export", path("m.vxm"), path("dl/out.obj")}, "dl/out.mtl"},
        {{"render", path("m.vxm"), path("dl/turn.png"), "--turn", "2"}, "dl/turn-001.png"},
    };
    for (const Case& c : cases) {
        std::filesystem::create_symlink("../victim/bashrc", path(c.planted));
        ToolRun r = run(c.args);
        EXPECT_EQ(r.status, Done) << c.planted << ": " << r.err;
        EXPECT_EQ(readText("victim/bashrc"), "the victim's own\n") << c.planted;
        EXPECT_TRUE(isRegular(path(c.planted))) << c.planted << " is still a link";
    }
    EXPECT_EQ(readBytes("dl/evil-0.raw").size(), 2048u);

    // The model's own name, given by the user, leads where its link points.
    writeText("kept.vxm", "old model");
    std::filesystem::create_symlink("../kept.vxm", path("dl/named.vxm"));
    ASSERT_EQ(run({"import", path("house.obj"), path("dl/named.vxm")}).status, Done);
    EXPECT_TRUE(isLink(path("dl/named.vxm")));
    EXPECT_EQ(readBytes("kept.vxm"), readBytes("m.vxm"));
}

// With --add-textures the raw texture, the list and the model are written together: a model
// that cannot be written leaves the old raw texture and the list as they were.
TEST_F(Hostile, AddTexturesWritesEveryOutputOrNone) {
    writeGlb("a.glb");
    for (const bool folder : {true, false}) {
        writeText("list.txt", "brick.raw\nend\n");
        writeText("out-0.raw", "old raw");
        std::filesystem::remove_all(path("out.vxm"));
        if (folder) {
            ASSERT_TRUE(std::filesystem::create_directory(path("out.vxm")));
        } else {
            writeText("out.vxm", "old model");
            ASSERT_EQ(chmod(path("out.vxm").c_str(), 0444), 0);
        }
        ToolRun r = run({"import", path("a.glb"), path("out.vxm"), "--textures", path("list.txt"),
                         "--add-textures"});
        EXPECT_EQ(r.status, CannotWrite) << r.err;
        EXPECT_EQ(readText("out-0.raw"), "old raw") << (folder ? "folder" : "0444");
        EXPECT_EQ(readText("list.txt"), "brick.raw\nend\n");
        if (!folder) {
            EXPECT_EQ(readText("out.vxm"), "old model");
        }
    }
    // Once the model can be written, all three are.
    std::filesystem::remove_all(path("out.vxm"));
    ToolRun r = run({"import", path("a.glb"), path("out.vxm"), "--textures", path("list.txt"),
                     "--add-textures"});
    ASSERT_EQ(r.status, Done) << r.err;
    EXPECT_EQ(readBytes("out-0.raw").size(), 2048u);
    EXPECT_EQ(readText("list.txt"), "brick.raw\nout-0.raw\nend\n");
}

// The files a model names are inputs too: its material library, its buffer, its pictures; and
// so is the texture list, which no derived output may take.
TEST_F(Hostile, FilesTheImportReadsAreNoOutputs) {
    writeHouse();
    ASSERT_TRUE(std::filesystem::create_directories(path("textures")));
    writeText("textures/brick.png", "a picture the model names");
    writeText("scene.gltf", R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],)"
                            R"("nodes":[{"mesh":0}],)"
                            R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)"
                            R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,)"
                            R"("type":"VEC3","min":[0,0,0],"max":[1,1,0]}],)"
                            R"("bufferViews":[{"buffer":0,"byteLength":36}],)"
                            R"("buffers":[{"byteLength":36,"uri":"scene.bin"}]})");
    writeBytes("scene.bin", triangleCorners());
    writeGlb("a.glb");
    writeText("out-0.raw", "end\n"); // a texture list, under the name of a derived output
    const struct Case {
        std::vector<std::string> args;
        const char* kept;
    } cases[] = {
        {{"import", path("house.obj"), path("house.mtl")}, "house.mtl"},
        {{"import", path("house.obj"), path("h.vxm"), "--normals", path("textures/brick.png")},
         "textures/brick.png"},
        {{"import", path("scene.gltf"), path("s.vxm"), "--normals", path("scene.bin")},
         "scene.bin"},
        {{"import", path("a.glb"), path("out.vxm"), "--textures", path("out-0.raw"),
          "--add-textures"},
         "out-0.raw"},
    };
    for (const Case& c : cases) {
        const Bytes before = readBytes(c.kept);
        ToolRun r = run(c.args);
        EXPECT_EQ(r.status, BadArguments) << c.kept << ": " << r.err;
        EXPECT_NE(r.err.find(path(c.kept)), std::string::npos) << r.err;
        EXPECT_EQ(readBytes(c.kept), before) << c.kept;
    }
    EXPECT_FALSE(exists("h.vxm") || exists("s.vxm") || exists("out.vxm"));
}

// A material library over --max-file-size ends the import as over that limit, named.
TEST_F(Hostile, AReferencedFileOverTheSizeLimitIsThatLimit) {
    writeText("house.obj", cuboidObj("house.mtl"));
    writeText("house.mtl", cuboidMtl() + "# " + std::string(3000, 'x') + "\n");
    ASSERT_LT(readBytes("house.obj").size(), 2000u);
    ToolRun r = run({"import", path("house.obj"), path("h.vxm"), "--max-file-size", "2000"});
    EXPECT_EQ(r.status, DoesNotFit) << r.err;
    EXPECT_NE(r.err.find("house.mtl is " + std::to_string(readBytes("house.mtl").size()) +
                         " bytes, over the file-size limit of 2000 bytes (--max-file-size)"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(exists("h.vxm"));
}

// Pictures are decoded within the limits, once however many materials share them; so are the
// merging and simplifying of a quarter of a million copies of one triangle, and of 2^18
// instances of one.
TEST_F(Hostile, EveryStageOfAnImportStaysWithinTheLimits) {
    writeBytes("scans.glb", glbWithPicture(progressiveJpeg(4096, 5000), "image/jpeg", 16));
    writeBytes("grey.glb", glbWithPicture(progressiveJpeg(4096, 0), "image/jpeg", 4));
    std::string repeated = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    for (int n = 0; n < (1 << 18); n++) repeated += "f 1 2 3\n";
    writeText("repeated.obj", repeated);
    writeText("instanced.gltf", instancedGltf(18));

    ToolRun scans = run({"import", path("scans.glb"), path("out.vxm"), "--max-cpu-seconds", "1"});
    EXPECT_EQ(scans.status, DoesNotFit) << scans.err;
    EXPECT_NE(scans.err.find("the CPU-time limit of 1 s (--max-cpu-seconds)"), std::string::npos)
        << scans.err;
    EXPECT_LT(scans.cpuSeconds, 10);
    EXPECT_FALSE(exists("out.vxm") || exists("out-0.raw"));

    // 4096 x 4096 pixels take over 100 MB to decode.
    ToolRun big = run({"import", path("grey.glb"), path("out.vxm"), "--max-memory", "32M"});
    EXPECT_EQ(big.status, DoesNotFit) << big.err;
    EXPECT_NE(big.err.find("the memory limit of 32 MiB (--max-memory)"), std::string::npos)
        << big.err;
    EXPECT_LT(big.peakKiB, 128 * MiBInKiB);
    EXPECT_FALSE(exists("out.vxm"));
    // Within the default limits the grey picture comes out as texels of level 128:
    // (128 x 31 + 127) / 255 = 16 for red and blue, (128 x 63 + 127) / 255 = 32 for green.
    ToolRun grey = run({"import", path("grey.glb"), path("out.vxm")});
    ASSERT_EQ(grey.status, Done) << grey.err;
    const Bytes raw = readBytes("out-0.raw");
    ASSERT_EQ(raw.size(), 2048u);
    EXPECT_EQ(le16(raw, 0), (16 << 11) | (32 << 5) | 16);

    for (const char* in : {"repeated.obj", "instanced.gltf"}) {
        ToolRun r = run({"import", path(in), path("many.vxm"), "--max-cpu-seconds", "1"});
        EXPECT_TRUE(r.status == Done || r.status == DoesNotFit) << in << ": " << r.err;
        EXPECT_LT(r.cpuSeconds, 10) << in;
    }
}

// A million instances of a triangle are over 100 MB of scene in either process: the limit holds
// in every build, the sanitizers' included, whose reserved memory no address-space limit sees.
TEST_F(Hostile, AMillionInstancesStayWithinTheMemoryLimit) {
    writeText("instanced.gltf", instancedGltf(20));
    ToolRun r = run({"import", path("instanced.gltf"), path("out.vxm"), "--max-memory", "64M"});
    EXPECT_EQ(r.status, DoesNotFit) << r.err;
    EXPECT_NE(r.err.find("the memory limit of 64 MiB (--max-memory)"), std::string::npos) << r.err;
    EXPECT_LT(r.peakKiB, 512 * MiBInKiB);
    EXPECT_FALSE(exists("out.vxm"));
}

// ostra texture sizes its input before reading it, and decodes within the same limits.
TEST_F(Hostile, TheTextureCommandStaysWithinTheLimits) {
    {
        std::ofstream(path("huge.png")) << "";
        ASSERT_EQ(truncate(path("huge.png").c_str(), off_t(5) << 29), 0); // 2.5 GB, sparse
    }
    ToolRun huge = run({"texture", path("huge.png"), path("out.raw")});
    EXPECT_EQ(huge.status, DoesNotFit) << huge.err;
    EXPECT_NE(huge.err.find("huge.png is 2684354560 bytes, over the file-size limit of 67108864 "
                            "bytes (--max-file-size)"),
              std::string::npos)
        << huge.err;
    EXPECT_LT(huge.peakKiB, 256 * MiBInKiB);

    writeBytes("scans.jpg", progressiveJpeg(4096, 5000));
    ToolRun scans =
        run({"texture", path("scans.jpg"), path("out.raw"), "--fit", "--max-cpu-seconds", "1"});
    EXPECT_EQ(scans.status, DoesNotFit) << scans.err;
    EXPECT_NE(scans.err.find("the CPU-time limit of 1 s (--max-cpu-seconds)"), std::string::npos)
        << scans.err;
    EXPECT_LT(scans.cpuSeconds, 10);
    ToolRun memory =
        run({"texture", path("scans.jpg"), path("out.raw"), "--fit", "--max-memory", "32M"});
    EXPECT_EQ(memory.status, DoesNotFit) << memory.err;
    EXPECT_NE(memory.err.find("(--max-memory)"), std::string::npos) << memory.err;
    EXPECT_FALSE(exists("out.raw"));
}

TEST_F(Hostile, SmallerFaultsReadAsTheyAre) {
    writeHouse();
    ToolRun rotate = run({"import", path("house.obj"), path("h.vxm"), "--rotate", "1e308,0,0"});
    EXPECT_EQ(rotate.status, BadArguments) << rotate.err;
    EXPECT_NE(rotate.err.find("--rotate needs three angles"), std::string::npos) << rotate.err;

    // A binary FBX whose first property has the type code 0: the library's message quotes that
    // byte, which ends its text.
    Bytes fbx = bytesOf("Kaydara FBX Binary  ");
    fbx.insert(fbx.end(), {0x00, 0x1A, 0x00, 0xE8, 0x1C, 0x00, 0x00}); // version 7400
    fbx.insert(fbx.end(), {50, 0, 0, 0, 3, 0, 0, 0, 11, 0, 0, 0, 8});  // end, properties, bytes
    for (char c : std::string("Geometry")) fbx.push_back(uint8_t(c));
    fbx.insert(fbx.end(), 24, 0);
    writeBytes("zero.fbx", fbx);
    ToolRun zero = run({"import", path("zero.fbx"), path("z.vxm")});
    EXPECT_EQ(zero.status, Unreadable) << zero.err;
    EXPECT_NE(zero.err.find("unexpected type code: a zero byte (0x00)\n"), std::string::npos)
        << zero.err;
}

// A model file that is a mount point of its own cannot be replaced by a rename: the message
// says so rather than quoting the system's "Device or resource busy". Needs a mount namespace
// of its own (unshare).
TEST_F(Hostile, ASaveThatCannotRenameSaysWhy) {
    writeHouse();
    writeText("elsewhere.vxm", "old model");
    writeText("m.vxm", "");
    const std::string script = "mount --bind '" + path("elsewhere.vxm") + "' '" + path("m.vxm") +
                               "' || exit 99; exec '" + OSTRA_TOOL + "' import '" +
                               path("house.obj") + "' '" + path("m.vxm") + "' >/dev/null";
    const std::string command = "unshare -rm sh -c \"" + script + "\" 2>" + path("err.txt");
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 99 || WEXITSTATUS(status) == 1)
        GTEST_SKIP() << "no mount namespace here: " << readText("err.txt");
    EXPECT_EQ(WEXITSTATUS(status), CannotWrite) << readText("err.txt");
    EXPECT_NE(readText("err.txt").find("cannot be replaced by a rename: it is a mount point"),
              std::string::npos)
        << readText("err.txt");
    EXPECT_EQ(readText("elsewhere.vxm"), "old model");
}

} // namespace
