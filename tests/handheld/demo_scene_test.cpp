// The demo's model preparation: culling normals that the engine's culling keeps exactly the
// faces towards the viewer with, fitting, the texture list and the font's cells.
#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bmpfile.h"
#include "build.h"
#include "bmpbomb.h"
#include "bmpheader.h"
#include "scene.h"

namespace {

class DemoScene : public testing::Test {
  protected:
    static void SetUpTestSuite() { engineSetup(); }
    // A model of three points at these coordinates and `triangles` zeroed triangles.
    static void setPoints(const int32_t corners[3][3], int triangles) {
        scene.model = Model3D{};
        scene.model.PointCount = 3;
        scene.model.PolyCount = triangles;
        for (int i = 0; i < 3; i++) {
            scene.points[i] = PolyPoint3D{};
            scene.points[i].X = corners[i][0];
            scene.points[i].Y = corners[i][1];
            scene.points[i].Z = corners[i][2];
        }
        for (int i = 0; i < triangles; i++) scene.triangles[i] = DeltaList3D{};
    }
    static Scene scene;
};
Scene DemoScene::scene;

// The turned depth of a point, by the turning formulas in double precision: Y at stage 1 by
// angleY, then X at stage 2 by angleX.
double turnedDepth(double x, double y, double z, int angleY, int angleX) {
    const double pi = 3.14159265358979323846;
    const double cy = std::cos(angleY * pi / 180), sy = std::sin(angleY * pi / 180);
    const double tz = z * cy + x * sy, ty = y;
    const double cx = std::cos(angleX * pi / 180), sx = std::sin(angleX * pi / 180);
    return tz * cx + ty * sx;
}

} // namespace

// A triangle whose corners run clockwise on the screen (y down) faces the viewer and is kept;
// the same corners the other way round are culled.
TEST_F(DemoScene, ClockwiseOnTheScreenFacesTheViewer) {
    scene.model = Model3D{};
    scene.model.PointCount = 3;
    scene.model.PolyCount = 2;
    const int corners[3][2] = {{0, 0}, {10, 0}, {10, 10}}; // right, then down: clockwise
    for (int i = 0; i < 3; i++) {
        scene.points[i] = PolyPoint3D{};
        scene.points[i].X = corners[i][0];
        scene.points[i].Y = corners[i][1]; // stored y, growing down the screen
    }
    scene.triangles[0] = DeltaList3D{};
    Z3D_SetDeltaList(0, 1, 2, scene.triangles[0]);
    scene.triangles[1] = DeltaList3D{};
    Z3D_SetDeltaList(0, 2, 1, scene.triangles[1]);
    SetCullNormals(scene);
    EXPECT_EQ(Z3D_Culling(scene.model, scene.culling[0]), 1);
    EXPECT_EQ(Z3D_Culling(scene.model, scene.culling[1]), 0);
    // Turned half round about Y, the two swap.
    scene.model.RotYStage = 1;
    scene.model.AngleY = 180;
    EXPECT_EQ(Z3D_Culling(scene.model, scene.culling[0]), 0);
    EXPECT_EQ(Z3D_Culling(scene.model, scene.culling[1]), 1);
}

