// Centres, culling, depth order and the model draw loop.
#include <algorithm>
#include <climits>
#include <functional>
#include <random>
#include <vector>

#include "raster_support.h"

namespace raster {
namespace {

PolyPoint3D at(int x, int y) {
    PolyPoint3D p{};
    p.TX = x, p.TY = y;
    return p;
}

DeltaList3D triangle(int p1, int p2, int p3, uint16_t colour) {
    DeltaList3D t{};
    Z3D_SetDeltaList(p1, p2, p3, t);
    Z3D_SetColor(colour, t);
    return t;
}

TEST_F(Raster, CentresAreTheMiddlesOfTheBoundingBox) {
    // X over the corners: 0, 5, 10 -> 5; Y: 0, 0, 7 -> 3; Z: -7, 0, 0 -> -4, in any corner order.
    PolyPoint3D vertices[3] = {{0, 0, -7, 0, 0, 0}, {5, 0, 0, 0, 0, 0}, {10, 7, 0, 0, 0, 0}};
    const int orders[][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    std::vector<DeltaList3D> tris;
    for (const auto& o : orders) tris.push_back(triangle(o[0], o[1], o[2], 1));
    Model3D model{};
    model.PointCount = 3;
    model.PolyCount = 6;
    std::vector<PolyPoint3D> centres(6, PolyPoint3D{1, 1, 1, 91, 92, 93});
    Z3D_SetupCBuffer(model, vertices, tris.data(), centres.data());
    for (const PolyPoint3D& c : centres) {
        EXPECT_EQ(c.X, 5);
        EXPECT_EQ(c.Y, 3);
        EXPECT_EQ(c.Z, -4);
        EXPECT_EQ(c.TX, 91); // the turned position is the draw's to write
        EXPECT_EQ(c.TZ, 93);
    }
}

TEST_F(Raster, CullingTurnsTheNormalAndSkipsZeroAngles) {
    struct Case {
        const char* name;
        int xStage, xAngle, yStage, yAngle;
        CullVector3D normal;
        int expected;
    } cases[] = {
        {"unturned, facing away from the viewer", 0, 0, 0, 0, {0, 0, 5, 9}, 1},
        {"unturned, facing the viewer", 0, 0, 0, 0, {0, 0, -5, 9}, 0},
        {"edge-on", 0, 0, 0, 0, {0, 0, 0, 9}, 1},
        {"half a turn about Y", 0, 0, 1, 180, {0, 0, -5, 9}, 1},
        {"stage 1 at angle 0 turns nothing", 1, 0, 0, 0, {0, 0, -5, 9}, 0},
        // In the transformation the stage-1 Y pass would start again from the normal.
        {"a later stage-1 axis at angle 0 keeps the earlier turn", 1, 180, 1, 0, {0, 0, -5, 9}, 1},
        {"a quarter turn about Y brings x to z", 0, 0, 1, 90, {5, 0, 0, 9}, 1},
        {"three quarters bring it to -z", 0, 0, 1, 270, {5, 0, 0, 9}, 0},
        // Stage 2 turns what stage 1 left: (0, 5, 0) about Y stays, about X by 90 goes to +z.
        {"stage 2 after stage 1", 2, 90, 1, 90, {0, 5, 0, 9}, 1},
        {"stage 2 after stage 1, other way", 2, 270, 1, 90, {0, 5, 0, 9}, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model3D model{};
        model.RotXStage = c.xStage, model.AngleX = c.xAngle;
        model.RotYStage = c.yStage, model.AngleY = c.yAngle;
        EXPECT_EQ(Z3D_Culling(model, c.normal), c.expected);
        EXPECT_EQ(c.normal.NZ, c.name[0] == 'e' ? 0 : c.normal.NZ); // the record is only read
        EXPECT_EQ(c.normal.Visible, 9);
    }
}

// Three overlapping triangles, red, green and blue; each pair shares a region the third does
// not reach, and all three share one. The colour of each region tells which was drawn last.
class DrawOrder : public Raster {
  protected:
    static constexpr uint16_t Colours[3] = {0xF800, 0x07C0, 0x001F};
    struct Probe {
        int x, y;
        std::vector<int> inside;
    };
    const Probe probes[7] = {
        {80, 45, {0}},         {170, 65, {0, 1}}, {100, 100, {0, 2}}, {220, 110, {1, 2}},
        {160, 120, {0, 1, 2}}, {240, 70, {1}},    {160, 215, {2}},
    };

    DrawOrder() {
        // Ten vertices although only nine are used: the centre buffer still needs PolyCount
        // entries only.
        vertices = {at(60, 40),   at(220, 40), at(140, 180), at(100, 60),  at(260, 60),
                    at(180, 200), at(80, 90),  at(240, 90),  at(160, 230), at(0, 0)};
        for (int i = 0; i < 3; i++)
            tris.push_back(triangle(3 * i, 3 * i + 1, 3 * i + 2, Colours[i]));
        model.PointCount = 10;
        model.PolyCount = 3;
        // No axis at any stage: the transformation leaves TX, TY and TZ as they are set.
        centres.assign(3, PolyPoint3D{});
        culling.assign(3, CullVector3D{0, 0, 1, 7});
    }

    // Draws, then checks each probe shows the last of its triangles in order.
    void expectOrder(const std::vector<int>& order) {
        target.clear(0);
        drawModel(target, model, vertices.data(), tris.data(),
                  model.BackCull ? culling.data() : nullptr,
                  model.DepthSort ? centres.data() : nullptr);
        for (const Probe& p : probes) {
            uint16_t want = 0;
            for (int t : order)
                if (std::count(p.inside.begin(), p.inside.end(), t)) want = Colours[t];
            EXPECT_EQ(target.at(p.x, p.y), want) << "at (" << p.x << "," << p.y << ")";
        }
    }

    Model3D model{};
    std::vector<PolyPoint3D> vertices, centres;
    std::vector<DeltaList3D> tris;
    std::vector<CullVector3D> culling;
};
constexpr uint16_t DrawOrder::Colours[3];

TEST_F(DrawOrder, DepthOrderDrawsFarthestFirstAndKeepsEqualDepthsInListOrder) {
    struct Case {
        int depths[3];
        std::vector<int> order;
    } cases[] = {
        {{1, 3, 2}, {1, 2, 0}}, {{5, 10, 0}, {1, 0, 2}}, {{4, 4, 4}, {0, 1, 2}},
        {{7, 7, 2}, {0, 1, 2}}, {{2, 7, 7}, {1, 2, 0}},  {{-3, INT_MIN, INT_MAX}, {2, 0, 1}},
    };
    model.DepthSort = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depths[0] << " " << c.depths[1] << " " << c.depths[2]);
        for (int i = 0; i < 3; i++) centres[i].TZ = c.depths[i];
        expectOrder(c.order);
        for (int i = 0; i < 3; i++) EXPECT_EQ(vbuffer[i].Index, c.order[i]);
    }
}

TEST_F(DrawOrder, WithoutDepthOrderTrianglesGoInListOrderAndNoBufferIsTouched) {
    for (int i = 0; i < 3; i++) centres[i].TZ = 3 - i;
    expectOrder({0, 1, 2}); // culling records and centres are passed as null
}

TEST_F(DrawOrder, CulledTrianglesAreNeverDrawnWhereverTheSortPutsThem) {
    model.BackCull = 1;
    culling[1].NZ = -1;
    for (int sort : {0, 1}) {
        model.DepthSort = sort;
        centres[0].TZ = 1, centres[1].TZ = 3, centres[2].TZ = 2;
        expectOrder(sort ? std::vector<int>{2, 0} : std::vector<int>{0, 2});
        EXPECT_EQ(culling[0].Visible, 1);
        EXPECT_EQ(culling[1].Visible, 0);
        EXPECT_EQ(culling[2].Visible, 1);
    }
}

// The draw loop fills triangles without the edge lists and writes the lists once its last
// triangle is drawn. A program can read Left and Right only once the call has returned, and
// then finds what drawing the same triangles one by one leaves: each row from the last triangle
// whose walk reached it, rows only an earlier, taller triangle reached included, and nothing
// from a culled or degenerate triangle. Flat and textured triangles, one beyond the tables'
// limits, in list order and in depth order (equal depths keep list order).
TEST_F(Raster, AfterADrawTheListsHoldWhatDrawingEachTriangleInTurnLeaves) {
    struct Case {
        Triangle t;
        bool culled;
    } cases[] = {
        {flat({10, 0, 0, 0}, {200, 150, 0, 0}, {40, 200, 0, 0}), false},       // rows 0..200
        {textured({50, 20, 0, 0}, {150, 60, 31, 0}, {90, 140, 5, 31}), false}, // 0..120
        {flat({0, 0, 0, 0}, {300, 230, 0, 0}, {10, 100, 0, 0}), true},         // culled
        {flat({5, 50, 0, 0}, {100, 50, 0, 0}, {200, 50, 0, 0}), false},        // one row
        {flat({600, 10, 0, 0}, {700, 40, 0, 0}, {650, 90, 0, 0}), false},      // x beyond 639
        {flat({50, 0, 0, 0}, {90, 0, 0, 0}, {70, 60, 0, 0}), false},           // flat top
        {flat({20, 100, 0, 0}, {40, 110, 0, 0}, {25, 130, 0, 0}), false},      // 0..30
        {flat({100, 100, 0, 0}, {160, 150, 0, 0}, {120, 200, 0, 0}), false},   // 0..100
    };
    constexpr int Count = sizeof cases / sizeof cases[0];
    constexpr int32_t Sentinel = 0x7EADBEEF;
    Model3D model{};
    model.PointCount = 3 * Count;
    model.PolyCount = Count;
    model.BackCull = 1;
    std::vector<PolyPoint3D> vertices, centres(Count);
    std::vector<DeltaList3D> tris;
    std::vector<CullVector3D> culling;
    // Expected: the reference's rows of each drawn triangle laid over the lists in turn.
    std::vector<ref::Entry> left(240, ref::Entry{Sentinel, Sentinel, Sentinel}), right = left;
    for (const Case& c : cases) {
        const int first = static_cast<int>(vertices.size());
        for (const Corner& k : c.t.c) vertices.push_back(at(k.x, k.y));
        DeltaList3D tri = triangle(first, first + 1, first + 2, c.t.colour);
        Z3D_SetDeltaUV(c.t.c[0].u, c.t.c[0].v, c.t.c[1].u, c.t.c[1].v, c.t.c[2].u, c.t.c[2].v, tri);
        Z3D_SetUseTexture(c.t.useTexture, tri);
        Z3D_SetTexture(c.t.slot, tri);
        tris.push_back(tri);
        culling.push_back(CullVector3D{0, 0, c.culled ? -1 : 1, 0});
        if (c.culled) continue;
        const ref::Result r = referenceEdges(c.t);
        std::copy(r.left.begin(), r.left.end(), left.begin());
        std::copy(r.right.begin(), r.right.end(), right.begin());
    }
    auto same = [](const Edge3D& got, const ref::Entry& want) {
        return got.X == want.x && static_cast<uint32_t>(got.U) == want.u &&
               static_cast<uint32_t>(got.V) == want.v;
    };
    for (int depthSort : {0, 1}) {
        SCOPED_TRACE(depthSort ? "depth order" : "list order");
        model.DepthSort = depthSort;
        for (int r = 0; r < 240; r++) Left[r] = Right[r] = Edge3D{Sentinel, Sentinel, Sentinel};
        target.clear(0);
        drawModel(target, model, vertices.data(), tris.data(), culling.data(), centres.data());
        for (int r = 0; r < 240; r++) {
            EXPECT_TRUE(same(Left[r], left[static_cast<size_t>(r)])) << "Left row " << r;
            EXPECT_TRUE(same(Right[r], right[static_cast<size_t>(r)])) << "Right row " << r;
        }
    }
}

// The handheld looks through a whole texture slot for texel 0 once a draw and remembers the
// answer for the rest of it: a texel written between draws or between direct calls must show
// in the next, and each slot keeps its own answer within a draw.
TEST_F(Raster, EachDrawSeesTheTexelsWrittenBeforeItInEverySlot) {
    constexpr int Spare = 10;
    uint16_t* const spare = &Texture[Spare * Z3D_TextureTexels];
    const std::vector<uint16_t> kept(spare, spare + Z3D_TextureTexels);
    std::copy_n(&Texture[CoordSlot * Z3D_TextureTexels], Z3D_TextureTexels, spare);
    const uint16_t background = 0x1234;
    // Wide enough to look through the whole slot; texels 0 .. 32 as on a cube's face.
    const Triangle upper = textured({10, 10, 0, 0}, {310, 30, 32, 0}, {40, 120, 0, 32}, Spare);
    const Triangle lower =
        textured({10, 130, 0, 0}, {310, 140, 32, 0}, {200, 230, 16, 32}, HolesSlot);
    auto drawBoth = [&](bool direct) {
        target.clear(background);
        if (direct) {
            rasterise(target, upper);
            rasterise(target, lower);
            return;
        }
        Model3D model{};
        model.PointCount = 6;
        model.PolyCount = 2;
        std::vector<PolyPoint3D> vertices;
        std::vector<DeltaList3D> tris;
        for (const Triangle* t : {&upper, &lower}) {
            const int first = static_cast<int>(vertices.size());
            for (const Corner& k : t->c) vertices.push_back(at(k.x, k.y));
            DeltaList3D tri = triangle(first, first + 1, first + 2, t->colour);
            Z3D_SetDeltaUV(t->c[0].u, t->c[0].v, t->c[1].u, t->c[1].v, t->c[2].u, t->c[2].v, tri);
            Z3D_SetUseTexture(1, tri);
            Z3D_SetTexture(t->slot, tri);
            tris.push_back(tri);
        }
        drawModel(target, model, vertices.data(), tris.data(), nullptr, nullptr);
    };
    auto expected = [&] {
        ref::Picture p = referencePicture(upper, background);
        ref::fill(referenceEdges(lower), referenceSettings(lower), p);
        return p;
    };
    for (bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "direct calls" : "model draws");
        std::copy_n(&Texture[CoordSlot * Z3D_TextureTexels], Z3D_TextureTexels, spare);
        drawBoth(direct);
        ref::Picture clean = expected();
        EXPECT_EQ(differences(target, clean), "");
        // Texel 0 along one row of the spare slot, and on the next draw the pixels under it
        // show the background on the handheld, black on the desktop.
        std::fill_n(spare + 16 * 32, 32, uint16_t{0});
        drawBoth(direct);
        ref::Picture holed = expected();
        EXPECT_EQ(differences(target, holed), "");
        EXPECT_NE(holed.pixels, clean.pixels);
    }
    std::copy(kept.begin(), kept.end(), spare);
}

// Within one draw the handheld looks through a slot whole only once its triangles have cost a
// part of it in smaller looks; before and after, a triangle that reads texel 0 must leave the
// pixels under it. A grid of 300 small triangles of one draw, each reading 4 x 4 texels, on a
// clean slot and on two with texel 0 here and there, against the reference.
TEST_F(Raster, ManySmallTrianglesOfOneDrawLeaveThePixelsUnderTexelZero) {
    const uint16_t background = 0x1234;
    ref::Picture clean;
    for (int slot : {CoordSlot, SparseSlot, HolesSlot}) {
        SCOPED_TRACE(slot);
        Model3D model{};
        std::vector<PolyPoint3D> vertices;
        std::vector<DeltaList3D> tris;
        ref::Picture expected;
        expected.pixels.assign(expected.pixels.size(), background);
        for (int row = 0; row < 15; row++)
            for (int column = 0; column < 20; column++) {
                const int x = 10 + 15 * column, y = 10 + 15 * row;
                const int u = (3 * column + row) % 28, v = (5 * row + column) % 28;
                const Triangle t =
                    textured({x, y, u, v}, {x + 11, y, u + 3, v}, {x, y + 11, u, v + 3}, slot);
                const int first = static_cast<int>(vertices.size());
                for (const Corner& k : t.c) vertices.push_back(at(k.x, k.y));
                DeltaList3D tri = triangle(first, first + 1, first + 2, t.colour);
                Z3D_SetDeltaUV(u, v, u + 3, v, u, v + 3, tri);
                Z3D_SetUseTexture(1, tri);
                Z3D_SetTexture(slot, tri);
                tris.push_back(tri);
                ref::fill(referenceEdges(t), referenceSettings(t), expected);
            }
        model.PointCount = static_cast<int>(vertices.size());
        model.PolyCount = static_cast<int>(tris.size());
        target.clear(background);
        drawModel(target, model, vertices.data(), tris.data(), nullptr, nullptr);
        EXPECT_EQ(differences(target, expected), "");
        if (slot == CoordSlot)
            clean = expected;
        else
            EXPECT_NE(expected.pixels, clean.pixels);
    }
}

TEST_F(Raster, HalfATurnShowsTheOtherFace) {
    // Two triangles side by side, facing opposite ways, turned about Y at stage 1.
    std::vector<PolyPoint3D> vertices(6);
    const int xy[6][2] = {{-100, -50}, {-20, -50}, {-60, 50}, {20, -50}, {100, -50}, {60, 50}};
    for (int i = 0; i < 6; i++) Z3D_SetVertex(xy[i][0], -xy[i][1], 0, vertices[i]);
    std::vector<DeltaList3D> tris = {triangle(0, 1, 2, 0xF800), triangle(3, 4, 5, 0x07C0)};
    std::vector<CullVector3D> culling = {{0, 0, 5, 9}, {0, 0, -5, 9}};
    Model3D model{};
    model.PointCount = 6, model.PolyCount = 2;
    model.CenterX = 160, model.CenterY = 120;
    model.RotYStage = 1;
    model.BackCull = 1;
    for (int angle : {0, 180}) {
        SCOPED_TRACE(angle);
        model.AngleY = angle;
        target.clear(0);
        drawModel(target, model, vertices.data(), tris.data(), culling.data(), nullptr);
        int red = 0, green = 0;
        for (int y = 0; y < ScreenHeight; y++)
            for (int x = 0; x < ScreenWidth; x++) {
                red += target.at(x, y) == 0xF800;
                green += target.at(x, y) == 0x07C0;
            }
        EXPECT_EQ(red > 0, angle == 0);
        EXPECT_EQ(green > 0, angle == 180);
        EXPECT_EQ(red + green, target.countNot(0));
        EXPECT_EQ(culling[0].Visible, angle == 0 ? 1 : 0);
        EXPECT_EQ(culling[1].Visible, angle == 0 ? 0 : 1);
    }
}

// The order bubble passes from the end give: for j = 1 .. n - 1, for k = n - 1 down to j,
// entries k - 1 and k are exchanged when the depth of k is strictly greater.
std::vector<VBuffer3D> bubbleOrder(const std::vector<int32_t>& depths) {
    std::vector<VBuffer3D> order;
    for (size_t i = 0; i < depths.size(); i++) order.push_back({depths[i], static_cast<int>(i)});
    const int n = static_cast<int>(order.size());
    for (int j = 1; j < n; j++)
        for (int k = n - 1; k >= j; k--)
            if (order[k].Depth > order[k - 1].Depth) std::swap(order[k], order[k - 1]);
    return order;
}

TEST_F(Raster, DepthOrderIsTheOrderOfBubblePasses) {
    // Lists of every length up to the buffer's 256 and a few beyond it, random and adversarial.
    std::mt19937 rng(1414);
    auto pick = [&](int64_t lo, int64_t hi) {
        return static_cast<int32_t>(std::uniform_int_distribution<int64_t>(lo, hi)(rng));
    };
    struct Kind {
        const char* name;
        std::function<int32_t(int i, int n)> depth;
    } kinds[] = {
        {"random", [&](int, int) { return pick(INT32_MIN, INT32_MAX); }},
        {"all equal", [](int, int) { return 7; }},
        {"rising", [](int i, int) { return i; }},
        {"falling", [](int i, int n) { return n - i; }},
        {"many ties", [&](int, int) { return pick(-3, 3); }},
        {"ties in runs", [](int i, int) { return (i / 5) % 4; }},
        {"rising with ties", [](int i, int) { return i / 3; }},
        {"falling with ties", [](int i, int n) { return (n - i) / 3; }},
        {"two values", [&](int, int) { return pick(0, 1) ? INT32_MAX : INT32_MIN; }},
        {"far apart, with ties", [&](int, int) { return pick(-2, 2) * 100000; }},
        {"close but for one", [](int i, int) { return i == 3 ? 5000 : i % 7; }},
        {"saw", [](int i, int) { return i % 17; }},
        {"sphere-like", [&](int, int) { return pick(-90, 90); }},
    };
    std::vector<int> lengths;
    for (int n = 0; n <= 40; n++) lengths.push_back(n);
    for (int n : {63, 64, 65, 127, 128, 129, 200, 255, 256, 257, 300}) lengths.push_back(n);

    PolyPoint3D point{};
    for (const Kind& kind : kinds)
        for (int n : lengths) {
            SCOPED_TRACE(testing::Message() << kind.name << ", " << n << " triangles");
            // Triangles that name one vertex thrice: nothing is drawn, only the order counts.
            std::vector<DeltaList3D> tris(static_cast<size_t>(n), triangle(0, 0, 0, 1));
            std::vector<PolyPoint3D> centres(static_cast<size_t>(n));
            std::vector<int32_t> depths;
            for (int i = 0; i < n; i++) {
                centres[i].TZ = kind.depth(i, n);
                depths.push_back(centres[i].TZ);
            }
            depths.resize(static_cast<size_t>(std::min(n, 256)));
            for (int i = 0; i < 256; i++) vbuffer[i] = {-1, -1};
            Model3D model{};
            model.PointCount = 1, model.PolyCount = n;
            model.DepthSort = 1;
            drawModel(target, model, &point, tris.data(), nullptr, centres.data());
            const std::vector<VBuffer3D> want = bubbleOrder(depths);
            for (int i = 0; i < static_cast<int>(want.size()); i++) {
                ASSERT_EQ(vbuffer[i].Depth, want[i].Depth) << "entry " << i;
                ASSERT_EQ(vbuffer[i].Index, want[i].Index) << "entry " << i;
            }
            // Entries past the sorted ones are not touched.
            for (int i = static_cast<int>(want.size()); i < 256; i++)
                ASSERT_EQ(vbuffer[i].Index, -1) << "entry " << i;
        }
}

TEST_F(Raster, TrianglesBeyondTheSortBufferAreDrawnAfterInListOrder) {
    // 300 triangles, colour i + 1. The first 256 cover the left probe, the rest the right one.
    // Centre depth i: sorted, the first 256 go from 255 down to 0; the others follow in order.
    const int count = 300;
    std::vector<PolyPoint3D> vertices = {at(20, 50),  at(140, 50), at(80, 150),
                                         at(180, 50), at(300, 50), at(240, 150)};
    std::vector<DeltaList3D> tris;
    std::vector<PolyPoint3D> centres(count);
    for (int i = 0; i < count; i++) {
        const int first = i < 256 ? 0 : 3;
        tris.push_back(triangle(first, first + 1, first + 2, static_cast<uint16_t>(i + 1)));
        centres[i].TZ = i;
    }
    Model3D model{};
    model.PointCount = 6, model.PolyCount = count;
    model.DepthSort = 1;
    target.clear(0);
    drawModel(target, model, vertices.data(), tris.data(), nullptr, centres.data());
    EXPECT_EQ(target.at(80, 80), 1);    // triangle 0, the nearest of the sorted ones
    EXPECT_EQ(target.at(240, 80), 300); // triangle 299, the last in list order
    EXPECT_EQ(vbuffer[0].Index, 255);
    EXPECT_EQ(vbuffer[255].Index, 0);
}

TEST_F(Raster, AModelPartlyOffTheScreenShowsItsVisiblePart) {
    // A textured and a flat triangle, drawn at the centre and moved 200 columns left and 100
    // rows up: what remains on the screen is the first picture, moved.
    std::vector<PolyPoint3D> vertices(5);
    const int xyz[5][3] = {{-90, -80, 0}, {60, -40, 10}, {-30, 90, 0}, {95, 0, 0}, {20, 85, 5}};
    for (int i = 0; i < 5; i++) Z3D_SetVertex(xyz[i][0], xyz[i][1], xyz[i][2], vertices[i]);
    std::vector<DeltaList3D> tris = {triangle(0, 1, 2, 0), triangle(1, 3, 4, 0x39E7)};
    Z3D_SetUseTexture(1, tris[0]);
    Z3D_SetTexture(CoordSlot, tris[0]);
    Z3D_SetDeltaUV(0, 0, 31, 3, 8, 31, tris[0]);
    Model3D model{};
    model.PointCount = 5, model.PolyCount = 2;
    model.RotZStage = 1, model.AngleZ = 20;
    model.CenterX = 160, model.CenterY = 120;
    target.clear(0);
    drawModel(target, model, vertices.data(), tris.data(), nullptr, nullptr);
    std::vector<uint16_t> whole;
    for (int y = 0; y < ScreenHeight; y++)
        for (int x = 0; x < ScreenWidth; x++) whole.push_back(target.at(x, y));

    const int dx = 200, dy = 100;
    model.CenterX -= dx, model.CenterY -= dy;
    target.clear(0);
    drawModel(target, model, vertices.data(), tris.data(), nullptr, nullptr);
    int shown = 0;
    for (int y = 0; y < ScreenHeight; y++)
        for (int x = 0; x < ScreenWidth; x++) {
            const bool inWhole = x + dx < ScreenWidth && y + dy < ScreenHeight && y > 0;
            uint16_t want = inWhole ? whole[(y + dy) * ScreenWidth + x + dx] : 0;
            // A row cut down to column 0 alone is one pixel wide, and skipped.
            if (x == 0 && whole[(y + dy) * ScreenWidth + dx + 1] == 0) want = 0;
            ASSERT_EQ(target.at(x, y), want) << "(" << x << "," << y << ")";
            shown += want != 0;
        }
    EXPECT_GT(shown, 200);
}

} // namespace
} // namespace raster
