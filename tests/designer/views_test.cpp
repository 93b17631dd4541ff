// What DrawPoints, DrawImgList and GetMouse put on the screen, pixel by pixel, over the fixture's
// plain background.
#include "designer_fixture.h"

namespace designer_test {
namespace {

using DrawPointsTest = Designer;
using DrawImgListTest = Designer;
using GetMouseTest = Designer;

// The top-left corner and size of the pixels of one colour, or size 0 when there are none.
struct Extent {
    int x = 0, y = 0, w = 0, h = 0, n = 0;
};
Extent extentOf(uint16_t colour) {
    int x1 = 320, y1 = 240, x2 = -1, y2 = -1, n = 0;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            if (pixel(x, y) == colour) {
                x1 = std::min(x1, x);
                y1 = std::min(y1, y);
                x2 = std::max(x2, x);
                y2 = std::max(y2, y);
                n++;
            }
    if (n == 0) return {};
    return {x1, y1, x2 - x1 + 1, y2 - y1 + 1, n};
}

// A 7x7 marker of this colour has its top-left corner at (x, y).
void expectMarkerAt(uint16_t colour, int x, int y, const char* what) {
    EXPECT_EQ(pixel(x, y), colour) << what << ": top-left corner";
    EXPECT_EQ(pixel(x + 6, y + 6), colour) << what << ": bottom-right corner";
    EXPECT_NE(pixel(x - 1, y), colour) << what << ": left of it";
    EXPECT_NE(pixel(x, y - 1), colour) << what << ": above it";
    EXPECT_NE(pixel(x + 7, y + 6), colour) << what << ": right of it";
    EXPECT_NE(pixel(x + 6, y + 7), colour) << what << ": below it";
}

TEST_F(DrawPointsTest, APointIsMarkedAtItsPixelInEachView) {
    addPoint(10, 10, 0); // stored Y -10: pixel (73, 30) front, (158, 30) side, (73, 155) top
    addPoint(-20, 0, 30);
    pindex = 1;
    frame();
    expectMarkerAt(BallColour, 70, 27, "front view");
    expectMarkerAt(BallColour, 155, 27, "side view");
    expectMarkerAt(BallColour, 70, 152, "top view");
    // The selected point, (-20, 0, 30) at zoom 2: front (13, 50), side (218, 50), top (13, 95).
    expectMarkerAt(YellowBallColour, 10, 47, "selected point, front view");
    expectMarkerAt(YellowBallColour, 215, 47, "selected point, side view, beyond the view");
    expectMarkerAt(YellowBallColour, 10, 92, "selected point, top view, beyond the view");
}

TEST_F(DrawPointsTest, MarkersStackBallSelectedThenCornersInOrder) {
    struct Case {
        const char* what;
        int selected, current, p1, p2, p3;
        uint16_t view, listLeft, listRight;
    };
    // In the point list the blue ball sits at x 300, the corner markers at 303: column 301
    // shows the row's ball, column 308 the corner marker if any.
    const Case cases[] = {
        {"plain point", 1, -1, 0, 0, 0, BallColour, BlueBallColour, BackgroundColour},
        {"selected point", 0, -1, 0, 0, 0, YellowBallColour, YellowBallColour, BackgroundColour},
        {"first corner", 0, 0, 0, 1, 1, Corner1Colour, YellowBallColour, Corner1Colour},
        {"first and second corner", 1, 0, 0, 0, 1, Corner2Colour, BlueBallColour, Corner2Colour},
        {"every corner", 0, 0, 0, 0, 0, Corner3Colour, YellowBallColour, Corner3Colour},
        {"third corner only", 1, 0, 1, 1, 0, Corner3Colour, BlueBallColour, Corner3Colour},
        {"a triangle that is not current", 1, -1, 0, 0, 0, BallColour, BlueBallColour,
         BackgroundColour},
    };
    for (const Case& c : cases) {
        resetDesigner();
        addPoint(10, 10, 0);
        addPoint(-20, 0, 30);
        count = 1;
        plist[0].P1 = c.p1;
        plist[0].P2 = c.p2;
        plist[0].P3 = c.p3;
        index = c.current;
        pindex = c.selected;
        xzoom = 5; // no wire frame under the markers
        frame();
        // Point 0 at zoom 5: front (103, 0), side (158, 0), top (103, 155).
        EXPECT_EQ(pixel(102, 0), c.view) << c.what << ", front view";
        EXPECT_EQ(pixel(157, 0), c.view) << c.what << ", side view";
        EXPECT_EQ(pixel(102, 154), c.view) << c.what << ", top view";
        EXPECT_EQ(pixel(301, 5), c.listLeft) << c.what << ", point list";
        EXPECT_EQ(pixel(308, 5), c.listRight) << c.what << ", point list";
    }
}

TEST_F(DrawPointsTest, PointListShowsEighteenRowsFromTheScrollPositionAndUnderlinesEveryFifth) {
    for (int i = 0; i < 25; i++) addPoint(0, 0, 0);
    pindex = 200; // none of them selected
    snindex = 10;
    frame();
    for (int r = 0; r < 18; r++) {
        int y = 5 + 10 * r, p = 10 + r;
        bool shown = p <= 24;
        EXPECT_EQ(pixel(301, y), shown ? BlueBallColour : BackgroundColour) << "row " << r;
        bool underlined = p == 14 || p == 19 || p == 24;
        for (int x : {298, 303, 310})
            EXPECT_EQ(pixel(x, y + 3) == Blue, underlined) << "row " << r << ", x " << x;
        EXPECT_NE(pixel(311, y + 3), Blue) << "the underline ends at x 310";
    }
}

TEST_F(DrawPointsTest, WireFrameIsDrawnAtZoomsOneToThreeAndNotAtFive) {
    addPoint(0, 0, 0);
    addPoint(10, 0, 0);
    addPoint(0, 10, 0);
    count = 2;
    plist[0] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 0, {0, 0}, 0};
    plist[1] = plist[0];
    plist[1].P1 = 1;
    plist[1].P2 = 1;
    plist[1].P3 = 2; // its one edge, point 1 to point 2, lies on triangle 0's
    struct Case {
        int zoom, current;
        uint16_t bottomEdge, slantedEdge, topRow;
    };
    const Case cases[] = {
        {1, -1, White, White, White}, {2, -1, White, White, White},
        {3, -1, White, White, White}, {5, -1, BackgroundColour, BackgroundColour, BackgroundColour},
        {2, 0, Red, White, White}, // shared edges end in the later triangle's colour
        {3, 1, White, Red, Red},      {5, 0, BackgroundColour, BackgroundColour, BackgroundColour},
    };
    for (const Case& c : cases) {
        xzoom = c.zoom;
        index = c.current;
        frame();
        // In the front view the edge from point 0 to point 1 runs along row 50, from
        // (53, 50) to (53 + 10z, 50); the edge from point 1 to point 2 runs from
        // (53 + 10z, 50) to (53, 50 - 10z), through (53 + 5z, 50 - 5z).
        int z = c.zoom;
        EXPECT_EQ(pixel(53 + 5 * z, 50), c.bottomEdge) << "zoom " << z << ", index " << c.current;
        EXPECT_EQ(pixel(53 + 5 * z, 50 - 5 * z), c.slantedEdge)
            << "zoom " << z << ", index " << c.current;
        // In the top view every Z is 0: both triangles' edges lie on row 155, triangle 1's
        // drawn last.
        EXPECT_EQ(pixel(53 + 5 * z, 155), c.topRow) << "top view, zoom " << z;
    }
}

TEST_F(DrawPointsTest, EdgesToCornersOutsideTheVertexArrayAreLeftOut) {
    addPoint(0, 0, 0);
    addPoint(10, 0, 0);
    count = 1;
    plist[0] = {0, 0, 0, 1, 0, 0, 100000, 0, 0, 0, 0x1234, {0, 0}, 0};
    index = -1;
    frame();
    EXPECT_EQ(pixel(63, 50), White) << "the edge between two real points is drawn";
    plist[0].P1 = -1;
    frame();
    EXPECT_EQ(pixel(63, 50), BackgroundColour);
}

TEST_F(DrawPointsTest, CoordinatesFarOffTheScreenAreNotWrappedOntoIt) {
    // At zoom 2, X 32792 lies at column 65637, which a 16-bit blit position would take for
    // column 101. Loaded files may hold any coordinate, the extremes included.
    panel[0] = {32792, 0, 0, 0, 0, 0};
    panel[1] = {INT32_MIN, INT32_MAX, INT32_MIN, 0, 0, 0};
    pcount = 2;
    count = 1;
    plist[0].P2 = 1;
    pindex = 5;
    frame();
    int inFrontOrTop = 0;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 110; x++) inFrontOrTop += pixel(x, y) == BallColour;
    EXPECT_EQ(inFrontOrTop, 0);
    expectMarkerAt(BallColour, 155, 47, "the first point seen from the side");
}

