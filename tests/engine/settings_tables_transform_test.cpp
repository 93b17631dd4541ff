// Records, settings, fixed-point tables, distances and the transformation, in either build.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "build.h"
#include "ostra3d.h"
#include "swap.h"

namespace {

// Fixture for the whole suite: the tables are built once and shared, while the lens status and
// factor are put back before each test. Other engine state, such as the render bounds and the
// alpha blending switch, carries over from test to test, so a test that changes those has to
// restore them itself.
class Engine : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { engineSetup(); }
    void SetUp() override {
        // With the lens off, the transformation tests see coordinates that come from the turns
        // alone.
        Z3D_SetLensStatus(0);
        Z3D_SetLensFactor(6);
    }
};

// Value initialisation leaves every stage and angle at 0, so a model turns about no axis until the
// test sets a stage.
Model3D modelWith(int n) {
    Model3D m{};
    m.PointCount = n;
    return m;
}

// Takes Y exactly as it is stored. Z3D_SetVertex flips the sign of Y, so expected values built
// with this helper are free of that flip. TX, TY and TZ start at 0.
PolyPoint3D point(int x, int storedY, int z) {
    PolyPoint3D p{};
    p.X = x;
    p.Y = storedY;
    p.Z = z;
    return p;
}

// ---------------------------------------------------------------------------------------------
// Records and settings
// ---------------------------------------------------------------------------------------------

TEST_F(Engine, SettersStoreTheirArgumentsAndNothingElse) {
    // Six different values, so that a setter writing into a turned coordinate would show.
    PolyPoint3D p{1, 2, 3, 4, 5, 6};
    Z3D_SetVertex(10, 20, 30, p);
    EXPECT_EQ(p.X, 10);
    EXPECT_EQ(p.Y, -20);
    EXPECT_EQ(p.Z, 30);
    EXPECT_EQ(p.TX, 4);
    EXPECT_EQ(p.TY, 5);
    EXPECT_EQ(p.TZ, 6);

    DeltaList3D t;
    // The fill pattern reveals a colour write that spills over into the filler bytes beside it.
    std::memset(&t, 0x5A, sizeof t);
    Z3D_SetColor(0x1234, t);
    EXPECT_EQ(t.Color, 0x1234);
    EXPECT_EQ(t.Filler[0], 0x5A);
    EXPECT_EQ(t.Filler[1], 0x5A);
    Z3D_SetDeltaList(7, 8, 9, t);
    Z3D_SetDeltaUV(1, 2, 3, 4, 5, 6, t);
    Z3D_SetUseTexture(1, t);
    Z3D_SetTexture(63, t);
    // Each vertex's index comes with its own U and V, although the setters take three indices
    // first and three pairs later: P2 = 8 goes with the second pair, 3 and 4.
    const int32_t expected[] = {7, 1, 2, 8, 3, 4, 9, 5, 6, 1};
    const int32_t got[] = {t.P1, t.U1, t.V1, t.P2, t.U2, t.V2, t.P3, t.U3, t.V3, t.UseTexture};
    for (int i = 0; i < 10; i++) EXPECT_EQ(got[i], expected[i]) << "field " << i;
    EXPECT_EQ(t.TextureNo, 63);
    EXPECT_EQ(t.Color, 0x1234);
}

// Both ends of 0 to 100 are accepted. A level outside is ignored, not clamped: -1 after 100 leaves
// 100, where clamping would give 0.
TEST_F(Engine, AlphaKeepsItsLevelOutsideZeroToHundred) {
    Z3D_SetAlpha(0);
    EXPECT_EQ(Z3D_GetAlpha(), 0);
    Z3D_SetAlpha(100);
    EXPECT_EQ(Z3D_GetAlpha(), 100);
    Z3D_SetAlpha(101);
    EXPECT_EQ(Z3D_GetAlpha(), 100);
    Z3D_SetAlpha(-1);
    EXPECT_EQ(Z3D_GetAlpha(), 100);
    Z3D_SetAlpha(37);
    EXPECT_EQ(Z3D_GetAlpha(), 37);
}

// The value 2 must not be reduced to 1, because the transformation treats lens status 2
// differently from 1.
TEST_F(Engine, SwitchesStoreAnyValue) {
    Z3D_EnableAlphaBlending(2);
    EXPECT_EQ(Z3D_AlphaBlend, 2);
    Z3D_EnableAlphaBlending(0);
    Z3D_SetLensStatus(2);
    EXPECT_EQ(Z3D_GetLensStatus(), 2);
    Z3D_SetLensStatus(0);
}

