// The designer's screen layout: every rectangle the designer takes presses in or draws into,
// and the press regions in the order a press is tested against them.
//
// One table for the press handler (panel.cpp), the drawing (views.cpp) and the generator of the
// background picture (assets/panel.cpp), so that what is painted, what is drawn and where a
// press lands cannot drift apart. Plain constants, no SDL: the generator includes it too.
//
// Units: screen pixels of the 320x240 screen, x to the right, y downward. Every rectangle's
// bounds are inclusive: {x1, y1, x2, y2} holds x1..x2 and y1..y2.
#ifndef POLYVANE_LAYOUT_H
#define POLYVANE_LAYOUT_H

namespace polyvane::layout {

struct Rect {
    int x1, y1, x2, y2;

    constexpr bool contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
    // The same rectangle d pixels smaller on every side.
    constexpr Rect inset(int d) const { return {x1 + d, y1 + d, x2 - d, y2 - d}; }
};

struct Pixel {
    int x, y;
};

// ---- the three views: area, and the pixel of the model's origin ----
// Front: X across, Y down. Side: Z across, Y down. Top: X across, Z up.
constexpr Rect FrontView{4, 2, 103, 101};
constexpr Rect SideView{109, 2, 208, 101};
constexpr Rect TopView{5, 107, 104, 206};
constexpr Pixel FrontOrigin{53, 50};
constexpr Pixel SideOrigin{158, 50};
constexpr Pixel TopOrigin{53, 155};

// ---- the preview box ----
// 98 by 98 pixels; texture coordinate (u, v), 0..31, is shown at PreviewBox's corner plus
// TexelPixels * (u, v). The turning model's origin sits at PreviewOrigin.
constexpr Rect PreviewBox{110, 108, 207, 205};
constexpr int TexelPixels = 3;
constexpr Pixel PreviewOrigin{158, 156};

// ---- the button column (mode buttons, then the model's buttons) ----
constexpr Rect AddButton{218, 5, 248, 39};
constexpr Rect TriangleButton{218, 40, 248, 74};
constexpr Rect MoveButton{218, 75, 248, 109};
constexpr Rect NewTriangleButton{218, 110, 248, 143};
constexpr Rect SaveButton{218, 145, 248, 178};
constexpr Rect LoadButton{218, 180, 248, 213};
constexpr Rect QuitButton{218, 215, 248, 236};
// The active mode's outline spans its button from this column on, 3 pixels left of it.
constexpr int ModeOutlineX = 215;

// ---- the texture strip ----
// Five 32x32 tiles, tile i with its top-left texel at (TileX, StripTop + 1 + TilePitch * i). A
// release in the strip picks tile row (y - StripTop) / TilePitch.
constexpr Rect TextureStrip{255, 5, 295, 214}; // where a press chooses a texture
constexpr int TileX = 258;
constexpr int StripTop = 5;
constexpr int TilePitch = 34;
constexpr int TilesShown = 5;
constexpr Pixel Tile(int i) {
    return {TileX, StripTop + 1 + TilePitch * i};
}
constexpr Rect StripBack{257, 184, 274, 201};
constexpr Rect StripForward{276, 184, 293, 201};

// ---- the point list ----
// Eighteen rows of 10 pixels, row r from y = PointRowY(r); each row's ball at PointBallX, its
// corner marker at PointCornerX, and every fifth point's underline from PointList.x1 to
// PointUnderlineX2 at y + 3.
constexpr Rect PointList{298, 3, 314, 214}; // where a press chooses or picks a point
constexpr int PointRowsShown = 18;
constexpr int PointRowPitch = 10;
constexpr int PointRowY(int r) {
    return 5 + PointRowPitch * r;
}
constexpr int PointBallX = 300;
constexpr int PointCornerX = 303;
constexpr int PointUnderlineX2 = 310;
constexpr Rect PointListUp{298, 187, 314, 196};
constexpr Rect PointListDown{298, 197, 314, 206};

// ---- the triangle list and its buttons ----
// Four slots of 34x29 pixels, slot s at Slot(s); a textured slot shows the top
// TexturedSlotRows rows of its texture. A release picks slot column (x - Slot(0).x1) / SlotPitch.
constexpr Rect TriangleList{1, 209, 208, 238}; // where a press chooses a triangle
constexpr int SlotsShown = 4;
constexpr int SlotPitch = 36;
constexpr Rect Slot(int s) {
    return {3 + SlotPitch * s, 210, 36 + SlotPitch * s, 238};
}
constexpr int TexturedSlotRows = 28;
// The current triangle's outline around its slot.
constexpr Rect SlotOutline(int s) {
    return {Slot(s).x1 - 1, 209, Slot(s).x2, 237};
}
constexpr Rect TriangleListBack{159, 211, 169, 235};
constexpr Rect TriangleListForward{171, 211, 181, 235};
constexpr Rect ColourButton{185, 209, 194, 237};
constexpr Rect CornerButton1{196, 209, 207, 217};
constexpr Rect CornerButton2{196, 219, 207, 227};
constexpr Rect CornerButton3{196, 229, 207, 237};

// ---- the colour picker ----
// The palette picture (175x175) is shown at PaletteAt; the pointer samples the screen inside
// PaletteArea, and the sample is shown in the swatch.
constexpr Pixel PaletteAt{10, 10};
constexpr Rect PaletteArea{10, 10, 184, 184};
constexpr Rect SampleSwatch{190, 10, 220, 100};

// ---- preview and zoom buttons ----
constexpr Rect PreviewButton{256, 209, 284, 237};
constexpr Rect Zoom1Button{288, 209, 301, 222};
constexpr Rect Zoom2Button{303, 209, 316, 222};
constexpr Rect Zoom3Button{288, 224, 301, 237};
constexpr Rect Zoom5Button{303, 224, 316, 237};

// ---- the press regions ----

// What must hold, besides the press lying in the rectangle, for a region's command to run.
enum class When {
    Always,
    CornersDone,    // no corner picking pending (Finish2 = 1)
    PickingArmed,   // the triangle button was pressed, corners not yet picked (Edit 2, Finish2 0)
    AddingOrMoving, // Edit 1 or 3
};

enum class Command {
    PointListUp,
    PointListDown,
    TriangleListBack,
    TriangleListForward,
    StripBack,
    StripForward,
    Zoom1,
    Zoom2,
    Zoom3,
    Zoom5,
    ColourPicker,
    TurningPreview,
    TextureChoice,
    TriangleChoice, // then idle
    PointChoice,
    CornerPicking,
    TextureCoordinates1,
    TextureCoordinates2,
    TextureCoordinates3,
    AddPoints,
    PickCorners,
    MovePoints,
    NewTriangle,
    Save,
    Load,
    Quit,
    FrontViewPress,
    SideViewPress,
    TopViewPress,
};

struct PressRegion {
    Rect rect;
    When when;
    Command command;
};

// Dispatch order. A press runs the command of every region that contains it and whose condition
// holds at its turn, one after the other, all with the same press position; regions overlap
// (the scroll, colour and corner buttons lie inside the lists, the preview and zoom 1 buttons
// reach into the strip), so one press may run several commands.
constexpr PressRegion PressRegions[] = {
    {PointListUp, When::Always, Command::PointListUp},
    {PointListDown, When::Always, Command::PointListDown},
    {TriangleListBack, When::Always, Command::TriangleListBack},
    {TriangleListForward, When::Always, Command::TriangleListForward},
    {StripBack, When::Always, Command::StripBack},
    {StripForward, When::Always, Command::StripForward},
    {Zoom1Button, When::Always, Command::Zoom1},
    {Zoom2Button, When::Always, Command::Zoom2},
    {Zoom3Button, When::Always, Command::Zoom3},
    {Zoom5Button, When::Always, Command::Zoom5},
    {ColourButton, When::Always, Command::ColourPicker},
    {PreviewButton, When::Always, Command::TurningPreview},
    {TextureStrip, When::Always, Command::TextureChoice},
    {TriangleList, When::Always, Command::TriangleChoice},
    {PointList, When::CornersDone, Command::PointChoice},
    {PointList, When::PickingArmed, Command::CornerPicking},
    {CornerButton1, When::Always, Command::TextureCoordinates1},
    {CornerButton2, When::Always, Command::TextureCoordinates2},
    {CornerButton3, When::Always, Command::TextureCoordinates3},
    {AddButton, When::Always, Command::AddPoints},
    {TriangleButton, When::Always, Command::PickCorners},
    {MoveButton, When::Always, Command::MovePoints},
    {NewTriangleButton, When::Always, Command::NewTriangle},
    {SaveButton, When::Always, Command::Save},
    {LoadButton, When::Always, Command::Load},
    {QuitButton, When::Always, Command::Quit},
    {FrontView, When::AddingOrMoving, Command::FrontViewPress},
    {SideView, When::AddingOrMoving, Command::SideViewPress},
    {TopView, When::AddingOrMoving, Command::TopViewPress},
};

} // namespace polyvane::layout

#endif