// For a cube about the origin a face looks at the viewer exactly when its centre has turned
// nearer than the cube's centre; faces seen edge-on are left out.
TEST_F(DemoScene, CubeNormalsKeepTheFacesTowardsTheViewer) {
    MakeCube(scene, 30);
    SetCullNormals(scene);
    int checked = 0;
    for (int angleY : {0, 30, 60, 90, 135, 180, 210, 270, 300, 345})
        for (int angleX : {0, 20, 45, 90, 300, 340}) {
            scene.model.RotYStage = 1;
            scene.model.AngleY = angleY;
            scene.model.RotXStage = 2;
            scene.model.AngleX = angleX;
            scene.model.RotZStage = 0;
            for (int t = 0; t < scene.model.PolyCount; t++) {
                // The face's centre: the middle of the triangle's longest side, the quad's
                // diagonal.
                const DeltaList3D& tri = scene.triangles[t];
                const PolyPoint3D &a = scene.points[tri.P1], &c = scene.points[tri.P3];
                const PolyPoint3D& b = scene.points[tri.P2];
                double mx = 0, my = 0, mz = 0, longest = -1;
                const PolyPoint3D* sides[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
                for (const auto& side : sides) {
                    const PolyPoint3D *p = side[0], *q = side[1];
                    double dx = p->X - q->X, dy = p->Y - q->Y, dz = p->Z - q->Z;
                    double len = dx * dx + dy * dy + dz * dz;
                    if (len > longest) {
                        longest = len;
                        mx = (p->X + q->X) / 2.0, my = (p->Y + q->Y) / 2.0,
                        mz = (p->Z + q->Z) / 2.0;
                    }
                }
                const double depth = turnedDepth(mx, my, mz, angleY, angleX);
                if (std::fabs(depth) < 1) continue; // edge-on
                checked++;
                EXPECT_EQ(Z3D_Culling(scene.model, scene.culling[t]), depth < 0 ? 1 : 0)
                    << "triangle " << t << " at Y " << angleY << ", X " << angleX;
            }
        }
    EXPECT_GT(checked, 300);
}

TEST_F(DemoScene, NormalsStayWithinTheTurningLimits) {
    // A triangle of 2000-pixel sides: its cross product is in the millions.
    const int32_t corners[3][3] = {{-1000, -1000, 0}, {1000, -1000, 500}, {1000, 1000, -500}};
    setPoints(corners, 1);
    Z3D_SetDeltaList(0, 1, 2, scene.triangles[0]);
    SetCullNormals(scene);
    const CullVector3D& n = scene.culling[0];
    // (2000, 0, 500) x (2000, 2000, -500) = (-1000000, 2000000, 4000000): divided by 123, the
    // smallest whole number that brings 4000000 within 32767 (32767 x 122 = 3997574), towards
    // zero.
    EXPECT_EQ(n.NX, -8130);
    EXPECT_EQ(n.NY, 16260);
    EXPECT_EQ(n.NZ, 32520);
}

// The demo runs on any file the engine loads: corners that name no vertex and coordinates at the
// ends of the int32 range (ASan and UBSan check that nothing outside the arrays is read and
// nothing overflows).
TEST_F(DemoScene, ADamagedModelIsPreparedWithoutHarm) {
    const int32_t corners[3][3] = {{INT32_MIN, 0, 5}, {INT32_MAX, -3, 0}, {0, INT32_MIN, 7}};
    setPoints(corners, 2);
    Z3D_SetDeltaList(100000000, 1, 2, scene.triangles[0]);
    Z3D_SetDeltaList(0, 1, -7, scene.triangles[1]);
    SetCullNormals(scene);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(scene.culling[i].NX, 0) << i;
        EXPECT_EQ(scene.culling[i].NZ, 0) << i;
    }

    // The largest magnitude is 2^31: divided by ceil(2^31 / 80) = 26843546 (x 80 =
    // 2,147,483,680), towards zero, so -2^31 becomes -79.
    FitScene(scene, 80);
    EXPECT_EQ(scene.points[0].X, -79);
    EXPECT_EQ(scene.points[1].X, 79);
    EXPECT_EQ(scene.points[2].Y, -79);
    EXPECT_EQ(scene.points[0].Z, 0);
}

TEST_F(DemoScene, FitScalesByWholeFactors) {
    struct Case {
        int largest, radius, fitted;
    };
    for (Case c : {Case{20, 80, 80}, Case{30, 80, 60}, Case{50, 80, 50}, Case{160, 80, 160},
                   Case{300, 80, 75}, Case{161, 80, 53}}) {
        scene.model = Model3D{};
        scene.model.PointCount = 2;
        Z3D_SetVertex(c.largest / 2, 0, 0, scene.points[0]);
        Z3D_SetVertex(0, 0, -c.largest, scene.points[1]);
        FitScene(scene, c.radius);
        EXPECT_EQ(scene.points[1].Z, -c.fitted) << c.largest << " into " << c.radius;
    }
}

