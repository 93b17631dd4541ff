// The press handler: its regions, their overlaps, the modes and every editing command, driven
// through SDL's queue as the main loop would hand the presses on.
#include "designer_fixture.h"

namespace designer_test {
namespace {

using Scrolling = Designer;
using Zoom = Designer;
using Modes = Designer;
using Dispatch = Designer;
using Views = Designer;
using NewTriangle = Designer;
using TextureChoice = Designer;
using TriangleChoice = Designer;
using PointChoice = Designer;
using CornerPicking = Designer;
using TextureCoordinates = Designer;
using ColourPicker = Designer;
using Buttons = Designer;

// ---- scrolling and zoom ----

TEST_F(Scrolling, EachListStopsAtItsLimits) {
    struct Case {
        const char* what;
        // Points at the global scroll position under test, which lets one loop serve three lists.
        // It is set after resetDesigner, which would otherwise overwrite it.
        int32_t* position;
        int points, triangles, start;
        int x, y, presses, expected;
    };
    // Each list has its own limit. The point list stops with the last point in the top row (5
    // points: 4) or at 256 - 18 = 238, where its 18 rows are full. The triangle list shows four,
    // so 10 triangles stop at 6, while a full list stops at 251. The texture strip shows five of
    // 64 tiles and stops at 59.
    const Case cases[] = {
        {"point list down, no points", &snindex, 0, 0, 0, 300, 200, 1, 0},
        {"point list down, 5 points, four presses", &snindex, 5, 0, 0, 300, 200, 4, 4},
        {"point list down, 5 points, fifth press", &snindex, 5, 0, 0, 300, 200, 5, 4},
        {"point list down stops at 238", &snindex, 256, 0, 236, 300, 200, 3, 238},
        {"point list up stops at 0", &snindex, 30, 0, 1, 300, 190, 2, 0},
        {"triangle list forward, 3 triangles", &spindex, 0, 3, 0, 175, 220, 1, 0},
        {"triangle list forward, 10 triangles", &spindex, 0, 10, 0, 175, 220, 8, 6},
        {"triangle list forward, 256 triangles", &spindex, 0, 256, 249, 175, 220, 4, 251},
        {"triangle list back stops at 0", &spindex, 0, 10, 1, 165, 220, 2, 0},
        {"texture strip forward, sixty presses", &stindex, 0, 0, 0, 280, 190, 60, 59},
        {"texture strip back stops at 0", &stindex, 0, 0, 0, 260, 190, 1, 0},
    };
    for (const Case& c : cases) {
        resetDesigner();
        // Only the counts are set, since the limits depend on them and not on the entries'
        // contents.
        pcount = c.points;
        count = c.triangles;
        *c.position = c.start;
        for (int i = 0; i < c.presses; i++) click(c.x, c.y);
        EXPECT_EQ(*c.position, c.expected) << c.what;
    }
}

TEST_F(Zoom, ButtonsSetTheZoomAndTheGapsBetweenThemDoNothing) {
    struct Case {
        int x, y, start, expected;
    };
    // The presses hit opposite corners of each button: 288 to 301 and 303 to 316 across, 209 to
    // 222 and 224 to 237 down. Button cases start from a different zoom than they expect, and gap
    // cases start from the zoom that must remain.
    const Case cases[] =
        {
            {288, 209, 3, 1}, {301, 222, 3, 1}, {303, 209, 1, 2},
            {316, 222, 1, 2}, {288, 224, 1, 3}, {301, 237, 1, 3},
            {303, 224, 1, 5}, {316, 237, 1, 5}, {302, 215, 3, 3}, // the column between zoom 1 and 2
            {302, 230, 1, 1},                                     // between 3 and 5
            {295, 223, 2, 2},                                     // the row between the two pairs
            {310, 223, 3, 3},
        };
    for (const Case& c : cases) {
        resetDesigner();
        xzoom = c.start;
        click(c.x, c.y);
        EXPECT_EQ(xzoom, c.expected) << "press at (" << c.x << ", " << c.y << ")";
    }
}

TEST_F(Buttons, GapsInTheButtonColumnChangeNothing) {
    pcount = 3;
    count = 2;
    index = 1;
    // These are the single rows between buttons: 144 lies just above the save button, 179 between
    // save and load, and 214 above quit.
    for (int y : {144, 179, 214}) {
        Snapshot before = Snapshot::take();
        EXPECT_EQ(click(230, y), 1) << "the release of a press at y " << y << " is left alone";
        EXPECT_TRUE(Snapshot::take() == before) << "press at y " << y;
    }
    // access returns 0 only if the file exists, so any other result means that no file was
    // written.
    EXPECT_NE(access(ModelFile, F_OK), 0) << "no press in a gap saved the model";
}

TEST_F(Buttons, QuitSetsTheQuitFlag) {
    click(230, 225);
    EXPECT_TRUE(Quit);
}

// ---- modes ----

TEST_F(Modes, ButtonsAndTheTriangleListMoveBetweenStates) {
    struct Case {
        const char* what;
        int edit, finish2;
        int x, y;
        int editAfter, finish2After;
    };
    // Edit is 0 when idle, 1 while adding points, 2 while picking corners and 3 while moving.
    // Finish2 is 0 from the moment picking is armed until three corners are in. Leaving an
    // unfinished pick changes Edit but keeps Finish2 at 0, and that is the stalled state.
    const Case cases[] = {
        {"idle, add points", 0, 1, 230, 20, 1, 1},
        {"idle, triangle button arms corner picking", 0, 1, 230, 50, 2, 0},
        {"idle, move", 0, 1, 230, 90, 3, 1},
        {"armed, add points stalls", 2, 0, 230, 20, 1, 0},
        {"armed, move stalls", 2, 0, 230, 90, 3, 0},
        {"stalled, triangle list goes idle still stalled", 1, 0, 50, 220, 0, 0},
        {"moving, triangle list back", 3, 1, 165, 220, 0, 1},
        {"adding, triangle list forward", 1, 1, 175, 220, 0, 1},
        {"adding, colour button", 1, 1, 190, 220, 0, 1},
        {"moving, corner 1 button", 3, 1, 200, 212, 0, 1},
        {"adding, corner 3 button", 1, 1, 200, 232, 0, 1},
        {"corners done, triangle button arms again", 2, 1, 230, 50, 2, 0},
    };
    for (const Case& c : cases) {
        // The reset also leaves no triangle current, so the colour and corner buttons stop after
        // the triangle choice and do not wait for more input.
        resetDesigner();
        Edit = c.edit;
        Finish2 = c.finish2;
        click(c.x, c.y);
        EXPECT_EQ(Edit, c.editAfter) << c.what;
        EXPECT_EQ(Finish2, c.finish2After) << c.what;
    }
}

TEST_F(Modes, StalledStateIgnoresThePointListUntilThePickingIsDoneAgain) {
    pcount = 4;
    count = 1;
    index = 0;
    pindex = 3;
    click(230, 50); // arm
    click(230, 20); // add points: stalled
    ASSERT_EQ(Edit, 1);
    ASSERT_EQ(Finish2, 0);
    Snapshot stalled = Snapshot::take();
    // While Finish2 is 0 and Edit is not 2, the point list has no reader, so the release stays
    // queued and the state is the same afterwards.
    EXPECT_EQ(click(300, 15), 1) << "neither point choice nor corner picking takes the release";
    EXPECT_TRUE(Snapshot::take() == stalled);

    // The triangle button again, then three rows of the point list.
    click(230, 50);
    // The row is (y - 5) / 10, so y 15, 25 and 35 give rows 1, 2 and 3. With the list unscrolled
    // those are also the point numbers.
    pushRelease(300, 15);
    later([] { pushRelease(300, 25); });
    later([] { pushRelease(300, 35); });
    HandlePress(300, 15);
    EXPECT_EQ(drain(), 0);
    EXPECT_EQ(Edit, 2);
    EXPECT_EQ(Finish2, 1);
    EXPECT_EQ(plist[0].P1, 1);
    EXPECT_EQ(plist[0].P2, 2);
    EXPECT_EQ(plist[0].P3, 3);
    EXPECT_EQ(pindex, 3) << "picking corners does not select a point";
}

// ---- overlapping regions ----

TEST_F(Dispatch, PointListScrollAlsoTakesItsReleaseButChoosesNoPoint) {
    // The arrow at y 190 lies inside the point list's press area, so one press both scrolls and
    // starts a point choice. The release gives row (190 - 5) / 10 = 18, one past the last row
    // shown.
    pcount = 30;
    snindex = 5;
    pindex = 7;
    EXPECT_EQ(click(300, 190), 0) << "point choice takes the release";
    EXPECT_EQ(snindex, 4);
    EXPECT_EQ(pindex, 7) << "row 18 lies below the rows shown";
}

TEST_F(Dispatch, ScrollDuringCornerPickingThenWaitsForValidCorners) {
    pcount = 30;
    count = 1;
    index = 0;
    snindex = 5;
    Edit = 2;
    Finish2 = 0;
    // The scroll acts first, so the corners are counted from the new top point 4: rows 1, 2 and 0
    // become points 5, 6 and 4.
    pushRelease(300, 190);               // the scroll press's own release: row 18, not a corner
    later([] { pushRelease(300, 15); }); // row 1
    later([] { pushRelease(300, 25); }); // row 2
    later([] { pushRelease(300, 5); });  // row 0
    HandlePress(300, 190);
    EXPECT_EQ(drain(), 0);
    EXPECT_EQ(snindex, 4);
    EXPECT_EQ(plist[0].P1, 5);
    EXPECT_EQ(plist[0].P2, 6);
    EXPECT_EQ(plist[0].P3, 4);
    EXPECT_EQ(Finish2, 1);
}

TEST_F(Dispatch, ColourTakenOverTheListColumnsAlsoChoosesThatTriangle) {
    // The picker runs before the triangle choice, so the colour goes to triangle 1, current at the
    // time, and only then does the release select another. The columns are 36 wide from x 3: (100
    // - 3) / 36 = 2.
    count = 4;
    index = 1;
    pushMotion(100, 100); // draws the palette
    pushMotion(100, 100); // samples it
    pushPress(100, 100);
    later([] { pushRelease(100, 100); }); // for the triangle choice around the colour button
    HandlePress(190, 220);
    EXPECT_EQ(drain(), 0);
    // The palette's corner is at (10, 10), so the pointer at (100, 100) samples the entry (90,
    // 90).
    EXPECT_EQ(plist[1].Color, paletteColour(90, 90));
    EXPECT_EQ(index, 2) << "x 100 lies in the third list column";
    EXPECT_EQ(Edit, 0);
}

TEST_F(Dispatch, PreviewStoppedFromTheButtonsTopRowsChoosesATextureByRow) {
    addPoint(0, 0, 0);
    addPoint(10, 0, 0);
    addPoint(0, 10, 0);
    count = 1;
    index = 0;
    plist[0].P2 = 1;
    plist[0].P3 = 2;
    // The tile row is added to the strip's scroll position: 2 + 3 = texture 5.
    stindex = 2;
    pushPress(150, 120);   // ends the preview
    pushRelease(150, 120); // row (120 - 5) / 34 = 3 of the texture strip
    // At y 211 the preview button overlaps the texture strip's press area. The preview runs first
    // and uses up the press inside its box; the texture choice then takes the release that
    // follows, although it lies far from the strip.
    HandlePress(260, 211);
    EXPECT_EQ(drain(), 0);
    EXPECT_EQ(plist[0].UseTexture, 1);
    EXPECT_EQ(plist[0].TextureNo, 5);
}

TEST_F(Dispatch, ZoomOneInsideTheStripAreaTakesItsReleaseAsNoTexture) {
    count = 1;
    index = 0;
    // The press sets the zoom and also starts a texture choice. Its row is (212 - 5) / 34 = 6, and
    // the strip has only rows 0 to 4, so the release is used up without a choice.
    EXPECT_EQ(click(290, 212), 0) << "the texture choice takes the release";
    EXPECT_EQ(xzoom, 1);
    EXPECT_EQ(plist[0].UseTexture, 0) << "row 6 lies below the strip";
}

TEST_F(Dispatch, CornerButtonChoosesFromTheListFirstThenPlacesTheCoordinate) {
    count = 3;
    index = 2;
    // For the corner buttons the order is the reverse of the colour button's: the triangle choice
    // comes first, so a release on a list column would change which triangle gets the coordinate.
    // Here (200 - 3) / 36 = 5 is no column and triangle 2 stays current.
    pushRelease(200, 212); // the triangle choice: x 200 is no list column
    later([] {
        pushMotion(113, 111);
        pushPress(116, 114);
    });
    HandlePress(200, 212);
    EXPECT_EQ(drain(), 0);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(Edit, 0);
    // A texel is 3 pixels wide from the box corner (110, 108): the press at (116, 114) gives 6 / 3
    // = 2 both ways and replaces the (1, 1) of the motion before it.
    EXPECT_EQ(plist[2].U1, 2);
    EXPECT_EQ(plist[2].V1, 2);
}

// ---- the views ----

TEST_F(Views, AddingPutsThePointAtTheSnappedRelease) {
    struct Case {
        const char* what;
        int zoom, pressX, pressY, releaseX, releaseY;
        int X, Y, Z; // as stored
    };
    // The press chooses the view, while the release alone gives the position. The front values fit
    // a centre at (53, 50) with division by the zoom toward zero: (73 - 53) / 2 = 10 and (30 - 50)
    // / 2 = -10. Rounding toward zero makes the step around the origin wider than the others. A
    // release in screen column 0 or row 0 gives 0 for that coordinate, and one outside the views
    // is calculated like any other.
    const Case cases[] = {
        {"front, zoom 2", 2, 60, 40, 73, 30, 10, -10, 0},
        {"front, on the origin's wide step", 2, 60, 40, 52, 50, 0, 0, 0},
        {"front, release in column 0", 2, 60, 40, 0, 30, 0, -10, 0},
        {"front, release in row 0", 2, 60, 40, 100, 0, 23, 0, 0},
        {"front, release outside every view", 2, 60, 40, 250, 200, 98, 75, 0},
        {"side, zoom 3", 3, 150, 30, 170, 41, 0, -3, 4},
        {"top, zoom 1", 1, 30, 150, 60, 150, 7, 0, 5},
        {"top, zoom 5, below left", 5, 30, 150, 40, 170, -2, 0, -3},
    };
    for (const Case& c : cases) {
        resetDesigner();
        addPoint(1, 1, 1);
        addPoint(2, 2, 2);
        addPoint(3, 3, 3);
        // The free entry is filled with nines beforehand. The coordinate the view does not show
        // must therefore be written as 0, while TX must keep its 9.
        panel[3] = {9, 9, 9, 9, 9, 9};
        Edit = 1;
        xzoom = c.zoom;
        pushRelease(c.releaseX, c.releaseY);
        HandlePress(c.pressX, c.pressY);
        EXPECT_EQ(drain(), 0) << c.what;
        // An assertion that ends the test, because panel[3] means nothing if no point was added.
        ASSERT_EQ(pcount, 4) << c.what;
        EXPECT_EQ(panel[3].X, c.X) << c.what;
        EXPECT_EQ(panel[3].Y, c.Y) << c.what;
        EXPECT_EQ(panel[3].Z, c.Z) << c.what;
        EXPECT_EQ(panel[3].TX, 9) << c.what << ": the turned coordinates are not touched";
        EXPECT_EQ(panel[2].X, 3) << c.what;
    }
}

TEST_F(Views, MovingKeepsTheCoordinateTheViewDoesNotShow) {
    struct Case {
        const char* what;
        int zoom, pressX, pressY, releaseX, releaseY;
        int X, Y, Z;
    };
    // The point starts as (7, -8, -9), and each view leaves one coordinate alone: the side view X,
    // the front view Z and the top view Y. In the top view Z grows upwards on the screen: (155 -
    // 146) / 3 = 3.
    const Case cases[] = {
        {"side, zoom 5", 5, 150, 30, 168, 60, 7, 2, 2},
        {"front, zoom 2", 2, 60, 40, 73, 30, 10, -10, -9},
        {"top, zoom 3", 3, 30, 150, 62, 146, 3, -8, 3},
    };
    for (const Case& c : cases) {
        resetDesigner();
        addPoint(1, 1, 1);
        addPoint(7, 8, -9); // stored Y -8
        // Moving acts on the selected point, so panel[0] must stay as it was.
        pindex = 1;
        Edit = 3;
        xzoom = c.zoom;
        pushRelease(c.releaseX, c.releaseY);
        HandlePress(c.pressX, c.pressY);
        EXPECT_EQ(drain(), 0) << c.what;
        EXPECT_EQ(pcount, 2) << c.what;
        EXPECT_EQ(panel[1].X, c.X) << c.what;
        EXPECT_EQ(panel[1].Y, c.Y) << c.what;
        EXPECT_EQ(panel[1].Z, c.Z) << c.what;
        EXPECT_EQ(panel[0].X, 1) << c.what;
    }
}

TEST_F(Views, PressesOutsideAddingAndMovingDoNothing) {
    addPoint(4, 4, 4);
    pindex = 0;
    // Finish2 is 1, so mode 2 here means that the corners are done. A view that started waiting
    // for a release would take the click's own, and the result would be 0 instead of 1.
    for (int mode : {0, 2}) {
        Edit = mode;
        Finish2 = 1;
        Snapshot before = Snapshot::take();
        EXPECT_EQ(click(60, 40), 1) << "mode " << mode;
        EXPECT_EQ(click(150, 30), 1) << "mode " << mode;
        EXPECT_EQ(click(30, 150), 1) << "mode " << mode;
        EXPECT_TRUE(Snapshot::take() == before) << "mode " << mode;
    }
}

TEST_F(Views, TheTwoHundredFiftySeventhPointIsRefusedButMovingStillWorks) {
    pcount = MaxPoints;
    Edit = 1;
    Snapshot full = Snapshot::take();
    testing::internal::CaptureStderr();
    // The limit is checked before the wait for a release. Checked later, the refused press would
    // take the release and the click would return 0.
    EXPECT_EQ(click(60, 40), 1) << "the refused press waits for nothing";
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Snapshot::take() == full);
    EXPECT_NE(said.find("holds 256 points, the most it can"), std::string::npos) << said;

