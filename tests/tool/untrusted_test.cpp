// The tool against hostile and mistaken files, each written here: reading bounded in memory and
// time, nothing read from outside the model's folder, no output over an input, every output of
// a command or none, regular files only, any coordinate handled without overflow, pictures
// sized before they are decoded, and names that cannot drive the terminal.
#include "fixtures.h"
#include "tooltest.h"

#include <cmath>
#include <csignal>
#include <ctime>

#include <dirent.h>
#include <sys/stat.h>

namespace {

constexpr long GiBInKiB = 1024 * 1024;

// A little-endian 32-bit field, as PLY, glb and the model files store them.
void put32(Bytes& out, uint32_t v) {
    for (int k = 0; k < 4; k++) out.push_back(uint8_t(v >> (8 * k)));
}
void putFloat(Bytes& out, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    put32(out, v);
}
Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// A glTF triangle whose one buffer has the given uri (36 bytes: three float corners).
std::string gltfWithBuffer(const std::string& uri) {
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
           R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)"
           R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3",)"
           R"("min":[0,0,0],"max":[1,1,0]}],"bufferViews":[{"buffer":0,"byteLength":36}],)"
           R"("buffers":[{"byteLength":36,"uri":")" +
           uri + R"("}]})";
}

// Three float corners of a triangle: a buffer for gltfWithBuffer.
Bytes triangleBuffer(float scale) {
    Bytes b;
    for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) putFloat(b, v * scale);
    return b;
}

// The names in a folder that a replace of ours leaves while it writes.
std::vector<std::string> temporaries(const std::string& folder) {
    std::vector<std::string> found;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strncmp(e->d_name, ".ostra-", 7) == 0) found.push_back(e->d_name);
        closedir(d);
    }
    return found;
}

// The processes whose parent is pid, from /proc.
std::vector<pid_t> childrenOf(pid_t pid) {
    std::vector<pid_t> children;
    if (DIR* d = opendir("/proc")) {
        while (dirent* e = readdir(d)) {
            const pid_t candidate = pid_t(std::atoi(e->d_name));
            if (candidate <= 0) continue;
            std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
            std::string line;
            std::getline(stat, line);
            // pid (name) state ppid ...: the name may hold spaces, so read after its ')'.
            const size_t close = line.rfind(')');
            if (close == std::string::npos) continue;
            std::istringstream rest(line.substr(close + 1));
            char state;
            long parent;
            if (rest >> state >> parent && parent == pid) children.push_back(candidate);
        }
        closedir(d);
    }
    return children;
}

// Whether pid still runs: gone, or a zombie waiting to be reaped, counts as ended.
bool running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z' &&
           line[close + 2] != 'X';
}