// The first four checks expect the full 320 x 240 screen, so no earlier test may leave other
// bounds behind. Low bounds above the high ones (300 over 10) are neither swapped nor clamped.
TEST_F(Engine, RenderBoundsAreStoredUnchanged) {
    EXPECT_EQ(Z3D_GetRenderLoX(), 0);
    EXPECT_EQ(Z3D_GetRenderLoY(), 0);
    EXPECT_EQ(Z3D_GetRenderHiX(), 319);
    EXPECT_EQ(Z3D_GetRenderHiY(), 239);
    Z3D_SetRenderBounds(300, 200, 10, 20);
    EXPECT_EQ(Z3D_GetRenderLoX(), 300);
    EXPECT_EQ(Z3D_GetRenderLoY(), 200);
    EXPECT_EQ(Z3D_GetRenderHiX(), 10);
    EXPECT_EQ(Z3D_GetRenderHiY(), 20);
    Z3D_SetRenderBounds(0, 0, 319, 239);
}

TEST_F(Engine, LensFactorFillsTheTable) {
    // Blending and its level get unusual values first, to show that filling the lens table leaves
    // them alone.
    Z3D_EnableAlphaBlending(1);
    Z3D_SetAlpha(42);
    Z3D_SetLensFactor(6);
    EXPECT_EQ(Z3D_GetLensFactor(), 6);
    EXPECT_EQ(Z3D_LensCap[0], 0);
    // Entry i is i divided by the factor, rounded down: 5 / 6 = 0, 6 / 6 = 1, 11 / 6 = 1 and 999 /
    // 6 = 166.
    for (int i = 1; i <= 5; i++) EXPECT_EQ(Z3D_LensCap[i], 0) << i;
    for (int i = 6; i <= 11; i++) EXPECT_EQ(Z3D_LensCap[i], 1) << i;
    EXPECT_EQ(Z3D_LensCap[999], 166);
    EXPECT_EQ(Z3D_AlphaBlend, 1);
    EXPECT_EQ(Z3D_GetAlpha(), 42);
    Z3D_EnableAlphaBlending(0);

    Z3D_SetLensFactor(1);
    for (int i = 1; i < 1000; i++) ASSERT_EQ(Z3D_LensCap[i], i);
    // A negative quotient is held modulo 65536: entry 1 is -1 and reads back as 65535.
    Z3D_SetLensFactor(-1);
    for (int i = 1; i < 1000; i++) ASSERT_EQ(Z3D_LensCap[i], 65536 - i);
    // The factor is larger than the last index, 999, so every quotient is 0.
    Z3D_SetLensFactor(1000);
    for (int i = 0; i < 1000; i++) ASSERT_EQ(Z3D_LensCap[i], 0);
}

// Zero is stored as the factor but gives no quotients, so the table keeps those of the factor
// before it: 999 / 6 = 166 and 60 / 6 = 10.
TEST_F(Engine, LensFactorZeroLeavesTheTable) {
    Z3D_SetLensFactor(6);
    Z3D_SetLensFactor(0);
    EXPECT_EQ(Z3D_GetLensFactor(), 0);
    EXPECT_EQ(Z3D_LensCap[999], 166);
    EXPECT_EQ(Z3D_LensCap[60], 10);
}

// ---------------------------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------------------------

// 65536 * sin or cos of d degrees, truncated, from long double arithmetic with the whole values
// (0, 1/2, 1) of the exact functions taken exactly.
int32_t truncatedReference(long double f) {
    // A sine of 30 degrees that comes out a hair below 1/2 would truncate to 32767. The window of
    // 1e-9 turns it into 32768, yet is far too narrow to catch products that merely lie near a
    // whole number.
    long double v = 65536.0L * f;
    long double r = std::nearbyint(v);
    if (std::fabs(v - r) < 1e-9L) return static_cast<int32_t>(r);
    return static_cast<int32_t>(v);
}