    Edit = 3;
    // Entry 255 is the last one in the array. Moving needs no free entry, so a full list does not
    // stop it.
    pindex = 255;
    pushRelease(73, 30);
    HandlePress(60, 40);
    EXPECT_EQ(panel[255].X, 10);
    EXPECT_EQ(panel[255].Y, -10);
    EXPECT_EQ(pcount, MaxPoints);
}

// ---- the new-triangle button ----

TEST_F(NewTriangle, InAnEmptyModelMakesABlueTriangleOnPointZero) {
    click(230, 120);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(index, 0);
    // The header's count is refreshed as the triangle is made, without waiting for a preview or a
    // save.
    EXPECT_EQ(Model.PolyCount, 1);
    const DeltaList3D& t = plist[0];
    EXPECT_EQ(t.Color, 0x001F);
    // The three corners start on point 0 even though the model has no points yet; they come from
    // the cleared entry, because the button writes only the colour.
    EXPECT_EQ(t.P1, 0);
    EXPECT_EQ(t.P2, 0);
    EXPECT_EQ(t.P3, 0);
    EXPECT_EQ(t.UseTexture, 0);
}

TEST_F(NewTriangle, TakesOverTheEntryAtCountChangingOnlyItsColour) {
    count = 2;
    // An entry beyond count can still hold the values of an older model, for example after loading
    // a smaller one. The new triangle inherits them, and the byte comparison below covers the
    // filler as well.
    plist[2] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 0x1234, {0xAB, 0xCD}, 13};
    click(230, 120);
    DeltaList3D expected = {4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 0x001F, {0xAB, 0xCD}, 13};
    EXPECT_EQ(std::memcmp(&plist[2], &expected, sizeof expected), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(index, 2);
}

TEST_F(NewTriangle, TheTwoHundredFiftySeventhIsRefused) {
    count = MaxTriangles;
    // The snapshot is taken with the list full, so a refusal that still wrote a colour or raised
    // the count would be seen.
    index = 10;
    Snapshot full = Snapshot::take();
    testing::internal::CaptureStderr();
    click(230, 120);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Snapshot::take() == full);
    EXPECT_NE(said.find("holds 256 triangles, the most it can"), std::string::npos) << said;
}

