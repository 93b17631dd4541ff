#include "artwork.h"

#include <algorithm>
#include <cmath>

namespace {

const Rgb Black = rgb(0, 0, 0);

// A lit sphere filling the 7x7 cell: the light comes from the upper left, the rim is darkened
// so that the ball keeps its outline over white wire lines. Pixels outside the disc stay black
// (transparent).
Picture sphere(Rgb base) {
    Picture p(MarkerSize, MarkerSize, Black);
    const double r = 3.5;
    for (int y = 0; y < MarkerSize; y++)
        for (int x = 0; x < MarkerSize; x++) {
            const double dx = x - 3, dy = y - 3;
            if (dx * dx + dy * dy > r * r) continue;
            // Height of the sphere's surface over the pixel and its light from (-1, -1, 1.4).
            const double nz = std::sqrt(std::max(0.0, r * r - dx * dx - dy * dy)) / r;
            const double light = std::clamp((-dx - dy + 1.4 * nz * r) / (r * 2.1), 0.0, 1.0);
            Rgb c = shade(base, 0.45 + 0.65 * light);
            const double spot = (dx + 1.2) * (dx + 1.2) + (dy + 1.2) * (dy + 1.2);
            if (spot < 0.8) c = mix(c, rgb(255, 255, 255), 0.7);
            if (c == Black) c = rgb(8, 8, 8);
            p.set(x, y, c);
        }
    return p;
}

// Strokes of a digit 1..3 on a 3x5 grid: small enough for a 7x7 badge and still read at a
// glance (the console font's digits are 8 rows tall and would not fit).
void digit(Picture& p, int corner, int x, int y, Rgb c) {
    switch (corner) {
    case 1:
        p.line(x + 1, y, x + 1, y + 4, c);
        p.set(x, y + 1, c);
        p.line(x, y + 4, x + 2, y + 4, c);
        break;
    case 2:
        p.line(x, y, x + 2, y, c);
        p.line(x + 2, y, x + 2, y + 2, c);
        p.line(x + 2, y + 2, x, y + 2, c);
        p.line(x, y + 2, x, y + 4, c);
        p.line(x, y + 4, x + 2, y + 4, c);
        break;
    default:
        p.line(x, y, x + 2, y, c);
        p.line(x + 2, y, x + 2, y + 4, c);
        p.line(x + 1, y + 2, x + 2, y + 2, c);
        p.line(x, y + 4, x + 2, y + 4, c);
        break;
    }
}

// A badge with its corner's number: a 7x7 square with clipped corners, so that it covers a
// ball drawn at the same place, in the corner's colour with a dark digit.
Picture badge(int corner) {
    Picture p(MarkerSize, MarkerSize, Black);
    const Rgb face = cornerColour(corner);
    p.fill(0, 0, 6, 6, shade(face, 0.55));
    p.fill(1, 1, 5, 5, face);
    p.set(0, 0, Black);
    p.set(6, 0, Black);
    p.set(0, 6, Black);
    p.set(6, 6, Black);
    digit(p, corner, 2, 1, rgb(16, 16, 24));
    return p;
}

} // namespace

Rgb cornerColour(int corner) {
    switch (corner) {
    case 1:
        return rgb(255, 150, 60);
    case 2:
        return rgb(90, 225, 210);
    default:
        return rgb(235, 150, 255);
    }
}

Picture makeMarker(Marker kind) {
    switch (kind) {
    case Marker::Ball:
        return sphere(rgb(70, 215, 90));
    case Marker::BlueBall:
        return sphere(rgb(70, 120, 255));
    case Marker::YellowBall:
        return sphere(rgb(255, 222, 40));
    case Marker::Corner1:
        return badge(1);
    case Marker::Corner2:
        return badge(2);
    default:
        return badge(3);
    }
}

Picture makeSpectrum() {
    // Columns 0..151 sweep the hues, 152..156 are a dark divider and 157..174 the greys. Down
    // the hue field the colours run from white (row 0) through full saturation (row 87) to
    // black (row 174), so every shade of every hue lies on the palette.
    Picture p(SpectrumSize, SpectrumSize, rgb(40, 42, 48));
    const int hueColumns = 152, greyStart = 157, last = SpectrumSize - 1, middle = last / 2;
    for (int y = 0; y < SpectrumSize; y++) {
        for (int x = 0; x < hueColumns; x++) {
            const Rgb pure = hsv(360.0 * x / hueColumns, 1.0, 1.0);
            const Rgb c = y <= middle ? mix(rgb(255, 255, 255), pure, double(y) / middle)
                                      : mix(pure, Black, double(y - middle) / (last - middle));
            p.set(x, y, c);
        }
        const int grey = static_cast<int>(std::lround(255.0 * (last - y) / last));
        p.fill(greyStart, y, last, y, rgb(grey, grey, grey));
    }
    return p;
}

Picture makeFontPicture(const ConsoleFont& font) {
    const int w = font.width(), h = font.height();
    Picture p(FontColumns * w, FontRows * h, Black);
    for (int g = 0; g < FontColumns * FontRows; g++) {
        const uint32_t code = 32 + static_cast<uint32_t>(g);
        const int cx = (g % FontColumns) * w, cy = (g / FontColumns) * h;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if (font.ink(code, x, y)) p.set(cx + x, cy + y, rgb(255, 255, 255));
    }
    return p;
}