TEST_F(Engine, SineAndCosineAreTruncatedExceptElevenEntries) {
    struct Stored {
        bool cosine;
        int d;
        int32_t value;
    };
    // At these angles the exact product is a whole number or within 0.01 of one, and the table
    // holds a value one away from its truncation. For the sine of 297 degrees the product is about
    // -58393.004, while the table holds -58392.
    const Stored exceptions[] = {
        {true, 60, 32767},    {true, 69, 23485},    {true, 137, -47930},  {true, 240, -32767},
        {true, 249, -23485},  {true, 317, 47930},   {false, 150, 32767},  {false, 227, -47930},
        {false, 297, -58392}, {false, 330, -32767}, {false, 339, -23485},
    };
    const long double pi = 3.141592653589793238462643383279502884L;
    for (int d = 0; d < 360; d++) {
        int32_t cosine = truncatedReference(std::cos(d * pi / 180));
        int32_t sine = truncatedReference(std::sin(d * pi / 180));
        // An exception replaces the reference for its own function and angle before the
        // comparison, so both an unlisted deviation and a listed one that disappears fail the
        // test.
        for (const Stored& e : exceptions)
            if (e.d == d) (e.cosine ? cosine : sine) = e.value;
        ASSERT_EQ(Cs[d], cosine) << "cos " << d;
        ASSERT_EQ(Sn[d], sine) << "sin " << d;
    }
}

TEST_F(Engine, SineAndCosineReferenceRows) {
    // Each row is degrees, cosine, sine, with 65536 standing for 1. The last two rows include
    // entries from the exception list.
    const int32_t rows[][3] = {{0, 65536, 0},       {1, 65526, 1143},   {30, 56755, 32768},
                               {45, 46340, 46340},  {90, 0, 65536},     {120, -32768, 56755},
                               {180, -65536, 0},    {270, 0, -65536},   {300, 32768, -56755},
                               {359, 65526, -1143}, {60, 32767, 56755}, {297, 29752, -58392}};
    for (const auto& r : rows) {
        EXPECT_EQ(Cs[r[0]], r[1]) << "cos " << r[0];
        EXPECT_EQ(Sn[r[0]], r[2]) << "sin " << r[0];
    }
}

// The dividends are 32 * 65536 and 31 * 65536. Index 0 has no quotient and holds 0.
TEST_F(Engine, QuotientTablesRoundDown) {
    EXPECT_EQ(M32[0], 0);
    EXPECT_EQ(T31[0], 0);
    EXPECT_EQ(M32[1], 2097152);
    EXPECT_EQ(M32[2], 1048576);
    EXPECT_EQ(T31[1], 2031616);
    EXPECT_EQ(M32[639], 3281); // 2097152 = 639 * 3281 + 593
    EXPECT_EQ(T31[639], 3179); // 2031616 = 639 * 3179 + 235
    for (int64_t i = 1; i < 640; i++) {
        ASSERT_EQ(Space32[i], i * 65536);
        // A quotient q is rounded down exactly when q * i does not exceed the dividend and (q + 1)
        // * i does, which checks the table without repeating its division.
        ASSERT_TRUE(M32[i] * i <= 2097152 && (M32[i] + 1) * i > 2097152) << i;
        ASSERT_TRUE(T31[i] * i <= 2031616 && (T31[i] + 1) * i > 2031616) << i;
    }
    EXPECT_EQ(Space32[0], 0);
}

// Element i * 480 + j holds i * 65536 / j rounded down: for 2 and 3, 131072 / 3 gives 43690. Where
// j is 0 there is no quotient, and 0 is stored.
TEST_F(Engine, Gap3DHoldsRoundedDownQuotients) {
    EXPECT_EQ(Gap3D[1 * 480 + 1], 65536);
    EXPECT_EQ(Gap3D[1 * 480 + 3], 21845);
    EXPECT_EQ(Gap3D[2 * 480 + 3], 43690);
    EXPECT_EQ(Gap3D[639 * 480 + 479], 87426);
    EXPECT_EQ(Gap3D[639 * 480 + 1], 639 * 65536);
    for (int64_t i = 0; i < 640; i++)
        for (int64_t j = 0; j < 480; j++) {
            int64_t g = Gap3D[i * 480 + j];
            if (i == 0 || j == 0) {
                ASSERT_EQ(g, 0) << i << "," << j;
            } else {
                ASSERT_TRUE(g * j <= i * 65536 && (g + 1) * j > i * 65536) << i << "," << j;
            }
        }
}