// ---- texture choice ----

TEST_F(TextureChoice, SameTileTwiceReturnsToTheColourAndAnotherOnlyChangesTheNumber) {
    count = 1;
    index = 0;
    plist[0].Color = 0x1234;
    stindex = 7;
    struct Step {
        int pressY, releaseX, releaseY;
        int useTexture, textureNo;
    };
    // The steps build on one another without a reset, so their order matters. The row is (y - 5) /
    // 34 and is added to stindex 7: y 80 gives row 2 and texture 9, y 173 gives row 4 and texture
    // 11. Switching the texture off keeps its number, which is why 7 stays through steps three and
    // four.
    const Step steps[] = {
        {80, 270, 80, 1, 9},   // row 2
        {20, 270, 20, 1, 7},   // row 0: only the number changes
        {20, 270, 20, 0, 7},   // the same tile again: back to the colour
        {20, 100, 190, 0, 7},  // a release on row 5 does nothing
        {20, 10, 45, 1, 8},    // only the release's row counts, not its column
        {150, 270, 173, 1, 11} // the last row of the fifth tile
    };
    for (const Step& s : steps) {
        // The release is queued before the press is handled, because the choice waits for it
        // inside HandlePress.
        pushRelease(s.releaseX, s.releaseY);
        HandlePress(270, s.pressY);
        EXPECT_EQ(drain(), 0);
        EXPECT_EQ(plist[0].UseTexture, s.useTexture) << "release at y " << s.releaseY;
        EXPECT_EQ(plist[0].TextureNo, s.textureNo) << "release at y " << s.releaseY;
        EXPECT_EQ(plist[0].Color, 0x1234);
    }
}

