// The designer's background picture. Every control is drawn inside the rectangle where the
// designer takes its presses, and every area the designer paints at run time (views, preview
// box, texture tiles, point rows, triangle slots) is a dark well its drawing reads well on.
// Coordinates are the designer's screen pixels, inclusive.
#include "artwork.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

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
void view(Picture& p, const ConsoleFont& font, int x0, int y0, int x1, int y1, int ox, int oy,
          const char* across, Rgb acrossColour, const char* upward, Rgb upColour,
          const char* name) {
    well(p, x0, y0, x1, y1);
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
    view(p, font, 4, 2, 103, 101, 53, 50, "X", AxisX, "Y", AxisY, "FRONT");
    view(p, font, 109, 2, 208, 101, 158, 50, "Z", AxisZ, "Y", AxisY, "SIDE");
    view(p, font, 5, 107, 104, 206, 53, 155, "X", AxisX, "Z", AxisZ, "TOP");
    well(p, 110, 108, 207, 205);
    font.drawCentred(p, 158, 156, "PREVIEW", rgb(40, 44, 56));

    // ---- the button column: face, icon above, label below ----
    // The press rectangles of the first four buttons touch; each face stops one row short of
    // the next, so that they read as separate buttons.
    struct Tool {
        int y0, y1;
        const char* label;
        void (*icon)(Picture&, int, int);
    };
    const Tool tools[] = {
        {5, 38, "ADD", iconAdd},      {40, 73, "TRI", iconCorners},
        {75, 108, "MOVE", iconMove},  {110, 143, "NEW", iconNewTriangle},
        {145, 178, "SAVE", iconSave}, {180, 213, "LOAD", iconLoad},
    };
    for (const Tool& t : tools) {
        button(p, 218, t.y0, 248, t.y1);
        int top, bottom;
        font.inkRows(t.label, top, bottom);
        const int labelBottom = t.y1 - 4, labelTop = labelBottom - (bottom - top);
        font.drawCentred(p, 233, (labelTop + labelBottom + 1) / 2, t.label, Label);
        t.icon(p, 233, (t.y0 + 2 + labelTop - 3) / 2);
    }
    button(p, 218, 215, 248, 236, rgb(128, 46, 46));
    font.drawCentred(p, 233, 225, "QUIT", Label);

    // ---- texture strip: five framed tiles and the two scroll buttons ----
    well(p, 257, 5, 290, 174);
    for (int i = 0; i < 5; i++) p.frame(257, 5 + 34 * i, 290, 38 + 34 * i, rgb(48, 54, 66));
    button(p, 257, 184, 274, 201);
    arrow(p, 265, 189, 5, Way::Up, Label);
    arrow(p, 266, 189, 5, Way::Up, Label);
    button(p, 276, 184, 293, 201);
    arrow(p, 284, 196, 5, Way::Down, Label);
    arrow(p, 285, 196, 5, Way::Down, Label);

    // ---- point list: banded rows, one per 10 pixels, and its scroll buttons ----
    well(p, 298, 3, 314, 184);
    for (int r = 0; r < 18; r += 2)
        p.fill(298, r == 0 ? 3 : 5 + 10 * r, 314, 14 + 10 * r, rgb(19, 22, 30));
    button(p, 298, 187, 314, 195);
    arrow(p, 306, 189, 4, Way::Up, Label);
    button(p, 298, 197, 314, 205);
    arrow(p, 306, 202, 4, Way::Down, Label);

    // ---- triangle list: four slots on a light tray, scroll buttons, colour and corners ----
    p.fill(0, 208, 146, 239, Tray);
    for (int s = 0; s < 4; s++) p.fill(3 + 36 * s, 210, 36 + 36 * s, 238, Well);
    button(p, 159, 211, 169, 235);
    arrow(p, 162, 223, 4, Way::Left, Label);
    button(p, 171, 211, 181, 235);
    arrow(p, 178, 223, 4, Way::Right, Label);

    button(p, 185, 209, 194, 237);
    p.frame(186, 210, 193, 236, FaceShadow);
    for (int y = 211; y <= 235; y++) p.fill(187, y, 192, y, hsv(360.0 * (y - 211) / 25, 0.85, 1.0));

    const Marker badges[3] = {Marker::Corner1, Marker::Corner2, Marker::Corner3};
    for (int k = 0; k < 3; k++) {
        const int y0 = 209 + 10 * k;
        button(p, 196, y0, 207, y0 + 8);
        p.paste(makeMarker(badges[k]), 199, y0 + 1, true);
    }

    // ---- preview button and the four zoom buttons ----
    button(p, 256, 209, 284, 237);
    iconPreview(p, 270, 222);
    const struct {
        int x0, y0;
        const char* label;
    } zooms[] = {{288, 209, "1"}, {303, 209, "2"}, {288, 224, "3"}, {303, 224, "5"}};
    for (const auto& z : zooms) {
        button(p, z.x0, z.y0, z.x0 + 13, z.y0 + 13);
        font.drawCentred(p, z.x0 + 6, z.y0 + 6, z.label, Label);
    }
    return p;
}