TEST_F(Engine, CleanUpFreesAndASecondSetUpRebuilds) {
    Z3D_CleanUp();
    EXPECT_EQ(Cs, nullptr);
    // The suite's set-up runs just once, so the tables must be rebuilt here for the tests that
    // follow.
    engineSetup();
    ASSERT_NE(Cs, nullptr);
    ASSERT_NE(vbuffer, nullptr);
    EXPECT_EQ(Cs[60], 32767);
    EXPECT_EQ(Sn[30], 32768);
    EXPECT_EQ(Gap3D[639 * 480 + 479], 87426);
}

// ---------------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------------

TEST_F(Engine, DistancesApproximateTheLength) {
    // Each row is the two legs and the expected result. The function approximates: (100, 0) gives
    // 97, and (100, 100) gives 136 where the true length is about 141. Signs do not matter, and
    // the legs can change places.
    const int flat[][3] = {{3, 4, 5},       {100, 0, 97},  {0, 100, 97},
                           {100, 100, 136}, {-30, 40, 50}, {0, 0, 0}};
    for (const auto& c : flat) EXPECT_EQ(distance2D(c[0], c[1]), c[2]) << c[0] << "," << c[1];
    // The error goes either way: (100, 0, 0) gives 94, below the true length, but (-60, 20, 30)
    // gives 75 where the true length is 70.
    const int deep[][4] = {{100, 0, 0, 94}, {100, 100, 100, 169}, {2, 3, 6, 7}, {-60, 20, 30, 75}};
    for (const auto& c : deep)
        EXPECT_EQ(distance3D(c[0], c[1], c[2]), c[3]) << c[0] << "," << c[1] << "," << c[2];
}

TEST_F(Engine, GetIntTakesTheUpperHalf) {
    EXPECT_EQ(Ostra_GetInt(65536), 1);
    EXPECT_EQ(Ostra_GetInt(65535), 0);
    // The argument counts as unsigned, so the top half is 65535 and not -1.
    EXPECT_EQ(Ostra_GetInt(0xFFFF0000u), 65535);
}