TEST_F(TextureChoice, WithoutACurrentTriangleNoEntryIsWritten) {
    // Two triangles exist but the reset left none current, so the choice has no entry it may write
    // to.
    count = 2;
    Snapshot before = Snapshot::take();
    click(270, 20);
    EXPECT_TRUE(Snapshot::take() == before);
}

// ---- triangle and point choice ----

TEST_F(TriangleChoice, TheReleaseColumnChoosesAmongTheFourShown) {
    struct Case {
        int releaseX, spindexAt, expected;
    };
    // The column is (x - 3) / 36, rounded toward zero, so x 0 still counts as column 0. x 146 is
    // the last pixel of column 3, and 147 falls in column 4, which is not shown, so index keeps
    // its 7. In the last case 251 + (120 - 3) / 36 = 254.
    const Case cases[] = {
        {3, 10, 10},  {38, 10, 10}, {39, 10, 11}, {146, 10, 13},
        {147, 10, 7}, {0, 10, 10},  {200, 10, 7}, {120, 251, 254},
    };
    for (const Case& c : cases) {
        resetDesigner();
        count = 2; // choices beyond count are allowed
        index = 7;
        spindex = c.spindexAt;
        // Started from moving mode to show that the list returns to idle even when the release
        // chooses nothing.
        Edit = 3;
        pushRelease(c.releaseX, 220);
        HandlePress(50, 220);
        EXPECT_EQ(drain(), 0);
        EXPECT_EQ(index, c.expected) << "release at x " << c.releaseX;
        EXPECT_EQ(Edit, 0);
    }
}