TEST_F(DrawPointsTest, TriangleListShowsFourSlotsFromTheScrollPosition) {
    count = 2;
    spindex = 0;
    plist[0].Color = 0x1111;
    plist[1].UseTexture = 1;
    plist[1].TextureNo = 5;
    plist[1].Color = 0x2222;
    plist[3].Color = 0x3333; // beyond count, never used but holding a colour
    index = 1;
    frame();
    // Slot 0: the flat colour over x 3..36, y 210..238.
    EXPECT_EQ(pixel(3, 210), 0x1111);
    EXPECT_EQ(pixel(36, 238), 0x1111);
    EXPECT_EQ(pixel(37, 225), BackgroundColour);
    // Slot 1 (x 39..): texture rows 0 to 27, texel by texel; the outline of the current
    // triangle covers its column 38 and rows 209 and 237.
    for (int v = 1; v < 27; v++)
        for (int u = 0; u < 32; u++)
            ASSERT_EQ(pixel(39 + u, 210 + v), texelColour(5, u, v)) << "texel " << u << ", " << v;
    EXPECT_EQ(pixel(50, 238), BackgroundColour) << "only the top 28 texture rows are shown";
    for (int y = 209; y <= 237; y++) {
        EXPECT_EQ(pixel(38, y), Blue) << "outline, row " << y;
        EXPECT_EQ(pixel(72, y), Blue) << "outline, row " << y;
    }
    EXPECT_EQ(pixel(55, 209), Blue);
    EXPECT_EQ(pixel(55, 237), Blue);
    // Slots 2 and 3 lie beyond count and show their entries as they stand.
    EXPECT_EQ(pixel(80, 220), 0x0000);
    EXPECT_EQ(pixel(120, 220), 0x3333);

    // Scrolled so that the current triangle is not among the four: no outline.
    spindex = 2;
    frame();
    EXPECT_EQ(pixel(38, 220), BackgroundColour);
    EXPECT_EQ(pixel(2, 220), BackgroundColour);
    EXPECT_EQ(pixel(10, 220), 0x0000) << "slot 0 now shows triangle 2";
    EXPECT_EQ(pixel(50, 220), 0x3333) << "slot 1 now shows triangle 3";

    // With no triangles the list is not drawn.
    count = 0;
    frame();
    EXPECT_EQ(pixel(10, 220), BackgroundColour);
    EXPECT_EQ(pixel(80, 220), BackgroundColour);
}