TEST_F(Engine, SwapExchangesAndToleratesOneInteger) {
    int a = 1, b = 2;
    swap(&a, &b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    // Both pointers name one integer here; an exchange by exclusive-or would leave 0 in it.
    swap(&a, &a);
    EXPECT_EQ(a, 2);
}

// ---------------------------------------------------------------------------------------------
// Transformation
// ---------------------------------------------------------------------------------------------

struct TurnCase {
    const char* what;
    int x, y, z; // stored coordinates
    // Stage and angle in degrees for each axis; stage 0 means no turn about that axis.
    int stX, anX, stY, anY, stZ, anZ;
    int tx, ty, tz;
};

// A turn at stage 1 reads the stored coordinates, while stages 2 and 3 go on from the turned ones.
// That is why some cases have a stage 1 turn by 0: it copies the stored point for later stages. It
// also explains the overwriting case, where Y at stage 1 starts again from (3, 4, 5) and the X
// turn by 30 is lost. In the rounding case, -1 * 65526 and -1 * 1143 both shift down to -1.
TEST_F(Engine, TurnsFollowTheStageOrder) {
    const TurnCase cases[] = {
        {"Y at stage 1 by 90", 100, 0, 0, 0, 0, 1, 90, 0, 0, 0, 0, 100},
        {"X at stage 1 by 90", 0, 10, 0, 1, 90, 0, 0, 0, 0, 0, 0, 10},
        {"Z at stage 1 by 0, then X at stage 2 by 90", 0, 10, 0, 2, 90, 0, 0, 1, 0, 0, 0, 10},
        {"the product rounds toward minus infinity", 0, -1, 0, 1, 1, 0, 0, 0, 0, 0, -1, -1},
        {"the Y pass at stage 1 overwrites the X pass", 3, 4, 5, 1, 30, 1, 0, 0, 0, 3, 4, 5},
        // Z before X would give (-10, 0, 0).
        {"X then Z both at stage 2, in that order", 0, 10, 0, 2, 90, 1, 0, 2, 90, 0, 0, 10},
        {"Z at stage 3 after Y at stage 1", 100, 0, 0, 0, 0, 1, 90, 3, 90, 0, 0, 100},
    };
    for (const TurnCase& c : cases) {
        Model3D m = modelWith(1);
        m.RotXStage = c.stX, m.AngleX = c.anX;
        m.RotYStage = c.stY, m.AngleY = c.anY;
        m.RotZStage = c.stZ, m.AngleZ = c.anZ;
        PolyPoint3D p = point(c.x, c.y, c.z);
        Z3D_TransformModel(m, &p);
        EXPECT_EQ(p.TX, c.tx) << c.what;
        EXPECT_EQ(p.TY, c.ty) << c.what;
        EXPECT_EQ(p.TZ, c.tz) << c.what;
    }
}

TEST_F(Engine, StagesTwoAndThreeTurnFromThePairBeforeTheStep) {
    // (TY, TZ) = (100, 0) turned about X by 30 degrees at stage 2: both come from (100, 0).
    Model3D m = modelWith(1);
    m.RotXStage = 2, m.AngleX = 30;
    PolyPoint3D p = point(0, 0, 0);
    // With no stage 1 these values are the input, and the stored coordinates, all 0, must play no
    // part.
    p.TX = 7, p.TY = 100, p.TZ = 0;
    Z3D_TransformModel(m, &p);
    EXPECT_EQ(p.TX, 7);
    EXPECT_EQ(p.TY, (100 * 56755) >> 16); // 86
    // Had TZ been computed from the new TY of 86, it would be 43 instead of 50.
    EXPECT_EQ(p.TZ, (100 * 32768) >> 16); // 50
    // No stage 1: a second call turns the turned values again.
    Z3D_TransformModel(m, &p);
    // The second turn gives 74 - 25 = 49 and then 43 + 43 = 86, near the (50, 86.6) of a single
    // turn by 60 degrees.
    EXPECT_EQ(p.TY, ((86 * 56755) >> 16) - ((50 * 32768) >> 16));
    EXPECT_EQ(p.TZ, ((50 * 56755) >> 16) + ((86 * 32768) >> 16));
}

// Without any stage the stored coordinates are not copied over the turned ones, for the first
// vertex or the next.
TEST_F(Engine, NoStageKeepsTheTurnedCoordinates) {
    Model3D m = modelWith(2);
    PolyPoint3D p[2] = {point(1, 2, 3), point(4, 5, 6)};
    p[0].TX = 11, p[0].TY = 12, p[0].TZ = 13;
    p[1].TX = -1, p[1].TY = -2, p[1].TZ = -3;
    Z3D_TransformModel(m, p);
    EXPECT_EQ(p[0].TX, 11);
    EXPECT_EQ(p[0].TZ, 13);
    EXPECT_EQ(p[1].TY, -2);
}

TEST_F(Engine, ZeroAngleKeepsCoordinatesExactly) {
    // The cosine of 0 is 65536, and 32767 is the largest coordinate whose product with it fits a
    // signed 32-bit integer.
    const int values[] = {-32767, -1, 0, 1, 12345, 32767};
    for (int v : values) {
        Model3D m = modelWith(1);
        m.RotXStage = 1, m.RotYStage = 2, m.RotZStage = 3;
        PolyPoint3D p = point(v, -v, v);
        Z3D_TransformModel(m, &p);
        EXPECT_EQ(p.TX, v);
        EXPECT_EQ(p.TY, -v);
        EXPECT_EQ(p.TZ, v);
    }
}

TEST_F(Engine, EmptyOrNegativeCountTouchesNothing) {
    PolyPoint3D p = point(100, 0, 0);
    p.TX = 5;
    for (int n : {0, -3}) {
        Model3D m = modelWith(n);
        // A vertex that was processed would show at once: this turn takes TX from 5 to 0.
        m.RotYStage = 1, m.AngleY = 90;
        Z3D_TransformModel(m, &p);
        EXPECT_EQ(p.TX, 5);
    }
}

TEST_F(Engine, AnglesOutsideTheTableWrap) {
    Model3D m = modelWith(1);
    m.RotYStage = 1;
    PolyPoint3D p = point(100, 0, 0);
    // All three angles equal 90 degrees after whole turns are removed. The point can be reused
    // because stage 1 starts from its stored coordinates.
    for (int a : {450, -270, 90 + 360 * 1000}) {
        m.AngleY = a;
        Z3D_TransformModel(m, &p);
        EXPECT_EQ(p.TX, 0) << a;
        EXPECT_EQ(p.TZ, 100) << a;
    }
}

TEST_F(Engine, LensPullsTowardsTheCentreAndStopsShort) {
    Z3D_SetLensFactor(6);
    // The expected values below rest on this amount, so the test stops here if it differs.
    ASSERT_EQ(Z3D_LensCap[60], 10);
    Z3D_SetLensStatus(1);
    // The amount is 10 towards 0. From -20 that gives -10, and from -10 it lands exactly on 0.
    // From -5 it would cross to 5, so the coordinate stops one short, at -1.
    const int cases[][2] = {{-20, -10}, {-10, 0}, {-5, -1}, {20, 10}, {5, 1}, {0, 0}};
    for (const auto& c : cases) {
        Model3D m = modelWith(1);
        PolyPoint3D p = point(0, 0, 0);
        p.TX = c[0], p.TY = c[0], p.TZ = 60;
        Z3D_TransformModel(m, &p);
        EXPECT_EQ(p.TX, c[1]) << c[0];
        EXPECT_EQ(p.TY, c[1]) << c[0];
        EXPECT_EQ(p.TZ, 60);
    }
    Z3D_SetLensStatus(0);
}

TEST_F(Engine, LensAtShallowDepthOrOtherStatusMovesNothing) {
    Model3D m = modelWith(1);
    PolyPoint3D p = point(0, 0, 0);
    // Depth 5 divided by the factor 6 gives an amount of 0, so even an active lens moves nothing.
    p.TX = 20, p.TY = -20, p.TZ = 5;
    Z3D_SetLensStatus(1);
    Z3D_TransformModel(m, &p);
    EXPECT_EQ(p.TX, 20);
    EXPECT_EQ(p.TY, -20);
    p.TZ = 60;
    // At depth 60 the amount would be 10, but a status of 2 does not switch the lens on.
    Z3D_SetLensStatus(2);
    Z3D_TransformModel(m, &p);
    EXPECT_EQ(p.TX, 20);
    Z3D_SetLensStatus(0);
}

// The amount is the depth's magnitude divided by the factor, and a negative depth reverses the
// direction: at -60, 20 moves out to 30. Depths beyond the table's last index, 999, still give
// their full quotient.
TEST_F(Engine, LensPushesAwayAtNegativeDepthAndGrowsBeyondTheTable) {
    Z3D_SetLensFactor(6);
    Z3D_SetLensStatus(1);
    struct Case {
        int depth, v, expected;
    };
    const Case cases[] = {
        {-60, 20, 30},    {-60, -20, -30}, // same amount as depth 60, away from the centre
        {-999, 1, 167},                    // 999 / 6 = 166
        {1200, 500, 300},                  // 1200 / 6 = 200, past the table
        {-6000, 0, 0},                     // a coordinate on the centre stays there
        {6000, 999, 1},                    // 1000 would cross the centre: one short
    };
    for (const Case& c : cases) {
        Model3D m = modelWith(1);
        PolyPoint3D p = point(0, 0, 0);
        p.TX = c.v, p.TY = c.v, p.TZ = c.depth;
        Z3D_TransformModel(m, &p);
        EXPECT_EQ(p.TX, c.expected) << c.depth << " " << c.v;
        EXPECT_EQ(p.TY, c.expected) << c.depth << " " << c.v;
    }
    Z3D_SetLensStatus(0);
}

TEST_F(Engine, MultiplyAndDivideScaleModelSpaceOnly) {
    Model3D m = modelWith(2);
    // The third point lies past the count of 2 and shows whether the loop runs too far.
    PolyPoint3D p[3] = {point(-3, 3, 7), point(1, -2, 4), point(9, 9, 9)};
    p[0].TX = 55;
    Z3D_DivideModel(m, p, 2);
    // Division truncates towards zero: -3 / 2 gives -1, not -2.
    EXPECT_EQ(p[0].X, -1);
    EXPECT_EQ(p[0].Y, 1);
    EXPECT_EQ(p[0].Z, 3);
    EXPECT_EQ(p[2].X, 9); // beyond PointCount
    Z3D_MultiplyModel(m, p, 2);
    // Multiplying does not undo the division, since the remainder is gone: -3 became -1 and is now
    // -2.
    EXPECT_EQ(p[0].X, -2);
    EXPECT_EQ(p[1].Y, -2); // -2 / 2 = -1, times 2
    EXPECT_EQ(p[0].TX, 55);
    Z3D_DivideModel(m, p, 0); // no quotient: unchanged
    EXPECT_EQ(p[0].X, -2);
    EXPECT_EQ(p[0].Z, 6);
}

} // namespace