// Waits, polling every 10 ms, until done() holds or 30 s have passed; returns done().
template <typename F> bool eventually(F done) {
    for (int i = 0; i < 3000 && !done(); i++) {
        timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return done();
}

// A star-shaped polygon of n corners as one OBJ face: its triangulation takes the import
// library far more than a second of CPU time for n = 32000, with little memory.
std::string bigPolygon(int n) {
    std::string obj;
    for (int i = 0; i < n; i++) {
        const double a = 2 * M_PI * i / n, r = 1 + 0.5 * ((i * 7919) % 13) / 13.0;
        obj +=
            "v " + std::to_string(r * std::cos(a)) + " " + std::to_string(r * std::sin(a)) + " 0\n";
    }
    obj += "f";
    for (int i = 1; i <= n; i++) obj += " " + std::to_string(i);
    return obj + "\n";
}

class Untrusted : public ToolTest {
  protected:
    // The cuboid of the fixtures as a model file: 8 vertices, 12 triangles.
    void writeModel(const std::string& name) const {
        writeCuboid();
        ToolRun r = run({"import", path("cuboid.obj"), path(name)});
        ASSERT_EQ(r.status, Done) << r.err;
    }
    void writeCuboid() const {
        writeText("cuboid.obj", cuboidObj());
        writeText("cuboid.mtl", cuboidMtl());
    }
    void makeFifo(const std::string& name) const {
        ASSERT_EQ(mkfifo(path(name).c_str(), 0600), 0) << std::strerror(errno);
    }
};

// Files of a few hundred bytes that declare billions of elements, a CPU-time bomb and a file
// over the size limit: each refused with its status, naming the limit and its option, without
// the tool or its reading process coming near the memory limit.
TEST_F(Untrusted, ReadingStaysWithinItsLimits) {
    const std::string plyHead = "ply\nformat ascii 1.0\nelement vertex 2000000000\n"
                                "property float x\nproperty float y\nproperty float z\n"
                                "element face 1\nproperty list uchar int vertex_indices\n"
                                "end_header\n";
    writeText("text.ply", plyHead + "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n");
    // A first line of "ply" and a byte more, on which the import library looped for ever.
    writeText("loop.ply", "ply\xa0\nformat binary_little_endian 1.0\nelement vertex 3\n");
    Bytes binary = bytesOf("ply\nformat binary_little_endian 1.0\nelement vertex 2000000000\n"
                           "property float x\nproperty float y\nproperty float z\n"
                           "element face 1\nproperty list uchar int vertex_indices\n"
                           "end_header\n");
    for (int k = 0; k < 9; k++) putFloat(binary, k % 4 == 0 ? 1.f : 0.f);
    binary.push_back(3);
    for (uint32_t i : {0u, 1u, 2u}) put32(binary, i);
    writeBytes("binary.ply", binary);
    // DirectX text declaring 2e9 vertices: nothing before the library sees the count.
    writeText("mesh.x", "xof 0303txt 0032\nMesh m {\n2000000000;\n0.0;0.0;0.0;,\n1.0;0.0;0.0;,\n"
                        "0.0;1.0;0.0;;\n1;\n3;0,1,2;;\n}\n");
    // 22 bytes of binary glTF whose JSON chunk claims 4 GB.
    Bytes glb = bytesOf("glTF");
    put32(glb, 2);
    put32(glb, 22);
    put32(glb, 0xFFFFFFF0u);
    for (char c : std::string("JSON{}")) glb.push_back(uint8_t(c));
    ASSERT_EQ(glb.size(), 22u);
    writeBytes("chunk.glb", glb);
    writeText("polygon.obj", bigPolygon(32000));
    writeCuboid();

    struct Case {
        std::vector<std::string> extra;
        std::string in;
        int status;
        const char* message;
    } cases[] = {
        {{}, "text.ply", Unreadable, "declares 2000000000 elements \"vertex\" of at least 6 bytes"},
        {{}, "binary.ply", Unreadable, "declares 2000000000 elements \"vertex\" of at least 12"},
        {{}, "loop.ply", Unreadable, "its first line is not \"ply\" alone"},
        {{}, "mesh.x", DoesNotFit, "the memory limit of 1024 MiB (--max-memory)"},
        {{"--max-memory", "64M"}, "mesh.x", DoesNotFit, "the memory limit of 64 MiB"},
        {{}, "chunk.glb", Unreadable, "declares a chunk of 4294967280 bytes at byte 12"},
        {{"--max-cpu-seconds", "1"},
         "polygon.obj",
         DoesNotFit,
         "the CPU-time limit of 1 s (--max-cpu-seconds)"},
        {{"--max-file-size", "100"},
         "cuboid.obj",
         DoesNotFit,
         "over the file-size limit of 100 bytes (--max-file-size)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"import", path(c.in), path("out.vxm")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        ToolRun r = run(args);
        EXPECT_EQ(r.status, c.status) << c.in << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_LT(r.peakKiB, GiBInKiB) << c.in;
        EXPECT_FALSE(exists("out.vxm")) << c.in;
    }
    // The same CPU-time bomb well within its limit is no failure of the limit: the cuboid
    // reads as ever after it.
    EXPECT_EQ(run({"import", path("cuboid.obj"), path("out.vxm"), "--max-cpu-seconds", "1"}).status,
              Done);
}

TEST_F(Untrusted, TheReadingProcessEndsWithTheTool) {
    writeText("polygon.obj", bigPolygon(32000));
    pid_t tool = fork();
    if (tool == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        const std::string in = path("polygon.obj"), out = path("out.vxm");
        execl(OSTRA_TOOL, OSTRA_TOOL, "import", in.c_str(), out.c_str(), (char*)nullptr);
        _exit(127);
    }
    ASSERT_GT(tool, 0);
    std::vector<pid_t> readers;
    ASSERT_TRUE(eventually([&] { return !(readers = childrenOf(tool)).empty(); }));
    kill(tool, SIGKILL);
    int status;
    ASSERT_EQ(waitpid(tool, &status, 0), tool);
    for (pid_t reader : readers)
        EXPECT_TRUE(eventually([&] { return !running(reader); })) << "reader " << reader;
}

// A glTF buffer may name any path; only the model's folder and below are read.
TEST_F(Untrusted, ReadsNothingOutsideTheModelsFolder) {
    ASSERT_TRUE(std::filesystem::create_directories(path("models/sub")));
    writeBytes("secret.txt", triangleBuffer(1000)); // what must not come out as coordinates
    writeBytes("models/sub/inside.bin", triangleBuffer(1));
    std::filesystem::create_symlink(path("secret.txt"), path("models/link.bin"));
    writeText("models/up.gltf", gltfWithBuffer("../secret.txt"));
    writeText("models/deep.gltf", gltfWithBuffer("sub/../../secret.txt"));
    writeText("models/absolute.gltf", gltfWithBuffer(path("secret.txt")));
    writeText("models/link.gltf", gltfWithBuffer("link.bin"));
    writeText("models/inside.gltf", gltfWithBuffer("sub/inside.bin"));
    writeText("outside.mtl", "newmtl red\nKd 1 0 0\n");
    writeText("models/material.obj", "mtllib ../outside.mtl\nusemtl red\nv 0 0 0\nv 1 0 0\n"
                                     "v 0 1 0\nf 1 2 3\n");

    // The library joins the model's folder to an absolute reference, which then names no file;
    // from inside the folder (below) it is the path itself, and refused.
    const struct {
        const char* model;
        const char* reference;
    } refused[] = {
        {"up.gltf", "../secret.txt, outside its folder; not read (--allow-outside reads it)"},
        {"deep.gltf", "sub/../../secret.txt, outside its folder"},
        {"absolute.gltf", "secret.txt"},
        {"link.gltf", "link.bin, which leads outside its folder"},
    };
    for (const auto& c : refused) {
        ToolRun r = run({"import", path(std::string("models/") + c.model), path("out.vxm")});
        EXPECT_EQ(r.status, Unreadable) << c.model << ": " << r.err;
        EXPECT_NE(r.err.find(c.reference), std::string::npos) << r.err;
        EXPECT_FALSE(exists("out.vxm")) << c.model;
    }
    // From inside the models folder too, where the library joins no folder to the reference.
    {
        const std::string cwd = std::filesystem::current_path();
        std::filesystem::current_path(path("models"));
        for (const char* model : {"up.gltf", "absolute.gltf"}) {
            ToolRun r = run({"import", model, path("out.vxm")});
            EXPECT_EQ(r.status, Unreadable) << r.err;
            EXPECT_NE(r.err.find("outside its folder"), std::string::npos) << r.err;
            EXPECT_FALSE(exists("out.vxm"));
        }
        std::filesystem::current_path(cwd);
    }
    // Below the folder is read, and the user may lift the rule.
    EXPECT_EQ(run({"import", path("models/inside.gltf"), path("out.vxm")}).status, Done);
    ToolRun lifted = run({"import", path("models/up.gltf"), path("out.vxm"), "--allow-outside"});
    EXPECT_EQ(lifted.status, Done) << lifted.err;
    // A material library outside: one note, and the model comes in with the default grey.
    ToolRun material = run({"import", path("models/material.obj"), path("out.vxm")});
    EXPECT_EQ(material.status, Done) << material.err;
    EXPECT_NE(material.err.find("refers to"), std::string::npos) << material.err;
    EXPECT_NE(material.err.find("../outside.mtl, outside its folder"), std::string::npos);
    const Bytes model = readBytes("out.vxm");
    ASSERT_GE(model.size(), triangleOffset(model, 0) + 48);
    EXPECT_NE(le16(model, triangleOffset(model, 0) + 40), 0xF800) << "the red of outside.mtl";
}

TEST_F(Untrusted, RefusesAnOutputThatIsAnInput) {
    writeModel("m.vxm");
    writeModel("e.vxm");
    writeText("t.obj", cuboidObj("cuboid.mtl"));
    writeText("a.obj", cuboidObj("cuboid.mtl"));
    Bytes raw(2048, 0x5A);
    writeBytes("t.raw", raw);
    std::filesystem::create_symlink(path("m.vxm"), path("link.png"));
    std::filesystem::create_hard_link(path("m.vxm"), path("hard.png"));
    writeText("list.mtl", "brick.raw end\n"); // a texture list whose name an MTL could take
    const struct Case {
        std::vector<std::string> args;
        const char* kept; // the input that must not change
    } cases[] = {
        {{"render", path("m.vxm"), path("m.vxm")}, "m.vxm"},
        {{"render", path("m.vxm"), path("link.png")}, "m.vxm"},
        {{"render", path("m.vxm"), path("hard.png")}, "m.vxm"},
        {{"render", path("m.vxm"), path("./m.vxm")}, "m.vxm"},
        {{"export", path("e.vxm"), path("e.vxm")}, "e.vxm"},
        {{"export", path("m.vxm"), path("list.obj"), "--textures", path("list.mtl")}, "list.mtl"},
        {{"import", path("t.obj"), path("t.obj")}, "t.obj"},
        {{"import", path("a.obj"), path("m.vxm"), "--normals", path("a.obj")}, "a.obj"},
        {{"import", path("a.obj"), path("m.vxm"), "--normals", path("m.vxm")}, "m.vxm"},
        {{"texture", path("t.raw"), path("t.raw")}, "t.raw"},
    };
    for (const Case& c : cases) {
        const Bytes before = readBytes(c.kept);
        ToolRun r = run(c.args);
        EXPECT_EQ(r.status, BadArguments) << c.args[0] << " " << c.args[2] << ": " << r.err;
        EXPECT_EQ(readBytes(c.kept), before) << c.kept;
    }
    ToolRun link = run({"render", path("m.vxm"), path("link.png")});
    EXPECT_NE(link.err.find("the output " + path("link.png") + " is the input " + path("m.vxm")),
              std::string::npos)
        << link.err;
    ToolRun both = run({"import", path("a.obj"), path("m.vxm"), "--normals", path("m.vxm")});
    EXPECT_NE(both.err.find("are one file"), std::string::npos) << both.err;
    EXPECT_TRUE(std::filesystem::is_symlink(path("link.png")));
}

// A full disk (a file-size limit the tool cannot pass) fails the command with every old output
// unchanged and no temporary left.
TEST_F(Untrusted, ReplacesEveryOutputOrNone) {
    // 256 vertices make an OBJ of about 4 KB; its MTL is small.
    Model3D header{};
    header.PointCount = 256;
    header.PolyCount = 1;
    std::vector<PolyPoint3D> points;
    for (int i = 0; i < 256; i++) points.push_back(vertex(i * 100, -i * 50, i * 10));
    writeBytes("big.vxm", modelFile(header, points, {flatTriangle(0, 1, 2, 0xF800)}));
    writeText("out.obj", "old obj");
    writeText("out.mtl", "old mtl");
    ToolRun full = run({"export", path("big.vxm"), path("out.obj")}, 2048);
    EXPECT_EQ(full.status, CannotWrite) << full.err;
    EXPECT_NE(full.err.find("File too large"), std::string::npos) << full.err;
    EXPECT_EQ(readText("out.obj"), "old obj");
    EXPECT_EQ(readText("out.mtl"), "old mtl");
    EXPECT_TRUE(temporaries(path("")).empty());

    // A 10x10 grid: a model of 60 + 24 x 100 + 48 x 162 = 10236 bytes, normals of 2592.
    std::string grid;
    for (int j = 0; j < 10; j++)
        for (int i = 0; i < 10; i++)
            grid += "v " + std::to_string(i) + " " + std::to_string(j) + " " +
                    std::to_string((i * j) % 3) + "\n";
    for (int j = 0; j < 9; j++)
        for (int i = 0; i < 9; i++) {
            const int a = j * 10 + i + 1;
            grid += "f " + std::to_string(a) + " " + std::to_string(a + 1) + " " +
                    std::to_string(a + 11) + "\nf " + std::to_string(a) + " " +
                    std::to_string(a + 11) + " " + std::to_string(a + 10) + "\n";
        }
    writeText("grid.obj", grid);
    writeText("grid.vxm", "old model");
    writeText("grid.nrm", "old normals");
    ToolRun normals = run({"import", path("grid.obj"), path("grid.vxm"), "--box", "200",
                           "--normals", path("grid.nrm")},
                          8192);
    EXPECT_EQ(normals.status, CannotWrite) << normals.err;
    EXPECT_EQ(readText("grid.vxm"), "old model");
    EXPECT_EQ(readText("grid.nrm"), "old normals");
    EXPECT_TRUE(temporaries(path("")).empty());
    // Without the limit both are written.
    EXPECT_EQ(run({"import", path("grid.obj"), path("grid.vxm"), "--box", "200", "--normals",
                   path("grid.nrm")})
                  .status,
              Done);
    EXPECT_EQ(readBytes("grid.nrm").size(), 162u * 16);

    // An OBJ name that is a folder: refused before its MTL is written.
    ASSERT_TRUE(std::filesystem::create_directory(path("adir")));
    writeModel("m.vxm");
    ToolRun folder = run({"export", path("m.vxm"), path("adir")});
    EXPECT_EQ(folder.status, CannotWrite) << folder.err;
    EXPECT_FALSE(exists("adir.mtl"));
    EXPECT_TRUE(temporaries(path("")).empty());
}

TEST_F(Untrusted, ReadsOnlyRegularFiles) {
    makeFifo("fifo");
    writeModel("m.vxm");
    writeText("fifo-list.txt", "fifo end\n");
    writeText("folder/.keep", "");
    const struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"info", path("fifo")}, Unreadable},
        {{"render", path("fifo"), path("out.png")}, Unreadable},
        {{"render", path("m.vxm"), path("out.png"), "--textures", path("fifo")}, Unreadable},
        {{"render", path("m.vxm"), path("out.png"), "--textures", path("fifo-list.txt")},
         Unreadable},
        {{"export", path("fifo"), path("out.obj")}, Unreadable},
        {{"texture", path("fifo"), path("out.raw")}, Unreadable},
        {{"texture", path("fifo.raw"), path("out.png")}, Unreadable},
        {{"import", path("fifo"), path("out.vxm")}, Unreadable},
    };
    makeFifo("fifo.raw");
    for (const Case& c : cases) {
        ToolRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args[1] << ": " << r.err;
        EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
    }
    // Files the model names: a FIFO as an OBJ's material library is noted and skipped, as a
    // glTF buffer it fails the import; neither waits.
    writeText("fifo.obj", "mtllib fifo\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    ToolRun obj = run({"import", path("fifo.obj"), path("out.vxm")});
    EXPECT_EQ(obj.status, Done) << obj.err;
    EXPECT_NE(obj.err.find("which is not a regular file"), std::string::npos) << obj.err;
    writeText("fifo.gltf", gltfWithBuffer("fifo"));
    ToolRun gltf = run({"import", path("fifo.gltf"), path("out2.vxm")});
    EXPECT_EQ(gltf.status, Unreadable) << gltf.err;
    EXPECT_NE(gltf.err.find("which is not a regular file"), std::string::npos) << gltf.err;
}