TEST_F(DrawPointsTest, TextureNumbersOutsideTheStoreAreShownFlat) {
    count = 1;
    index = 0;
    plist[0].UseTexture = 1;
    plist[0].Color = 0x4321;
    plist[0].U1 = plist[0].U2 = plist[0].U3 = 31;
    plist[0].V1 = plist[0].V2 = plist[0].V3 = 31;
    for (int32_t slot : {-1, 64, 1000000}) {
        plist[0].TextureNo = slot;
        frame();
        EXPECT_EQ(pixel(10, 215), 0x4321) << "list, slot " << slot;
        EXPECT_EQ(pixel(120, 120), 0x4321) << "preview box, slot " << slot;
    }
}

TEST_F(DrawPointsTest, ModeAndZoomHighlights) {
    struct Mode {
        int edit, finish2, outlinedTop; // -1: none
    };
    const Mode modes[] = {{0, 1, -1}, {1, 1, 5}, {2, 0, 40}, {2, 1, -1},
                          {3, 1, 75}, {1, 0, 5}, {3, 0, 75}};
    for (const Mode& m : modes) {
        Edit = m.edit;
        Finish2 = m.finish2;
        frame();
        for (int top : {5, 40, 75}) {
            bool outlined = top == m.outlinedTop;
            EXPECT_EQ(pixel(215, top) == Yellow, outlined)
                << "Edit " << m.edit << ", Finish2 " << m.finish2 << ", box at " << top;
            EXPECT_EQ(pixel(248, top + 34) == Yellow, outlined);
        }
    }
    Edit = 0;
    struct Zoomed {
        int zoom, x1, y1;
    };
    const Zoomed zooms[] = {{1, 288, 209}, {2, 303, 209}, {3, 288, 224}, {5, 303, 224}};
    for (const Zoomed& z : zooms) {
        xzoom = z.zoom;
        frame();
        for (const Zoomed& other : zooms) {
            bool outlined = other.zoom == z.zoom;
            EXPECT_EQ(pixel(other.x1, other.y1) == Blue, outlined) << "zoom " << z.zoom;
            EXPECT_EQ(pixel(other.x1 + 13, other.y1 + 13) == Blue, outlined) << "zoom " << z.zoom;
            EXPECT_EQ(pixel(other.x1 + 6, other.y1 + 6), BackgroundColour) << "only an outline";
        }
    }
}