TEST_F(PointChoice, TheReleaseRowChoosesAShownPoint) {
    struct Case {
        int releaseX, releaseY, expected;
    };
    // The point is snindex 3 plus the row (y - 5) / 10. For y 4 the division gives -1 / 10 = 0,
    // because it rounds toward zero. A result must also be below pcount: row 9 gives 12, which is
    // refused.
    const Case cases[] = {
        {300, 25, 5},  // row 2
        {300, 4, 3},   // above row 0 still counts as row 0
        {300, 95, 0},  // row 9 shows point 12, beyond the 10 points: unchanged
        {300, 185, 0}, // row 18 is not shown
        {20, 35, 6},   // only the row counts
    };
    for (const Case& c : cases) {
        resetDesigner();
        pcount = 10;
        snindex = 3;
        pushRelease(c.releaseX, c.releaseY);
        HandlePress(300, 100);
        EXPECT_EQ(drain(), 0);
        EXPECT_EQ(pindex, c.expected) << "release at (" << c.releaseX << ", " << c.releaseY << ")";
    }
}

// ---- corner picking ----

TEST_F(CornerPicking, IgnoresBadReleasesAndEndsAfterThreeValidOnes) {
    pcount = 4;
    count = 1;
    index = 0;
    Edit = 2;
    Finish2 = 0;
    // The press that starts the picking is no corner; its release is the first. Unlike the point
    // choice, picking also checks the column, and a release that fails a check is dropped while
    // the wait goes on.
    pushRelease(300, 25);                 // corner 1: row 2
    later([] { pushRelease(250, 15); });  // left of the column
    later([] { pushRelease(315, 15); });  // right of it
    later([] { pushRelease(300, 55); });  // row 5 has no point
    later([] { pushRelease(300, 215); }); // below the column
    // Three events are queued together, so the two useless ones must be passed over within the
    // same wait for the valid one behind them to count.
    later([] {
        pushRelease(300, 35, SDL_BUTTON_RIGHT); // not a left release
        pushMotion(300, 35);
        pushRelease(300, 15); // corner 2: row 1
    });
    // The same point may serve for two corners, since picking does not look for duplicates.
    later([] { pushRelease(300, 16); }); // corner 3: row 1 again
    HandlePress(300, 25);
    EXPECT_EQ(drain(), 0);
    EXPECT_EQ(plist[0].P1, 2);
    EXPECT_EQ(plist[0].P2, 1);
    EXPECT_EQ(plist[0].P3, 1);
    EXPECT_EQ(Finish2, 1);
    // The mode stays at 2 after the last corner; only Finish2 tells that the picking is complete.
    EXPECT_EQ(Edit, 2);
}