// A vertex at -2^31 on every axis: its distance from the origin, 2^31 x sqrt(3) =
// 3719550786.7593586..., overflows a 64-bit sum of squares.
TEST_F(Untrusted, ReportsCoordinatesOutOfRangeWithoutOverflow) {
    Model3D header{};
    header.PointCount = 3;
    header.PolyCount = 1;
    const int32_t low = INT32_MIN;
    writeBytes("far.vxm",
               modelFile(header, {vertex(low, low, low), vertex(0, 0, 0), vertex(1, 0, 0)},
                         {flatTriangle(0, 1, 2, 0xFFFF)}));
    ToolRun info = run({"info", path("far.vxm")});
    EXPECT_EQ(info.status, Unsound) << info.err;
    EXPECT_NE(info.out.find("vertex 0: X = -2147483648 is outside +-32767"), std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find("farthest    vertex 0, 3719550786.8 from the origin"),
              std::string::npos)
        << info.out;
    EXPECT_EQ(info.out.find("nan"), std::string::npos) << info.out;
    ToolRun render = run({"render", path("far.vxm"), path("far.png")});
    EXPECT_EQ(render.status, DoesNotFit) << render.err;
    EXPECT_NE(render.err.find("is outside +-32767"), std::string::npos) << render.err;

    const struct {
        const char* coordinate;
        int status;
        const char* message;
    } numbers[] = {
        {"nan", Unreadable, "holds a coordinate that is no number"},
        {"1e39", DoesNotFit, "holds a coordinate too large"},
        {"-1e39", DoesNotFit, "holds a coordinate too large"},
    };
    for (const auto& n : numbers) {
        writeText("n.obj", std::string("v ") + n.coordinate + " 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
        ToolRun r = run({"import", path("n.obj"), path("n.vxm")});
        EXPECT_EQ(r.status, n.status) << n.coordinate << ": " << r.err;
        EXPECT_NE(r.err.find(n.message), std::string::npos) << r.err;
    }
}

// A PNG header of 23000x23000 grey pixels and hardly anything after it: refused from its header
// alone (stb decodes a picture of up to 2^30 bytes, 1.6 GB once expanded to RGBA).
TEST_F(Untrusted, SizesPicturesBeforeDecodingThem) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&](const char* type, const Bytes& data) {
        for (int k = 3; k >= 0; k--) png.push_back(uint8_t(data.size() >> (8 * k)));
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        for (int k = 0; k < 4; k++) png.push_back(0); // stb reads no checksum
    };
    Bytes header;
    for (uint32_t side : {23000u, 23000u})
        for (int k = 3; k >= 0; k--) header.push_back(uint8_t(side >> (8 * k)));
    header.insert(header.end(), {8, 0, 0, 0, 0}); // 8-bit grey
    chunk("IHDR", header);
    chunk("IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    chunk("IEND", {});
    writeBytes("huge.png", png);
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{}, std::vector<std::string>{"--fit"}}) {
        std::vector<std::string> args = {"texture", path("huge.png"), path("out.raw")};
        args.insert(args.end(), extra.begin(), extra.end());
        ToolRun r = run(args);
        EXPECT_EQ(r.status, Unreadable) << r.err;
        EXPECT_NE(r.err.find("it is 23000x23000 pixels, more than the 16777216"), std::string::npos)
            << r.err;
        EXPECT_LT(r.peakKiB, 256 * 1024) << "decoding it would take 2 GB";
        EXPECT_FALSE(exists("out.raw"));
    }
}