TEST_F(DrawPointsTest, PreviewBoxScalesTheTextureByStep21399) {
    count = 1;
    index = 0;
    plist[0].UseTexture = 1;
    plist[0].TextureNo = 3;
    // The texture-coordinate triangle shrunk to texel (31, 31), at box pixels 90..96.
    plist[0].U1 = plist[0].U2 = plist[0].U3 = 31;
    plist[0].V1 = plist[0].V2 = plist[0].V3 = 31;
    frame();
    // Texel columns for box column a: (a + 1) * 21399 / 65536; rows: b * 21399 / 65536.
    const int columns[][2] = {{0, 0}, {2, 0}, {3, 1}, {5, 1}, {6, 2}, {93, 30}, {94, 31}, {97, 31}};
    for (auto c : columns)
        EXPECT_EQ(pixel(110 + c[0], 108), texelColour(3, c[1], 0)) << "box column " << c[0];
    const int rows[][2] = {{0, 0}, {3, 0}, {4, 1}, {49, 15}, {97, 31}};
    for (auto r : rows)
        EXPECT_EQ(pixel(110, 108 + r[0]), texelColour(3, 0, r[1])) << "box row " << r[0];
    EXPECT_EQ(pixel(109, 108), BackgroundColour);
    EXPECT_EQ(pixel(208, 108), BackgroundColour);
    EXPECT_EQ(pixel(110, 206), BackgroundColour);

    // Any nonzero switch textures the box; only 1 textures the triangle list.
    plist[0].UseTexture = 2;
    plist[0].Color = 0x1357;
    frame();
    EXPECT_EQ(pixel(113, 108), texelColour(3, 1, 0));
    EXPECT_EQ(pixel(10, 215), 0x1357);
    plist[0].UseTexture = 0;
    frame();
    EXPECT_EQ(pixel(113, 108), 0x1357);
    EXPECT_EQ(pixel(207, 205), 0x1357);
}

TEST_F(DrawPointsTest, TextureCoordinatesOfTheCurrentTriangleOverTheFill) {
    count = 1;
    index = 0;
    plist[0] = {0, 2, 2, 0, 30, 2, 0, 2, 30, 0, 0x1111, {0, 0}, 0};
    frame();
    // Corners at (116, 114), (200, 114) and (116, 198).
    EXPECT_EQ(pixel(158, 114), White) << "corner 1 to corner 2";
    EXPECT_EQ(pixel(158, 156), White) << "corner 2 to corner 3";
    EXPECT_EQ(pixel(116, 156), White) << "corner 3 to corner 1";
    expectMarkerAt(Corner1Colour, 113, 111, "corner 1");
    expectMarkerAt(Corner2Colour, 197, 111, "corner 2");
    expectMarkerAt(Corner3Colour, 113, 195, "corner 3");
    EXPECT_EQ(pixel(140, 170), 0x1111);
}

TEST_F(DrawPointsTest, WithoutACurrentTriangleTheBoxKeepsTheBackground) {
    count = 3;
    for (int i = 0; i < 3; i++) plist[i].Color = 0x1111;
    index = -1;
    frame();
    for (int y = 108; y <= 205; y++)
        for (int x = 110; x <= 207; x++)
            ASSERT_EQ(pixel(x, y), BackgroundColour) << "(" << x << ", " << y << ")";
    EXPECT_EQ(extentOf(Corner1Colour).n, 0) << "no corner marker anywhere";
}

TEST_F(DrawPointsTest, AFailedSaveOrLoadIsOutlinedInRedOnItsButton) {
    SaveFailed = true;
    frame();
    EXPECT_EQ(pixel(218, 145), Red);
    EXPECT_EQ(pixel(248, 178), Red);
    EXPECT_EQ(pixel(218, 180), BackgroundColour);
    SaveFailed = false;
    LoadFailed = true;
    frame();
    EXPECT_EQ(pixel(218, 145), BackgroundColour);
    EXPECT_EQ(pixel(218, 180), Red);
    EXPECT_EQ(pixel(248, 213), Red);
}