// Each corner shows on its point's row before anything else happens: the wait for the next
// corner draws nothing until an event comes, so it must not be left to show it.
TEST_F(CornerPicking, EachPickedCornerShowsAtOnce) {
    pcount = 4;
    count = 1;
    index = 0;
    Edit = 2;
    Finish2 = 0;
    // Right of the point's ball, where only a corner marker is drawn on a row.
    auto cornerOnRow = [](int row) { return pixel(308, 5 + 10 * row + 3); };
    pushRelease(300, 25); // corner 1: row 2
    // The empty action lets one more wait go by, so the check after it runs when the queue has
    // been found empty a second time since the release. The checks run inside HandlePress, while
    // the picking is still waiting.
    later([] {});
    later([&] {
        EXPECT_EQ(cornerOnRow(2), Corner1Colour);
        pushRelease(300, 15); // corner 2: row 1
    });
    later([] {});
    later([&] {
        EXPECT_EQ(cornerOnRow(1), Corner2Colour);
        pushRelease(300, 35); // corner 3: row 3
    });
    HandlePress(300, 25);
    EXPECT_EQ(cornerOnRow(3), Corner3Colour);
    // The corners start on point 0 in the cleared entry, so a marker left on row 0 would mean that
    // one of them was not moved.
    EXPECT_EQ(cornerOnRow(0), BackgroundColour) << "no corner is left on point 0";
    EXPECT_EQ(Finish2, 1);
}

TEST_F(CornerPicking, StaysArmedWhenNoReleaseCouldComplete) {
    struct Case {
        const char* what;
        int points, current, firstShown;
    };
    // In none of these cases could any row give a valid corner, so starting the wait would block
    // for good. In the last one the top row already stands for point 5 while only points 0 to 2
    // exist.
    const Case cases[] = {
        {"no current triangle", 4, -1, 0},
        {"no points", 0, 0, 0},
        {"the list scrolled beyond the points after a load", 3, 0, 5},
    };
    for (const Case& c : cases) {
        resetDesigner();
        pcount = c.points;
        count = 1;
        index = c.current;
        snindex = c.firstShown;
        Edit = 2;
        Finish2 = 0;
        Snapshot before = Snapshot::take();
        // The result 1 shows that the release was not taken, so the command returned before
        // waiting.
        EXPECT_EQ(click(300, 15), 1) << c.what;
        EXPECT_TRUE(Snapshot::take() == before) << c.what;
    }
}

