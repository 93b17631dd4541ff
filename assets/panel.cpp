// The designer's background picture. Every control is drawn inside the rectangle where the
// designer takes its presses, and every area the designer paints at run time (views, preview
// box, texture tiles, point rows, triangle slots) is a dark well its drawing reads well on. All
// of them are placed by the designer's layout (designer/layout.h); coordinates are its screen
// pixels, inclusive.
#include "artwork.h"
#include "layout.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <initializer_list>
#include <vector>

namespace {

namespace layout = polyvane::layout;
using layout::Rect;

constexpr double Pi = 3.14159265358979323846;

const Rgb Panel = rgb(44, 48, 58);
const Rgb Well = rgb(11, 13, 18);
const Rgb WellShadow = rgb(22, 24, 30); // inset border, top and left
const Rgb WellLight = rgb(84, 90, 106); // inset border, bottom and right
const Rgb Face = rgb(72, 79, 95);
const Rgb FaceShadow = rgb(26, 28, 35);
const Rgb Label = rgb(230, 234, 242);
const Rgb Dim = rgb(96, 104, 122);   // view titles
const Rgb Grid = rgb(21, 25, 33);    // grid lines every 10 pixels in the views
const Rgb Tray = rgb(150, 158, 176); // around the triangle slots: the blue outline reads on it
const Rgb AxisX = rgb(220, 96, 96);
const Rgb AxisY = rgb(110, 200, 110);
const Rgb AxisZ = rgb(105, 150, 240);

// A dark well whose interior is exactly the rectangle; its sunken border lies outside it.
void well(Picture& p, int x0, int y0, int x1, int y1) {
    p.fill(x0 - 1, y0 - 1, x1 + 1, y0 - 1, WellShadow);
    p.fill(x0 - 1, y0 - 1, x0 - 1, y1 + 1, WellShadow);
    p.fill(x0, y1 + 1, x1 + 1, y1 + 1, WellLight);
    p.fill(x1 + 1, y0, x1 + 1, y1 + 1, WellLight);
    p.fill(x0, y0, x1, y1, Well);
}

void well(Picture& p, const Rect& r) {
    well(p, r.x1, r.y1, r.x2, r.y2);
}

// A raised button face filling the rectangle, its bevel included.
void button(Picture& p, int x0, int y0, int x1, int y1, Rgb face = Face) {
    const Rgb light = mix(face, rgb(255, 255, 255), 0.32);
    const Rgb dark = shade(face, 0.36);
    p.fill(x0, y0, x1, y1, face);
    p.fill(x0, y0, x1, y0, light);
    p.fill(x0, y0, x0, y1, light);
    p.fill(x0 + 1, y1, x1, y1, dark);
    p.fill(x1, y0 + 1, x1, y1, dark);
}

void button(Picture& p, const Rect& r, Rgb face = Face) {
    button(p, r.x1, r.y1, r.x2, r.y2, face);
}

// A filled triangle pointing up, down, left or right, its tip at (x, y), size rows deep.
enum class Way { Up, Down, Left, Right };
void arrow(Picture& p, int x, int y, int size, Way way, Rgb c) {
    for (int i = 0; i < size; i++) {
        switch (way) {
        case Way::Up:
            p.fill(x - i, y + i, x + i, y + i, c);
            break;
        case Way::Down:
            p.fill(x - i, y - i, x + i, y - i, c);
            break;
        case Way::Left:
            p.fill(x + i, y - i, x + i, y + i, c);
            break;
        case Way::Right:
            p.fill(x - i, y - i, x - i, y + i, c);
            break;
        }
    }
}

// Fills the convex polygon with corners xs, ys (in either winding): every pixel whose centre
// lies inside or on its edges.
void polygon(Picture& p, std::initializer_list<int> xs, std::initializer_list<int> ys, Rgb c) {
    const std::vector<int> x(xs), y(ys);
    const size_t n = x.size();
    const int x0 = *std::min_element(x.begin(), x.end()),
              x1 = *std::max_element(x.begin(), x.end());
    const int y0 = *std::min_element(y.begin(), y.end()),
              y1 = *std::max_element(y.begin(), y.end());
    for (int py = y0; py <= y1; py++)
        for (int px = x0; px <= x1; px++) {
            bool below = false, above = false;
            for (size_t i = 0; i < n; i++) {
                const size_t j = (i + 1) % n;
                const long cross =
                    long(x[j] - x[i]) * (py - y[i]) - long(y[j] - y[i]) * (px - x[i]);
                below |= cross < 0;
                above |= cross > 0;
            }
            if (!(below && above)) p.set(px, py, c);
        }
}

// One orthographic view: grid, the two axes through the origin with ticks, arrow heads and
// letters at their positive ends (right and up), a ring at the origin, the view's name.
void view(Picture& p, const ConsoleFont& font, const Rect& area, layout::Pixel origin,
          const char* across, Rgb acrossColour, const char* upward, Rgb upColour,
          const char* name) {
    const int x0 = area.x1, y0 = area.y1, x1 = area.x2, y1 = area.y2;
    const int ox = origin.x, oy = origin.y;
    well(p, area);
    for (int x = ox % 10; x <= x1; x += 10)
        if (x >= x0) p.fill(x, y0, x, y1, Grid);
    for (int y = oy % 10; y <= y1; y += 10)
        if (y >= y0) p.fill(x0, y, x1, y, Grid);

    const Rgb acrossLine = mix(Well, acrossColour, 0.42), upLine = mix(Well, upColour, 0.42);
    p.fill(x0, oy, x1, oy, acrossLine);
    p.fill(ox, y0, ox, y1, upLine);
    for (int x = ox - 40; x <= ox + 40; x += 10)
        if (x != ox) p.fill(x, oy - 1, x, oy + 1, acrossLine);
    for (int y = oy - 40; y <= oy + 40; y += 10)
        if (y != oy) p.fill(ox - 1, y, ox + 1, y, upLine);
    arrow(p, x1 - 1, oy, 3, Way::Right, acrossColour);
    arrow(p, ox, y0 + 1, 3, Way::Up, upColour);
    font.drawCentred(p, x1 - 5, oy + 8, across, acrossColour);
    font.drawCentred(p, ox + 8, y0 + 6, upward, upColour);

    for (int a = 0; a < 360; a += 15) {
        const double t = a * Pi / 180;
        p.set(ox + static_cast<int>(std::lround(2.6 * std::cos(t))),
              oy + static_cast<int>(std::lround(2.6 * std::sin(t))), rgb(150, 158, 178));
    }
    // The name goes in the upper left corner, where a model standing on the ground in front of
    // the origin seldom reaches.
    int top, bottom;
    font.inkRows(name, top, bottom);
    font.draw(p, x0 + 3, y0 + 3 - top, name, Dim);
}

// ---- button icons, each centred on (cx, cy) ----

void iconAdd(Picture& p, int cx, int cy) {
    // A point and a plus: each press in a view adds one.
    p.paste(makeMarker(Marker::Ball), cx - 10, cy - 3, true);
    p.fill(cx + 1, cy, cx + 10, cy + 1, Label);
    p.fill(cx + 5, cy - 4, cx + 6, cy + 5, Label);
}

void iconCorners(Picture& p, int cx, int cy) {
    const int xs[3] = {cx - 9, cx + 9, cx}, ys[3] = {cy + 4, cy + 4, cy - 4};
    const Rgb edge = rgb(200, 206, 220);
    for (int i = 0; i < 3; i++) p.line(xs[i], ys[i], xs[(i + 1) % 3], ys[(i + 1) % 3], edge);
    const Marker badges[3] = {Marker::Corner1, Marker::Corner2, Marker::Corner3};
    for (int i = 0; i < 3; i++) p.paste(makeMarker(badges[i]), xs[i] - 3, ys[i] - 3, true);
}

void iconMove(Picture& p, int cx, int cy) {
    const int arm = 7;
    p.fill(cx - arm, cy, cx + arm, cy, Label);
    p.fill(cx, cy - arm, cx, cy + arm, Label);
    arrow(p, cx - arm - 1, cy, 3, Way::Left, Label);
    arrow(p, cx + arm + 1, cy, 3, Way::Right, Label);
    arrow(p, cx, cy - arm - 1, 3, Way::Up, Label);
    arrow(p, cx, cy + arm + 1, 3, Way::Down, Label);
    p.paste(makeMarker(Marker::YellowBall), cx - 3, cy - 3, true);
}

void iconNewTriangle(Picture& p, int cx, int cy) {
    // A blue triangle, as a new one is, with a plus at its upper right.
    const Rgb edge = rgb(150, 175, 255);
    polygon(p, {cx - 3, cx + 4, cx - 10}, {cy - 6, cy + 6, cy + 6}, rgb(40, 70, 250));
    p.line(cx - 3, cy - 6, cx + 4, cy + 6, edge);
    p.line(cx - 3, cy - 6, cx - 10, cy + 6, edge);
    p.fill(cx - 10, cy + 6, cx + 4, cy + 6, edge);
    p.fill(cx + 4, cy - 5, cx + 11, cy - 4, Label);
    p.fill(cx + 7, cy - 8, cx + 8, cy - 1, Label);
}

void iconSave(Picture& p, int cx, int cy) {
    // A floppy disk: dark body, metal shutter at the top, white label below.
    const int x0 = cx - 7, y0 = cy - 7, x1 = cx + 7, y1 = cy + 7;
    p.fill(x0, y0, x1, y1, rgb(40, 70, 140));
    p.frame(x0, y0, x1, y1, rgb(20, 34, 70));
    p.set(x1, y0, Face); // the clipped corner
    p.line(x1 - 1, y0, x1, y0 + 1, rgb(20, 34, 70));
    p.fill(x0 + 3, y0 + 1, x1 - 4, y0 + 5, rgb(190, 196, 208));
    p.fill(x1 - 6, y0 + 2, x1 - 5, y0 + 4, rgb(40, 70, 140));
    p.fill(x0 + 2, y0 + 8, x1 - 2, y1 - 1, rgb(238, 240, 244));
    p.fill(x0 + 4, y0 + 10, x1 - 4, y0 + 10, rgb(150, 156, 170));
    p.fill(x0 + 4, y0 + 12, x1 - 4, y0 + 12, rgb(150, 156, 170));
}

void iconLoad(Picture& p, int cx, int cy) {
    // An open folder with an arrow rising out of it.
    const Rgb back = rgb(190, 132, 36), front = rgb(248, 200, 86), edge = rgb(112, 72, 14);
    p.fill(cx - 8, cy - 5, cx - 3, cy - 4, back);
    p.fill(cx - 8, cy - 4, cx + 6, cy + 6, back);
    p.fill(cx - 8, cy - 5, cx - 3, cy - 5, mix(back, rgb(255, 255, 255), 0.25));
    polygon(p, {cx - 5, cx + 9, cx + 6, cx - 8}, {cy - 1, cy - 1, cy + 6, cy + 6}, front);
    p.line(cx - 5, cy - 1, cx + 9, cy - 1, mix(front, rgb(255, 255, 255), 0.5));
    p.fill(cx - 8, cy + 7, cx + 6, cy + 7, edge);
    p.fill(cx + 1, cy - 6, cx + 2, cy - 2, Label);
    polygon(p, {cx - 2, cx + 1, cx + 2, cx + 5}, {cy - 6, cy - 9, cy - 9, cy - 6}, Label);
}

void iconPreview(Picture& p, int cx, int cy) {
    // A shaded cube seen from a corner, and an arrow curving round beneath it: the model
    // turning.
    const int x = cx, y = cy - 3;
    polygon(p, {x, x + 6, x, x - 6}, {y - 6, y - 3, y, y - 3}, rgb(160, 196, 255));
    polygon(p, {x - 6, x, x, x - 6}, {y - 3, y, y + 7, y + 4}, rgb(70, 110, 220));
    polygon(p, {x, x + 6, x + 6, x}, {y, y - 3, y + 4, y + 7}, rgb(38, 64, 156));
    int px = 0, py = 0;
    for (int a = 160; a >= 20; a -= 10) {
        const double t = a * Pi / 180;
        const int ax = cx + static_cast<int>(std::lround(11 * std::cos(t)));
        const int ay = cy + 5 + static_cast<int>(std::lround(4 * std::sin(t)));
        if (a != 160) p.line(px, py, ax, ay, Label);
        px = ax, py = ay;
    }
    polygon(p, {px - 3, px + 3, px + 1}, {py + 1, py - 2, py - 5}, Label);
}

} // namespace