TEST_F(DrawImgListTest, FiveTilesFromTheStripPosition) {
    for (int start : {0, 7, 59}) {
        stindex = start;
        Video_DrawImage(background, screen, 0, 0);
        DrawImgList();
        for (int i = 0; i < 5; i++)
            for (int v = 0; v < 32; v++)
                for (int u = 0; u < 32; u++)
                    ASSERT_EQ(pixel(258 + u, 6 + 34 * i + v), texelColour(start + i, u, v))
                        << "strip at " << start << ", tile " << i << ", texel " << u << ", " << v;
        EXPECT_EQ(pixel(258, 38), BackgroundColour) << "the gap between tiles";
        EXPECT_EQ(pixel(290, 6), BackgroundColour);
    }
}

TEST_F(GetMouseTest, ReturnsTheLastLeftReleaseOfTheQueue) {
    struct Case {
        const char* what;
        Batch queue;
        int x, y;
    };
    const Case cases[] = {
        {"two releases",
         [] {
             pushRelease(10, 20);
             pushRelease(30, 40);
         },
         30, 40},
        {"a right release after a left one",
         [] {
             pushRelease(50, 60);
             pushRelease(70, 80, SDL_BUTTON_RIGHT);
         },
         50, 60},
        {"presses, motion and keys around one release",
         [] {
             pushPress(1, 2);
             pushMotion(3, 4);
             pushRelease(5, 6);
             pushKey();
             pushMotion(7, 8);
         },
         5, 6},
    };
    for (const Case& c : cases) {
        c.queue();
        MouseXY m = {-1, -1};
        GetMouse(m);
        EXPECT_EQ(m.X, c.x) << c.what;
        EXPECT_EQ(m.Y, c.y) << c.what;
        EXPECT_EQ(drain(), 0) << c.what << ": every event is taken";
    }
}

TEST_F(GetMouseTest, WaitsThroughAnEmptyQueueUntilARelease) {
    pushMotion(20, 20);
    later([] { pushPress(40, 40); });
    later([] { pushRelease(41, 42); });
    MouseXY m = {};
    GetMouse(m);
    EXPECT_EQ(m.X, 41);
    EXPECT_EQ(m.Y, 42);
}

TEST_F(GetMouseTest, ShowsTheSnappedPointerWhileAddingOrMoving) {
    struct Case {
        const char* what;
        int edit, zoom;
        Batch last; // the event drawn in the frame left on the screen
        int x, y;   // the ball's top-left corner; -1: no ball
    };
    const Case cases[] = {
        {"side view, zoom 3", 1, 3, [] { pushMotion(170, 41); }, 167, 38},
        {"front view, origin's wide column", 1, 2, [] { pushMotion(54, 52); }, 50, 49},
        {"front view, left of the origin", 3, 2, [] { pushMotion(52, 48); }, 50, 45},
        {"front view, next column", 1, 2, [] { pushMotion(55, 50); }, 52, 47},
        {"top view, zoom 2", 3, 2, [] { pushMotion(60, 150); }, 56, 148},
        {"top view, zoom 5", 1, 5, [] { pushMotion(5, 206); }, 5, 202},
        {"outside every view", 1, 2, [] { pushMotion(250, 150); }, -1, -1},
        {"a key carries no position", 1, 2, [] { pushKey(); }, -1, -1},
        {"idle", 0, 3, [] { pushMotion(170, 41); }, -1, -1},
        {"corner picking", 2, 3, [] { pushMotion(170, 41); }, -1, -1},
    };
    for (const Case& c : cases) {
        resetDesigner();
        Edit = c.edit;
        xzoom = c.zoom;
        pushRelease(250, 200);
        c.last();
        MouseXY m;
        GetMouse(m);
        Extent ball = extentOf(BallColour);
        if (c.x < 0) {
            EXPECT_EQ(ball.n, 0) << c.what;
        } else {
            EXPECT_EQ(ball.x, c.x) << c.what;
            EXPECT_EQ(ball.y, c.y) << c.what;
            EXPECT_EQ(ball.n, 49) << c.what << ": one whole marker";
        }
    }
}

} // namespace
} // namespace designer_test