// ---- texture coordinates ----

TEST_F(TextureCoordinates, FollowThePointerAndEndOnAPressOnATexel) {
    for (int k = 1; k <= 3; k++) {
        resetDesigner();
        count = 1;
        index = 0;
        // Each coordinate has its own value, with U of corner j at 18 + 2j and V at 19 + 2j. A
        // write to the wrong corner, or U and V exchanged, therefore shows in the loop below.
        plist[0] = {0, 20, 21, 0, 22, 23, 0, 24, 25, 0, 0, {0, 0}, 0};
        // First the triangle choice around the corner buttons takes the press's release.
        pushRelease(200, 202 + 10 * k);
        // The whole batch is in the queue before the command looks at it. The press on a texel
        // ends the command, but the events already queued behind it are still worked through, so
        // the last valid position wins: ((140 - 110) / 3, (131 - 108) / 3) = (10, 7) and not (3,
        // 4).
        later([] {
            pushKey();             // no position: nothing
            pushMotion(300, 10);   // outside the box: nothing
            pushPress(119, 120);   // texel (3, 4): done
            pushPress(206, 110);   // u 32: passed over
            pushPress(150, 206);   // below the box: passed over
            pushMotion(140, 131);  // still queued behind the press: (10, 7) at once
            pushRelease(140, 131); // a release is not a press: (10, 7) again
            pushKey();
        });
        HandlePress(200, 202 + 10 * k);
        // Nothing may be left: events behind the ending press would otherwise reach the main loop
        // as new presses.
        EXPECT_EQ(drain(), 0);
        const int32_t u[] = {plist[0].U1, plist[0].U2, plist[0].U3};
        const int32_t v[] = {plist[0].V1, plist[0].V2, plist[0].V3};
        for (int j = 1; j <= 3; j++) {
            EXPECT_EQ(u[j - 1], j == k ? 10 : 18 + 2 * j) << "corner " << k << ", U" << j;
            EXPECT_EQ(v[j - 1], j == k ? 7 : 19 + 2 * j) << "corner " << k << ", V" << j;
        }
        EXPECT_EQ(index, 0);
    }
}

// From the moment the command takes over until it ends, its corner's button is outlined in
// yellow, also while the pointer has not reached the box.
TEST_F(TextureCoordinates, TheCornersButtonIsOutlinedWhileItRuns) {
    for (int k = 1; k <= 3; k++) {
        resetDesigner();
        count = 1;
        index = 0;
        auto outlined = [](int corner) {
            // The three buttons start at rows 209, 219 and 229. Two opposite corners must be
            // yellow and a pixel inside must not, which tells an outline from a filled box.
            int top = 209 + 10 * (corner - 1);
            return pixel(196, top) == Yellow && pixel(207, top + 8) == Yellow &&
                   pixel(200, top + 4) != Yellow;
        };
        pushRelease(200, 202 + 10 * k); // the triangle choice's release
        later([] {});
        later([&] {
            // No pointer event in the box has been sent yet, so the outline has to come from the
            // start of the command. Checking the three buttons also shows that only one is marked.
            for (int j = 1; j <= 3; j++) EXPECT_EQ(outlined(j), j == k) << "corner " << k;
            pushPress(119, 120);
        });
        HandlePress(200, 202 + 10 * k);
        // The corners start at 0 and the press at (119, 120) is texel (3, 4), so a sum of 3 means
        // that only one U was set.
        EXPECT_EQ(plist[0].U1 + plist[0].U2 + plist[0].U3, 3) << "corner " << k;
        // The outline is not part of the lasting picture; the next ordinary frame has to draw the
        // button without it.
        Update(); // the main loop's frame after the press
        EXPECT_FALSE(outlined(k)) << "corner " << k;
    }
}

TEST_F(TextureCoordinates, APressOnTheLastColumnsIsPassedOver) {
    count = 1;
    index = 0;
    pushRelease(200, 212);
    later([] {
        pushPress(119, 120); // (3, 4)
        // The box is 98 pixels wide and a texel takes 3, so its last two columns and rows divide
        // to 32, for example (207 - 110) / 3 = 32. Texels run from 0 to 31, so such a press sets
        // nothing and the (3, 4) from before stays.
        pushPress(207, 205); // u = v = 32
        pushPress(206, 150); // u = 32
        pushPress(150, 204); // v = 32
    });
    HandlePress(200, 212);
    EXPECT_EQ(drain(), 0);
    EXPECT_EQ(plist[0].U1, 3);
    EXPECT_EQ(plist[0].V1, 4);
}