TEST(DemoTextures, TheListLoadsSlotsUpToItsEndWord) {
    ScratchFile a("a.raw"), b("b.raw");
    std::vector<uint8_t> texels(2048);
    for (size_t i = 0; i < texels.size(); i++) texels[i] = uint8_t(i * 7);
    a.write(texels);
    for (uint8_t& t : texels) t ^= 0xFF;
    b.write(texels);

    struct Case {
        std::string list;
        int slots;
    };
    const Case cases[] = {
        {std::string(a.path()) + " " + b.path() + " end " + a.path(), 2},
        {std::string("\n\t") + a.path() + "\n\n   " + b.path() + "\tend", 2},
        {std::string(a.path()) + " en", 1}, // "en" matches "end" as far as it goes
        {std::string("endwall.raw ") + a.path(), 0},
        {std::string(a.path()) + " " + b.path(), 2}, // no end word: the file's end ends it
    };
    for (const Case& c : cases) {
        memset(Texture, 0, 2 * 2048);
        ScratchFile list("list.txt");
        list.write(std::vector<uint8_t>(c.list.begin(), c.list.end()));
        EXPECT_EQ(LoadTextureList(list.path()), c.slots) << c.list;
        if (c.slots >= 2) {
            EXPECT_EQ(std::memcmp(&Texture[1024], texels.data(), 2048), 0);
        }
    }

    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadTextureList("/nonexistent/ostra/Polyvane.txt"), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Polyvane.txt"), std::string::npos);

    // A word longer than any path refuses the list, with one line.
    memset(Texture, 0, 2 * 2048);
    ScratchFile overlong("list.txt");
    const std::string text = std::string(a.path()) + " " + std::string(4096, 'n') + " end";
    overlong.write(std::vector<uint8_t>(text.begin(), text.end()));
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadTextureList(overlong.path()), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("a word longer than any path"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST(DemoFont, CellsComeFromThePictureSize) {
    struct Case {
        int width, height;
        bool ok;
        int cellWidth, cellHeight;
    };
    for (Case c : {Case{96, 72, true, 6, 12}, Case{128, 48, true, 8, 8}, Case{100, 72, false, 0, 0},
                   Case{96, 70, false, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        ScratchFile f("font.bmp");
        f.write(bmp24(c.width, c.height, std::vector<Rgb>(size_t(c.width * c.height))));
        FontCells cells{0, 0};
        EXPECT_EQ(ReadFontCells(f.path(), cells), c.ok);
        if (c.ok) {
            EXPECT_EQ(cells.width, c.cellWidth);
            EXPECT_EQ(cells.height, c.cellHeight);
        }
    }
    FontCells cells{0, 0};
    int unusable = 0;
    EXPECT_FALSE(ReadFontCells("/nonexistent/ostra/Font.bmp", cells, &unusable));
    EXPECT_EQ(unusable, ENOENT);

    // 80 bytes declaring 30000x30000 pixels would split into cells of 1875x5000, and the text
    // module would allocate 1.8 GB for them: the header refuses it first.
    ScratchFile bomb("bomb.bmp");
    bomb.write(runLengthBomb(30000));
    EXPECT_FALSE(ReadFontCells(bomb.path(), cells, &unusable));
    EXPECT_EQ(unusable, BmpHeader_TooLarge);
}

// The demo reads each file beside itself when it is there, else from the working folder,
// whatever folder it was started from.
TEST(DemoFiles, FoundBesideTheProgramThenInTheWorkingFolder) {
    ScratchFile model("Model3D.vxm");
    model.write({1, 2, 3});
    const std::string path = model.path();
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    const std::string name = path.substr(folder.size());
    const std::string program = folder + "ostra-demo.gpe"; // need not exist: only its folder counts
    char out[1024];
    EXPECT_STREQ(FindDemoFile(program.c_str(), name.c_str(), out, sizeof out), path.c_str());
    // Not beside the program: the name as it stands, for the working folder.
    EXPECT_STREQ(FindDemoFile(program.c_str(), "no-such-file.vxm", out, sizeof out),
                 "no-such-file.vxm");
    // A program found by the search path has no folder of its own in argv[0].
    EXPECT_STREQ(FindDemoFile("ostra-demo.gpe", name.c_str(), out, sizeof out), name.c_str());
    EXPECT_STREQ(FindDemoFile(nullptr, name.c_str(), out, sizeof out), name.c_str());
    // A folder and name that do not fit in out: the name, never a cut path.
    char small[8];
    EXPECT_STREQ(FindDemoFile(program.c_str(), name.c_str(), small, sizeof small), name.c_str());
}