Picture makePanel(const ConsoleFont& font) {
    Picture p(320, 240, Panel);

    // ---- the three views and the preview box ----
    view(p, font, layout::FrontView, layout::FrontOrigin, "X", AxisX, "Y", AxisY, "FRONT");
    view(p, font, layout::SideView, layout::SideOrigin, "Z", AxisZ, "Y", AxisY, "SIDE");
    view(p, font, layout::TopView, layout::TopOrigin, "X", AxisX, "Z", AxisZ, "TOP");
    well(p, layout::PreviewBox);
    font.drawCentred(p, layout::PreviewOrigin.x, layout::PreviewOrigin.y, "PREVIEW",
                     rgb(40, 44, 56));

    // ---- the button column: face, icon above, label below ----
    // The press rectangles of the first four buttons touch; each face stops one row short of
    // the next, so that they read as separate buttons.
    struct Tool {
        Rect rect;
        const char* label;
        void (*icon)(Picture&, int, int);
    };
    const Tool tools[] = {
        {layout::AddButton, "ADD", iconAdd},    {layout::TriangleButton, "TRI", iconCorners},
        {layout::MoveButton, "MOVE", iconMove}, {layout::NewTriangleButton, "NEW", iconNewTriangle},
        {layout::SaveButton, "SAVE", iconSave}, {layout::LoadButton, "LOAD", iconLoad},
    };
    for (size_t i = 0; i < std::size(tools); i++) {
        const Tool& t = tools[i];
        Rect face = t.rect;
        const bool touchesNext = i + 1 < std::size(tools) && tools[i + 1].rect.y1 == face.y2 + 1;
        if (touchesNext) face.y2 -= 1;
        button(p, face);
        const int cx = (face.x1 + face.x2) / 2;
        int top, bottom;
        font.inkRows(t.label, top, bottom);
        const int labelBottom = face.y2 - 4, labelTop = labelBottom - (bottom - top);
        font.drawCentred(p, cx, (labelTop + labelBottom + 1) / 2, t.label, Label);
        t.icon(p, cx, (face.y1 + 2 + labelTop - 3) / 2);
    }
    const Rect& quit = layout::QuitButton;
    button(p, quit, rgb(128, 46, 46));
    font.drawCentred(p, (quit.x1 + quit.x2) / 2, (quit.y1 + quit.y2) / 2, "QUIT", Label);

    // ---- texture strip: five framed tiles and the two scroll buttons ----
    // Each frame lies one pixel outside its 32x32 tile.
    const layout::Pixel last = layout::Tile(layout::TilesShown - 1);
    well(p, layout::TileX - 1, layout::StripTop, layout::TileX + 32, last.y + 32);
    for (int i = 0; i < layout::TilesShown; i++) {
        const layout::Pixel tile = layout::Tile(i);
        p.frame(tile.x - 1, tile.y - 1, tile.x + 32, tile.y + 32, rgb(48, 54, 66));
    }
    // Two arrows side by side: the buttons are an even number of pixels wide.
    const Rect& back = layout::StripBack;
    button(p, back);
    arrow(p, (back.x1 + back.x2) / 2, back.y1 + 5, 5, Way::Up, Label);
    arrow(p, (back.x1 + back.x2) / 2 + 1, back.y1 + 5, 5, Way::Up, Label);
    const Rect& forward = layout::StripForward;
    button(p, forward);
    arrow(p, (forward.x1 + forward.x2) / 2, forward.y2 - 5, 5, Way::Down, Label);
    arrow(p, (forward.x1 + forward.x2) / 2 + 1, forward.y2 - 5, 5, Way::Down, Label);

    // ---- point list: banded rows, one per point row, and its scroll buttons ----
    const Rect& list = layout::PointList;
    well(p, list.x1, list.y1, list.x2, layout::PointRowY(layout::PointRowsShown) - 1);
    for (int r = 0; r < layout::PointRowsShown; r += 2) {
        const int top = r == 0 ? list.y1 : layout::PointRowY(r);
        p.fill(list.x1, top, list.x2, layout::PointRowY(r + 1) - 1, rgb(19, 22, 30));
    }
    // Each face stops a row short of its press rectangle, so that the two read as separate
    // buttons of the same height.
    Rect up = layout::PointListUp, down = layout::PointListDown;
    up.y2 -= 1;
    down.y2 -= 1;
    button(p, up);
    arrow(p, (up.x1 + up.x2) / 2, up.y1 + 2, 4, Way::Up, Label);
    button(p, down);
    arrow(p, (down.x1 + down.x2) / 2, down.y2 - 3, 4, Way::Down, Label);

    // ---- triangle list: four slots on a light tray, scroll buttons, colour and corners ----
    const Rect first = layout::Slot(0), lastSlot = layout::Slot(layout::SlotsShown - 1);
    p.fill(first.x1 - 3, first.y1 - 2, lastSlot.x2 + 2, first.y2 + 1, Tray);
    for (int s = 0; s < layout::SlotsShown; s++) {
        const Rect slot = layout::Slot(s);
        p.fill(slot.x1, slot.y1, slot.x2, slot.y2, Well);
    }
    const Rect& previous = layout::TriangleListBack;
    button(p, previous);
    arrow(p, previous.x1 + 3, (previous.y1 + previous.y2) / 2, 4, Way::Left, Label);
    const Rect& next = layout::TriangleListForward;
    button(p, next);
    arrow(p, next.x2 - 3, (next.y1 + next.y2) / 2, 4, Way::Right, Label);

    // The colour button: a rainbow inside a dark frame.
    button(p, layout::ColourButton);
    const Rect frame = layout::ColourButton.inset(1), rainbow = layout::ColourButton.inset(2);
    p.frame(frame.x1, frame.y1, frame.x2, frame.y2, FaceShadow);
    const int rainbowRows = rainbow.y2 - rainbow.y1 + 1;
    for (int y = rainbow.y1; y <= rainbow.y2; y++)
        p.fill(rainbow.x1, y, rainbow.x2, y,
               hsv(360.0 * (y - rainbow.y1) / rainbowRows, 0.85, 1.0));

    const struct {
        Rect rect;
        Marker badge;
    } corners[] = {{layout::CornerButton1, Marker::Corner1},
                   {layout::CornerButton2, Marker::Corner2},
                   {layout::CornerButton3, Marker::Corner3}};
    for (const auto& c : corners) {
        button(p, c.rect);
        p.paste(makeMarker(c.badge), c.rect.x1 + 3, c.rect.y1 + 1, true);
    }

    // ---- preview button and the four zoom buttons ----
    const Rect& preview = layout::PreviewButton;
    button(p, preview);
    iconPreview(p, (preview.x1 + preview.x2) / 2, preview.y1 + 13);
    const struct {
        Rect rect;
        const char* label;
    } zooms[] = {{layout::Zoom1Button, "1"},
                 {layout::Zoom2Button, "2"},
                 {layout::Zoom3Button, "3"},
                 {layout::Zoom5Button, "5"}};
    for (const auto& z : zooms) {
        button(p, z.rect);
        font.drawCentred(p, (z.rect.x1 + z.rect.x2) / 2, (z.rect.y1 + z.rect.y2) / 2, z.label,
                         Label);
    }
    return p;
}
