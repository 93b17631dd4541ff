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
#include "primitives.h"

namespace polyvane {

namespace {

constexpr uint16_t White = 0xFFFF;
constexpr uint16_t Red = 0xF800;
constexpr uint16_t Yellow = 0xFFE0;
constexpr uint16_t Blue = 0x001F;

// Origins of the three views, in screen pixels.
constexpr int FrontX = 53, FrontY = 50;
constexpr int SideX = 158, SideY = 50;
constexpr int TopX = 53, TopY = 155;

// The preview box and the scale of its texture fill: 21399 / 65536 texels per pixel, so that
// its 98 pixels cover texels 0 to 31.
constexpr int BoxX = 110, BoxY = 108, BoxSize = 98;
constexpr int32_t BoxTexelStep = 21399;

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
    return {viewPixel(FrontX, p.X, 1), viewPixel(FrontY, p.Y, 1)};
}
ViewPixel sidePixel(const PolyPoint3D& p) {
    return {viewPixel(SideX, p.Z, 1), viewPixel(SideY, p.Y, 1)};
}
ViewPixel topPixel(const PolyPoint3D& p) {
    return {viewPixel(TopX, p.X, 1), viewPixel(TopY, p.Z, -1)};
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

// Step 1: the wire frame, every edge in the front, then the side, then the top view.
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

// Step 2: one row per shown point; every fifth point is underlined.
void drawPointList(const DeltaList3D* current) {
    if (pcount <= 0) return;
    for (int r = 0; r < 18; r++) {
        int32_t p = snindex + r;
        if (p > pcount - 1 || p < 0) continue;
        int y = 5 + 10 * r;
        Video_DrawImage(bball, screen, 300, y);
        if (p == pindex) Video_DrawImage(yball, screen, 300, y);
        drawCornerMarkers(current, p, 303, y);
        if ((p + 1) % 5 == 0) Video_DrawLine(screen, 298, y + 3, 310, y + 3, Blue);
    }
}

// Step 3: every point in the three views.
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

// Step 4: four slots of the triangle list, drawn whether or not their entries are in use.
void drawTriangleList() {
    if (count <= 0) return;
    for (int s = 0; s < 4; s++) {
        int32_t t = spindex + s;
        if (t < 0 || t >= MaxTriangles) continue;
        const DeltaList3D& tri = plist[t];
        int left = 3 + 36 * s;
        if (tri.UseTexture == 1 && isSlot(tri.TextureNo)) {
            for (int v = 0; v < 28; v++)
                for (int u = 0; u < 32; u++)
                    Video_DrawPixel(screen, left + u, 210 + v, texel(tri.TextureNo, u, v));
        } else {
            Video_DrawBoxFilled(screen, left, 210, left + 33, 238, tri.Color);
        }
    }
}

// Step 5: the active mode's button; mode 2 only while corner picking is pending.
void drawModeHighlight() {
    if (Edit == 1) Video_DrawBox(screen, 215, 5, 248, 39, Yellow);
    if (Edit == 2 && Finish2 == 0) Video_DrawBox(screen, 215, 40, 248, 74, Yellow);
    if (Edit == 3) Video_DrawBox(screen, 215, 75, 248, 109, Yellow);
}

// Step 6: the current triangle's slot, when it is among the four shown.
void drawCurrentSlot() {
    if (index < 0) return;
    int32_t s = index - spindex;
    if (s < 0 || s > 3) return;
    int left = 3 + 36 * s;
    Video_DrawBox(screen, left - 1, 209, left + 33, 237, Blue);
}

// Step 7: the current triangle's texture scaled to the box, or its colour. With no current
// triangle the box keeps the background.
void drawPreviewFill(const DeltaList3D* current) {
    if (!current) return;
    if (current->UseTexture != 0 && isSlot(current->TextureNo)) {
        for (int b = 0; b < BoxSize; b++) {
            int v = (b * BoxTexelStep) >> 16;
            for (int a = 0; a < BoxSize; a++) {
                int u = ((a + 1) * BoxTexelStep) >> 16;
                Video_DrawPixel(screen, BoxX + a, BoxY + b, texel(current->TextureNo, u, v));
            }
        }
    } else {
        Video_DrawBoxFilled(screen, BoxX, BoxY, BoxX + BoxSize - 1, BoxY + BoxSize - 1,
                            current->Color);
    }
}

// A texture coordinate's pixel in the preview box, three pixels a texel. Loaded values may lie
// outside 0..31; they are kept within reach of the line and blit positions.
ViewPixel boxPixel(int32_t u, int32_t v) {
    auto at = [](int origin, int32_t t) {
        return int(std::clamp<int64_t>(origin + 3 * int64_t(t), -30000, 30000));
    };
    return {at(BoxX, u), at(BoxY, v)};
}

// Step 8: the current triangle's texture coordinates over the fill.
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

// Step 9: the zoom in use.
void drawZoomHighlight() {
    if (xzoom == 1) Video_DrawBox(screen, 288, 209, 301, 222, Blue);
    if (xzoom == 2) Video_DrawBox(screen, 303, 209, 316, 222, Blue);
    if (xzoom == 3) Video_DrawBox(screen, 288, 224, 301, 237, Blue);
    if (xzoom == 5) Video_DrawBox(screen, 303, 224, 316, 237, Blue);
}

// A failed save or load is shown on its button, two pixels of red, until the next press.
void drawFailureSigns() {
    if (SaveFailed) {
        Video_DrawBox(screen, 218, 145, 248, 178, Red);
        Video_DrawBox(screen, 219, 146, 247, 177, Red);
    }
    if (LoadFailed) {
        Video_DrawBox(screen, 218, 180, 248, 213, Red);
        Video_DrawBox(screen, 219, 181, 247, 212, Red);
    }
}

// Grid steps truncate toward zero, so the step holding the origin is wider than the others.
int snapped(int origin, int pointer) {
    return origin + (pointer - origin) / xzoom * xzoom;
}

bool inRect(const MouseXY& at, int x1, int x2, int y1, int y2) {
    return at.X >= x1 && at.X <= x2 && at.Y >= y1 && at.Y <= y2;
}

// The snapped pointer of adding and moving: where a release here would put the point.
void drawSnappedPointer(const MouseXY& at) {
    if (inRect(at, 4, 103, 2, 101))
        drawMarker(ball, {snapped(FrontX, at.X), snapped(FrontY, at.Y)});
    else if (inRect(at, 109, 208, 2, 101))
        drawMarker(ball, {snapped(SideX, at.X), snapped(SideY, at.Y)});
    else if (inRect(at, 5, 104, 107, 206))
        drawMarker(ball, {snapped(TopX, at.X), snapped(TopY, at.Y)});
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
    for (int i = 0; i < 5; i++) {
        int32_t t = stindex + i;
        if (!isSlot(t)) continue;
        for (int v = 0; v < 32; v++)
            for (int u = 0; u < 32; u++)
                Video_DrawPixel(screen, 258 + u, 6 + 34 * i + v, texel(t, u, v));
    }
}

void GetMouse(MouseXY& m) {
    SDL_Event e; // its own record: the main loop's event stays as it was
    bool done = false;
    for (;;) {
        // An empty queue is waited out without drawing; the wait ends only on an empty queue,
        // so a later release queued behind the first replaces its position.
        if (!SDL_PollEvent(&e)) {
            if (done) return;
            continue;
        }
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