TEST_F(Untrusted, PrintsNamesSafely) {
    // A texture name that would retitle the terminal and clear it.
    const std::string escape = "\033]0;owned\007\033[2J";
    writeText("e.mtl", "newmtl m\nKd 1 1 1\nmap_Kd " + escape + ".png\n");
    writePicture(escape + ".png");
    writeText("e.obj", "mtllib e.mtl\nvt 0 0\nvt 1 0\nvt 0 1\nusemtl m\nv 0 0 0\nv 1 0 0\n"
                       "v 0 1 0\nf 1/1 2/2 3/3\n");
    ToolRun r = run({"import", path("e.obj"), path("e.vxm")});
    EXPECT_EQ(r.status, Done) << r.err;
    EXPECT_NE(r.out.find("slot 0: \\x1B]0;owned\\x07\\x1B[2J.png"), std::string::npos) << r.out;
    for (const std::string& text : {r.out, r.err})
        for (char c : text) EXPECT_TRUE(c == '\n' || (unsigned char)c >= 0x20) << int(c);

    // A lone 0x9B, which a terminal that takes 8-bit controls reads as the start of a control
    // sequence, and an overlong form are no UTF-8 and are escaped; a well-formed character is not.
    writeText("u.mtl", "newmtl m\nKd 1 1 1\nmap_Kd \x9B"
                       "2J-\xC3\xA9-\xC0\xAF.png\n");
    writeText("u.obj", "mtllib u.mtl\nvt 0 0\nvt 1 0\nvt 0 1\nusemtl m\nv 0 0 0\nv 1 0 0\n"
                       "v 0 1 0\nf 1/1 2/2 3/3\n");
    writePicture("\x9B"
                 "2J-\xC3\xA9-\xC0\xAF.png");
    ToolRun bytes = run({"import", path("u.obj"), path("u.vxm")});
    EXPECT_EQ(bytes.status, Done) << bytes.err;
    EXPECT_NE(bytes.out.find("slot 0: \\x9B2J-\xC3\xA9-\\xC0\\xAF.png"), std::string::npos)
        << bytes.out;

    // A name of 1000 characters (about the most the import library keeps) is cut after 200; no
    // file can have it, so the note that its picture cannot be read names it.
    const std::string longName(1000, 'n');
    writeText("l.mtl", "newmtl m\nKd 1 1 1\nmap_Kd " + longName + "\n");
    writeText("l.obj", "mtllib l.mtl\nvt 0 0\nvt 1 0\nvt 0 1\nusemtl m\nv 0 0 0\nv 1 0 0\n"
                       "v 0 1 0\nf 1/1 2/2 3/3\n");
    ToolRun cut = run({"import", path("l.obj"), path("l.vxm")});
    EXPECT_EQ(cut.status, Done) << cut.err;
    EXPECT_NE(cut.err.find("the picture " + std::string(200, 'n') + "... of its textures"),
              std::string::npos)
        << cut.err;
    EXPECT_EQ(cut.err.find(std::string(201, 'n')), std::string::npos);

    // A missing material library is one note; a failed write names the system's reason.
    writeText("m.obj", "mtllib missing.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    ToolRun missing = run({"import", path("m.obj"), path("no/such/folder/m.vxm")});
    EXPECT_EQ(missing.status, CannotWrite);
    size_t notes = 0;
    for (size_t at = 0; (at = missing.err.find("note:", at)) != std::string::npos; at++) notes++;
    EXPECT_EQ(notes, 1u) << missing.err;
    EXPECT_NE(missing.err.find("missing.mtl, which cannot be opened: No such file or directory"),
              std::string::npos)
        << missing.err;
    EXPECT_NE(missing.err.find("cannot write " + path("no/such/folder/m.vxm") +
                               ": No such file or directory"),
              std::string::npos)
        << missing.err;
}

TEST_F(Untrusted, WhatTheLibraryPrintsBecomesNotesOfTheTool) {
    // A scan's PLY with a comment inside its face list, which makes the library's triangulation
    // fail an assertion and end the reading process; the comment holds an escape sequence.
    writeText("scan.ply", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n"
                          "property float y\nproperty float z\nelement face 2\n"
                          "property list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n"
                          "0 1 0\n3 0 1 2\ncomment scanned \033[31m here\n3 0 2 1\n");
    ToolRun r = run({"import", path("scan.ply"), path("scan.vxm")});
    EXPECT_EQ(r.status, Unreadable) << r.err;
    EXPECT_FALSE(exists("scan.vxm"));
    EXPECT_NE(r.err.find("ostra import: note: the import library says: ai_assert"),
              std::string::npos)
        << r.err;
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.rfind("ostra import: ", 0), 0u) << line;
    for (char c : r.err) EXPECT_TRUE(c == '\n' || (unsigned char)c >= 0x20) << int(c);
}

} // namespace
