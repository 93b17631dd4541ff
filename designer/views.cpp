// The designer's dynamic drawing over the background picture: the three views, the point and
// triangle lists, the mode and zoom highlights, the preview box and the texture strip; and the
// pointer wait that the editing commands take their positions from.
//
// Everything is drawn from the globals on every call. A loaded model file may hold corner
// indices and texture numbers that fit no array; those are drawn safely here: an edge with a
// corner outside the vertex array is left out, and a triangle whose texture number lies outside
// the 64 slots is shown in its flat colour.
#include "polyvane.h"

#include <algorithm>

#include "graphics2d.h"
#include "layout.h"
#include "primitives.h"

namespace polyvane {

using namespace layout;

namespace {

constexpr uint16_t White = 0xFFFF;
constexpr uint16_t Red = 0xF800;
constexpr uint16_t Yellow = 0xFFE0;
constexpr uint16_t Blue = 0x001F;

// The scale of the preview box's texture fill: 21399 / 65536 texels per pixel, so that its 98
// pixels cover texels 0 to 31.
constexpr int BoxSize = PreviewBox.x2 - PreviewBox.x1 + 1;
constexpr int32_t BoxTexelStep = 21399;

void outline(const Rect& r, uint16_t colour) {
    Video_DrawBox(screen, r.x1, r.y1, r.x2, r.y2, colour);
}

// A point's pixel along one axis of a view. Coordinates from a loaded file are not bounded, so
// the product is taken wide and kept well inside the int16 positions that SDL's blits use;
// anything that far off is off the screen either way.
int viewPixel(int origin, int32_t coordinate, int sign) {
    int64_t p = origin + int64_t(sign) * coordinate * xzoom;
    return int(std::clamp<int64_t>(p, -30000, 30000));
}

struct ViewPixel {
    int x, y;
};

ViewPixel frontPixel(const PolyPoint3D& p) {
    return {viewPixel(FrontOrigin.x, p.X, 1), viewPixel(FrontOrigin.y, p.Y, 1)};
}
ViewPixel sidePixel(const PolyPoint3D& p) {
    return {viewPixel(SideOrigin.x, p.Z, 1), viewPixel(SideOrigin.y, p.Y, 1)};
}
ViewPixel topPixel(const PolyPoint3D& p) {
    return {viewPixel(TopOrigin.x, p.X, 1), viewPixel(TopOrigin.y, p.Z, -1)};
}

bool isVertex(int32_t i) {
    return i >= 0 && i < MaxPoints;
}
bool isSlot(int32_t t) {
    return t >= 0 && t < Z3D_TextureSlots;
}

uint16_t texel(int32_t slot, int u, int v) {
    return Texture[slot * Z3D_TextureTexels + v * 32 + u];
}

// Markers are placed with their top-left corner 3 pixels left of and above the marked pixel.
void drawMarker(SDL_Surface* picture, ViewPixel at) {
    Video_DrawImage(picture, screen, at.x - 3, at.y - 3);
}

void drawEdges(const DeltaList3D& t, ViewPixel (*pixelOf)(const PolyPoint3D&), uint16_t colour) {
    const int32_t corners[3] = {t.P1, t.P2, t.P3};
    for (int k = 0; k < 3; k++) {
        int32_t a = corners[k], b = corners[(k + 1) % 3];
        if (!isVertex(a) || !isVertex(b)) continue;
        ViewPixel pa = pixelOf(panel[a]), pb = pixelOf(panel[b]);
        Video_DrawLine(screen, pa.x, pa.y, pb.x, pb.y, colour);
    }
}

// The wire frame, every edge in the front, then the side, then the top view.
void drawWireFrame() {
    if (count <= 0 || Trace != 1 || xzoom > 4) return;
    int n = std::min(count, MaxTriangles);
    for (int i = 0; i < n; i++) {
        uint16_t colour = i == index ? Red : White;
        drawEdges(plist[i], frontPixel, colour);
        drawEdges(plist[i], sidePixel, colour);
        drawEdges(plist[i], topPixel, colour);
    }
}

// The corner markers of the current triangle that name point p, in corner order, with their
// top-left corner at (x, y).
void drawCornerMarkers(const DeltaList3D* current, int32_t p, int x, int y) {
    if (!current) return;
    if (p == current->P1) Video_DrawImage(idball1, screen, x, y);
    if (p == current->P2) Video_DrawImage(idball2, screen, x, y);
    if (p == current->P3) Video_DrawImage(idball3, screen, x, y);
}

// One row per shown point; every fifth point is underlined.
void drawPointList(const DeltaList3D* current) {
    if (pcount <= 0) return;
    for (int r = 0; r < PointRowsShown; r++) {
        int32_t p = snindex + r;
        if (p > pcount - 1 || p < 0) continue;
        int y = PointRowY(r);
        Video_DrawImage(bball, screen, PointBallX, y);
        if (p == pindex) Video_DrawImage(yball, screen, PointBallX, y);
        drawCornerMarkers(current, p, PointCornerX, y);
        if ((p + 1) % 5 == 0)
            Video_DrawLine(screen, PointList.x1, y + 3, PointUnderlineX2, y + 3, Blue);
    }
}

// Every point in the three views.
void drawViewPoints(const DeltaList3D* current) {
    if (pcount <= 0) return;
    int n = std::min(pcount, MaxPoints);
    for (int i = 0; i < n; i++) {
        for (ViewPixel at : {frontPixel(panel[i]), sidePixel(panel[i]), topPixel(panel[i])}) {
            drawMarker(ball, at);
            if (i == pindex) drawMarker(yball, at);
            drawCornerMarkers(current, i, at.x - 3, at.y - 3);
        }
    }
}

// Four slots of the triangle list, drawn whether or not their entries are in use.
void drawTriangleList() {
    if (count <= 0) return;
    for (int s = 0; s < SlotsShown; s++) {
        int32_t t = spindex + s;
        if (t < 0 || t >= MaxTriangles) continue;
        const DeltaList3D& tri = plist[t];
        const Rect slot = Slot(s);
        if (tri.UseTexture == 1 && isSlot(tri.TextureNo)) {
            for (int v = 0; v < TexturedSlotRows; v++)
                for (int u = 0; u < 32; u++)
                    Video_DrawPixel(screen, slot.x1 + u, slot.y1 + v, texel(tri.TextureNo, u, v));
        } else {
            Video_DrawBoxFilled(screen, slot.x1, slot.y1, slot.x2, slot.y2, tri.Color);
        }
    }
}

// The active mode's button; mode 2 only while corner picking is pending.
void drawModeHighlight() {
    auto modeOutline = [](const Rect& button) {
        outline({ModeOutlineX, button.y1, button.x2, button.y2}, Yellow);
    };
    if (Edit == 1) modeOutline(AddButton);
    if (Edit == 2 && Finish2 == 0) modeOutline(TriangleButton);
    if (Edit == 3) modeOutline(MoveButton);
}

// The current triangle's slot, when it is among the four shown.
void drawCurrentSlot() {
    if (index < 0) return;
    int32_t s = index - spindex;
    if (s < 0 || s > SlotsShown - 1) return;
    outline(SlotOutline(s), Blue);
}

// The current triangle's texture scaled to the box, or its colour. With no current
// triangle the box keeps the background.
void drawPreviewFill(const DeltaList3D* current) {
    if (!current) return;
    if (current->UseTexture != 0 && isSlot(current->TextureNo)) {
        for (int b = 0; b < BoxSize; b++) {
            int v = (b * BoxTexelStep) >> 16;
            for (int a = 0; a < BoxSize; a++) {
                int u = ((a + 1) * BoxTexelStep) >> 16;
                Video_DrawPixel(screen, PreviewBox.x1 + a, PreviewBox.y1 + b,
                                texel(current->TextureNo, u, v));
            }
        }
    } else {
        Video_DrawBoxFilled(screen, PreviewBox.x1, PreviewBox.y1, PreviewBox.x2, PreviewBox.y2,
                            current->Color);
    }
}

// A texture coordinate's pixel in the preview box, TexelPixels pixels a texel. Loaded values may
// lie outside 0..31; they are kept within reach of the line and blit positions.
ViewPixel boxPixel(int32_t u, int32_t v) {
    auto at = [](int origin, int32_t t) {
        return int(std::clamp<int64_t>(origin + TexelPixels * int64_t(t), -30000, 30000));
    };
    return {at(PreviewBox.x1, u), at(PreviewBox.y1, v)};
}

// The current triangle's texture coordinates over the fill.
void drawTextureCoordinates(const DeltaList3D* current) {
    if (!current) return;
    ViewPixel c1 = boxPixel(current->U1, current->V1);
    ViewPixel c2 = boxPixel(current->U2, current->V2);
    ViewPixel c3 = boxPixel(current->U3, current->V3);
    Video_DrawLine(screen, c1.x, c1.y, c2.x, c2.y, White);
    Video_DrawLine(screen, c2.x, c2.y, c3.x, c3.y, White);
    Video_DrawLine(screen, c3.x, c3.y, c1.x, c1.y, White);
    drawMarker(idball1, c1);
    drawMarker(idball2, c2);
    drawMarker(idball3, c3);
}

// The zoom in use.
void drawZoomHighlight() {
    if (xzoom == 1) outline(Zoom1Button, Blue);
    if (xzoom == 2) outline(Zoom2Button, Blue);
    if (xzoom == 3) outline(Zoom3Button, Blue);
    if (xzoom == 5) outline(Zoom5Button, Blue);
}

// A failed save or load is shown on its button, two pixels of red, until the next press.
void drawFailureSigns() {
    auto failed = [](const Rect& button) {
        outline(button, Red);
        outline(button.inset(1), Red);
    };
    if (SaveFailed) failed(SaveButton);
    if (LoadFailed) failed(LoadButton);
}

// Grid steps truncate toward zero, so the step holding the origin is wider than the others.
int snapped(int origin, int pointer) {
    return origin + (pointer - origin) / xzoom * xzoom;
}

// The snapped pointer of adding and moving: where a release here would put the point.
void drawSnappedPointer(const MouseXY& at) {
    const struct {
        Rect area;
        Pixel origin;
    } views[] = {{FrontView, FrontOrigin}, {SideView, SideOrigin}, {TopView, TopOrigin}};
    for (const auto& view : views) {
        if (!view.area.contains(at.X, at.Y)) continue;
        drawMarker(ball, {snapped(view.origin.x, at.X), snapped(view.origin.y, at.Y)});
        return;
    }
}

} // namespace

DeltaList3D* CurrentTriangle() {
    return index >= 0 && index < MaxTriangles ? &plist[index] : nullptr;
}

bool EventPosition(const SDL_Event& e, MouseXY& at) {
    switch (e.type) {
    case SDL_MOUSEMOTION:
        at = {e.motion.x, e.motion.y};
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        at = {e.button.x, e.button.y};
        return true;
    default:
        return false;
    }
}

void DrawPoints() {
    const DeltaList3D* current = CurrentTriangle();
    drawWireFrame();
    drawPointList(current);
    drawViewPoints(current);
    drawTriangleList();
    drawModeHighlight();
    drawCurrentSlot();
    drawPreviewFill(current);
    drawTextureCoordinates(current);
    drawZoomHighlight();
    drawFailureSigns();
}

void DrawImgList() {
    for (int i = 0; i < TilesShown; i++) {
        int32_t t = stindex + i;
        if (!isSlot(t)) continue;
        const Pixel tile = Tile(i);
        for (int v = 0; v < 32; v++)
            for (int u = 0; u < 32; u++)
                Video_DrawPixel(screen, tile.x + u, tile.y + v, texel(t, u, v));
    }
}

bool GetMouse(MouseXY& m) {
    SDL_Event e; // its own record: the main loop's event stays as it was
    bool done = false;
    for (;;) {
        // An empty queue is waited out without drawing; the wait ends only on an empty queue,
        // so a later release queued behind the first replaces its position.
        if (!PollEvent(&e)) {
            if (done) return true;
            WaitForInput();
            continue;
        }
        if (EndsCommand(e)) return false;
        Video_DrawImage(background, screen, 0, 0);
        DrawImgList();
        MouseXY at;
        bool pointer = EventPosition(e, at);
        if (pointer && (Edit == 1 || Edit == 3)) drawSnappedPointer(at);
        if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) {
            m = at;
            done = true;
        }
        DrawPoints();
        Video_Sync(screen);
    }
}

} // namespace polyvane