TEST_F(TextureCoordinates, WithoutACurrentTriangleNoEntryIsWritten) {
    count = 1;
    Snapshot before = Snapshot::take();
    // This release goes to the triangle choice, and x 200 is no list column, so there is still no
    // current triangle when the coordinate command would begin.
    pushRelease(200, 222);
    later([] {
        pushMotion(130, 130);
        pushPress(130, 130);
    });
    HandlePress(200, 222);
    // The two are the motion and the press.
    EXPECT_EQ(drain(), 2) << "the command did not start, so nothing took the later actions";
    EXPECT_TRUE(Snapshot::take() == before);
}

// ---- the colour picker ----

TEST_F(ColourPicker, SamplesWhatThePreviousFrameLeftOnTheScreen) {
    struct Case {
        const char* what;
        // Plain function pointers are enough because the lambdas capture nothing. Each queues its
        // events right before the press is handled.
        void (*queue)();
        uint16_t expected;
    };
    // Every press ends at x 150, outside the list columns, so the triangle stays current.
    const Case cases[] = {
        {"a press at once gives the start sample 0", [] { pushPress(150, 100); }, 0},
        {"the first motion reads the frame before the palette",
         [] {
             // The sample is read from the screen before the palette is drawn over it, so a single
             // motion gets the pixel that the loop below painted there.
             pushMotion(150, 100);
             pushPress(150, 100);
         },
         0x1234},
        {"the second motion reads the palette",
         [] {
             // By the second motion the palette is on the screen. It starts at (10, 10), which
             // makes (150, 100) the entry (140, 90).
             pushMotion(150, 100);
             pushMotion(150, 100);
             pushPress(150, 100);
         },
         paletteColour(140, 90)},
        {"outside the palette the sample is kept",
         [] {
             // The palette ends at x 184, so the motion at 185 and the key, which has no position,
             // leave the earlier sample in place. The press does not sample at its own position
             // either.
             pushMotion(20, 30);
             pushMotion(20, 30);
             pushMotion(185, 100);
             pushKey();
             pushPress(150, 100);
         },
         paletteColour(10, 20)},
        {"any button ends the picker",
         [] {
             pushMotion(20, 30);
             // The last palette pixel in both directions, 184 - 10 = 174.
             pushMotion(184, 184);
             pushPress(150, 100, SDL_BUTTON_RIGHT);
         },
         paletteColour(174, 174)},
        {"a later press sets the colour again",
         [] {
             pushMotion(20, 30);
             pushMotion(20, 30);
             pushPress(150, 100);
             // Events queued behind the first press are still handled, so this motion samples
             // again and the second press replaces the colour already stored.
             pushMotion(40, 50);
             pushPress(150, 100);
         },
         paletteColour(30, 40)},
    };
    for (const Case& c : cases) {
        resetDesigner();
        count = 1;
        index = 0;
        // Differs from the expected results, so a picker that stored nothing would be noticed,
        // even where the right answer is 0.
        plist[0].Color = 0x7777;
        // These two lines stand for the previous frame: a plain background with one marked pixel
        // where most of the cases point.
        Video_DrawImage(background, screen, 0, 0);
        Video_DrawPixel(screen, 150, 100, 0x1234);
        c.queue();
        // The picker ends on a press, and the triangle choice behind it then waits for a release.
        // Without this one HandlePress would not return.
        later([] { pushRelease(150, 100); });
        HandlePress(190, 220);
        EXPECT_EQ(drain(), 0) << c.what;
        EXPECT_EQ(plist[0].Color, c.expected) << c.what;
        EXPECT_EQ(index, 0) << c.what;
    }
}

// The palette goes as soon as a press took the colour, before the triangle choice around the
// colour button has its release.
TEST_F(ColourPicker, ThePaletteGoesAtOnceWhenTheColourIsTaken) {
    count = 1;
    index = 0;
    pushMotion(150, 100); // draws the palette
    pushMotion(150, 100); // samples it
    pushPress(150, 100);
    // Lets one wait of the triangle choice pass before the screen is checked.
    later([] {});
    later([] {
        // The checks run while the triangle choice is still waiting, since its release is pushed
        // only after them. A screen left as it was until that release would still show the palette
        // here.
        EXPECT_EQ(pixel(150, 100), BackgroundColour) << "the palette is still shown";
        EXPECT_EQ(pixel(160, 160), paletteColour(140, 90)) << "the preview box has the colour";
        pushRelease(150, 100);
    });
    HandlePress(190, 220);
    EXPECT_EQ(plist[0].Color, paletteColour(140, 90));
    EXPECT_EQ(index, 0);
}

TEST_F(ColourPicker, WithoutACurrentTriangleNoEntryIsWritten) {
    count = 1;
    Snapshot before = Snapshot::take();
    // The triangle choice takes this release, and x 190 lies beyond the four columns, so no
    // triangle becomes current. A picker that had started would wait for a press that does not
    // come.
    pushRelease(190, 220);
    HandlePress(190, 220);
    EXPECT_EQ(drain(), 0);
    EXPECT_TRUE(Snapshot::take() == before);
}

} // namespace
} // namespace designer_test
