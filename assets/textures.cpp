// The textures: 32x32 pictures painted from tileable noise, cells and stripes, so that they
// repeat without seams across neighbouring triangles. A fixed hash stands in for random
// numbers: the same texture comes out on every run.
#include "artwork.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// The tile side. Several painters use 31, 32 or divisors of 32 directly, so changing N alone would
// break their patterns.
constexpr int N = 32;
constexpr double Pi = 3.14159265358979323846;

// Unsigned overflow is intended. The shifts fold high bits into the low ones, which matters
// because painters take small remainders of the result. Different seeds give unrelated patterns
// for the same point.
uint32_t hash(uint32_t a, uint32_t b, uint32_t seed) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ seed * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// 0..1 from the hash of a lattice point, the lattice wrapping every period cells.
double lattice(int x, int y, int period, uint32_t seed) {
    // The second % is needed because the first keeps the sign: with period 4, column -1 becomes 3,
    // the same point as the last column.
    const int px = ((x % period) + period) % period, py = ((y % period) + period) % period;
    return hash(static_cast<uint32_t>(px), static_cast<uint32_t>(py), seed) / 4294967295.0;
}

double smooth(double t) {
    return t * t * (3 - 2 * t);
}

// Value noise 0..1 over the 32x32 tile with period cells across, so it tiles.
double noise(double x, double y, int period, uint32_t seed) {
    // Texels become cell units: with period 4, x = 10 is 1.25, a quarter into cell 1. With period
    // 32 whole coordinates hit the lattice points exactly and each texel gets its own value.
    // Painters scale a coordinate down to stretch the pattern along it.
    const double fx = x * period / N, fy = y * period / N;
    const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    const double tx = smooth(fx - ix), ty = smooth(fy - iy);
    const double a = lattice(ix, iy, period, seed), b = lattice(ix + 1, iy, period, seed);
    const double c = lattice(ix, iy + 1, period, seed), d = lattice(ix + 1, iy + 1, period, seed);
    // Blends along the upper edge (a, b) and the lower edge (c, d) by tx, then between the two by
    // ty.
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Sum of octaves from period cells upward, 0..1.
double fbm(double x, double y, int period, int octaves, uint32_t seed) {
    double sum = 0, weight = 1, total = 0;
    for (int o = 0; o < octaves; o++) {
        // Each octave has twice the cells, half the weight and its own seed. Period 8 with three
        // octaves uses 8, 16 and 32 cells.
        sum += noise(x, y, period << o, seed + o * 101) * weight;
        total += weight;
        weight *= 0.5;
    }
    // Dividing by the weights used, 1.75 for three octaves, keeps the sum in 0..1; octaves must be
    // at least 1.
    return sum / total;
}

// Distances to the nearest and second-nearest of cells x cells jittered points, wrapping.
void cells(double x, double y, int count, uint32_t seed, double& d1, double& d2, int& id) {
    const double size = double(N) / count;
    d1 = d2 = 1e9;
    id = 0;
    // The cast rounds down only for coordinates that aren't negative, as the painters' are.
    const int cx = static_cast<int>(x / size), cy = static_cast<int>(y / size);
    for (int j = cy - 2; j <= cy + 2; j++)
        for (int i = cx - 2; i <= cx + 2; i++) {
            // Only the index is wrapped, not the position: a cell left of the tile borrows the
            // jitter and id of the last column but stays at its own place, so shapes and their
            // tones continue across the edge.
            const int wi = ((i % count) + count) % count, wj = ((j % count) + count) % count;
            // Jitter of 0.15..0.85 keeps points off the cell borders; points of side neighbours
            // stay at least 0.3 cells apart.
            const double jx = 0.15 + 0.7 * lattice(wi, wj, count, seed);
            const double jy = 0.15 + 0.7 * lattice(wi, wj, count, seed + 7);
            const double px = (i + jx) * size, py = (j + jy) * size;
            const double d = std::hypot(x - px, y - py);
            // The old nearest distance must move to d2 before d1 is overwritten. d2 - d1 falls to
            // 0 midway between two points, which is how painters find cracks and joints.
            if (d < d1)
                d2 = d1, d1 = d, id = wj * count + wi;
            else if (d < d2)
                d2 = d;
        }
}

using Painter = std::function<Rgb(int x, int y)>;

TextureArt paint(const char* name, const Painter& painter) {
    TextureArt t{name, std::vector<uint16_t>(N * N)};
    for (int y = 0; y < N; y++)
        for (int x = 0; x < N; x++) {
            // The zero test has to look at the converted value, because a colour such as (1, 1, 1)
            // also rounds to 0.
            uint16_t v = toRgb565(painter(x, y));
            // The handheld draws texel 0 as transparent; these textures are solid.
            if (v == 0) v = 0x0841;
            t.texels[y * N + x] = v;
        }
    return t;
}

Rgb brick(int x, int y) {
    const int row = y / 8, shift = row % 2 ? 8 : 0;
    // Odd rows move by half a brick. Wrapping before the division gives both halves of a brick cut
    // by the tile edge the same col: in row 1, x = 28 and x = 0 both fall in col 0.
    const int bx = (x + shift) % N, col = bx / 16;
    const bool mortar = y % 8 == 7 || bx % 16 == 15;
    const double grain = fbm(x, y, 8, 3, 11);
    if (mortar) return shade(rgb(178, 170, 156), 0.8 + 0.3 * grain);
    // Period 64 is larger than any col or row, so the lattice serves as a plain table with one
    // tone per brick.
    const double tone = 0.78 + 0.3 * lattice(col, row, 64, 5);
    Rgb c = shade(rgb(168, 64, 44), tone * (0.82 + 0.35 * grain));
    if (y % 8 == 0 || bx % 16 == 0) c = shade(c, 1.15); // the lit top and left edge
    // Texels 7 and 15 are mortar, so 6 and 14 are the last ones of the brick's face.
    if (y % 8 == 6 || bx % 16 == 14) c = shade(c, 0.8);
    return c;
}

Rgb stone(int x, int y) {
    double d1, d2;
    int id;
    cells(x, y, 4, 21, d1, d2, id);
    const double edge = d2 - d1;
    const double grain = fbm(x, y, 8, 3, 23);
    // id runs from 0 to 15 and picks one tone for the whole stone; the grain varies it by at most
    // 0.125 either way.
    Rgb c = shade(rgb(138, 136, 130), 0.75 + 0.35 * lattice(id, 0, 64, 29) + 0.25 * (grain - 0.5));
    if (edge < 1.2) return shade(rgb(52, 50, 48), 0.8 + 0.4 * grain);
    // Between joint and face lies a darker rim, which makes the stone look rounded.
    if (edge < 2.2) c = shade(c, 0.8);
    return c;
}

Rgb wood(int x, int y) {
    const double warp = fbm(x, y, 4, 3, 31) * 6.0;
    // Five whole waves fit across the tile, so the rings meet at its left and right edges; the
    // warp bends them by up to 6 texels.
    const double rings = std::sin((x + warp) * 2 * Pi * 5 / N);
    // Scaling y by 0.125 spreads each lattice value over eight rows, which gives thin upright
    // fibres.
    const double fibre = noise(x, y * 0.125, 32, 33);
    const double t = 0.5 + 0.3 * rings + 0.2 * (fibre - 0.5);
    return mix(rgb(112, 66, 30), rgb(196, 138, 78), t);
}

Rgb planks(int x, int y) {
    const int plank = y / 8;
    // Each plank shifts its grain sideways by its own amount, so that neighbouring planks don't
    // show one continuous pattern.
    const int offset = static_cast<int>(lattice(plank, 0, 4, 41) * 32);
    const double fibre = fbm((x + offset) % N, y, 4, 3, 43);
    const double streak = noise((x + offset) % N, y * 0.25, 32, 45);
    Rgb c = mix(rgb(120, 78, 40), rgb(176, 122, 70), 0.35 * fibre + 0.65 * streak);
    c = shade(c, 0.88 + 0.2 * lattice(plank, 1, 4, 47));
    if (y % 8 == 7) return shade(c, 0.45);
    if (y % 8 == 0) c = shade(c, 1.12);
    const int nail = (plank % 2) ? 4 : 20;
    if (y % 8 == 3 && (x == nail || x == nail + 12)) return rgb(70, 66, 62);
    return c;
}

Rgb grass(int x, int y) {
    const double base = fbm(x, y, 4, 3, 51);
    // Neighbouring columns are unrelated while values change slowly down the rows, so the noise
    // reads as upright blades.
    const double blade = noise(x, y * 0.25, 32, 53);
    const double t = 0.4 * base + 0.6 * blade;
    Rgb c = mix(rgb(40, 100, 28), rgb(120, 190, 60), t);
    // About one texel in 17 becomes a bright tip.
    if (hash(x, y, 55) % 17 == 0) c = mix(c, rgb(200, 230, 120), 0.5);
    return c;
}

Rgb water(int x, int y) {
    // The phase makes one whole turn across the tile and two down it, so the wave closes at every
    // edge; the noise only bends it.
    const double w1 = std::sin((x + 2 * y) * 2 * Pi / 32 + fbm(x, y, 4, 2, 61) * 4);
    const double w2 = std::sin((x - y) * 2 * Pi * 2 / 32 + fbm(x, y, 4, 2, 63) * 3);
    const double t = 0.5 + 0.25 * w1 + 0.25 * w2;
    Rgb c = mix(rgb(16, 60, 130), rgb(50, 130, 200), t);
    // Only crests above 0.9 get a highlight. t can't exceed 1, so the white share rises from 0 to
    // at most 0.6.
    if (t > 0.9) c = mix(c, rgb(200, 235, 255), (t - 0.9) * 6);
    return c;
}

Rgb metal(int x, int y) {
    const double brush = noise(x * 0.125, y, 32, 71) * 0.6 + noise(x, y, 8, 73) * 0.4;
    Rgb c = mix(rgb(120, 126, 134), rgb(186, 192, 200), brush);
    const int px = x % 16, py = y % 16;
    // The light edges are tested first, so they win at a panel's mixed corners such as (0, 15).
    if (px == 0 || py == 0) return rgb(214, 220, 228);
    if (px == 15 || py == 15) return rgb(70, 74, 82);
    const int rx = px < 8 ? 3 : 12, ry = py < 8 ? 3 : 12;
    const int dx = px - rx, dy = py - ry;
    // The limit 2 takes in the full 3x3 block around the rivet's centre; its three upper-left
    // texels are light and the other six dark.
    if (dx * dx + dy * dy <= 2) {
        if (dx + dy < 0) return rgb(228, 232, 238);
        return rgb(84, 88, 96);
    }
    return c;
}

Rgb checker(int x, int y) {
    const bool light = ((x / 8) + (y / 8)) % 2 == 0;
    Rgb c = light ? rgb(226, 226, 220) : rgb(40, 44, 52);
    // A texel on both a lit and a shaded edge, such as (0, 7), gets both factors: 1.1 * 0.82 is
    // about 0.9.
    if (x % 8 == 0 || y % 8 == 0) c = shade(c, 1.1);
    if (x % 8 == 7 || y % 8 == 7) c = shade(c, 0.82);
    return c;
}

Rgb roofTiles(int x, int y) {
    // Rows of round-bottomed clay tiles, each row overlapping the one below.
    const int row = y / 8, shift = row % 2 ? 4 : 0;
    const int tx = (x + shift) % 8, ty = y % 8;
    // Runs from -0.875 to 0.875 over the 8 texels, so curve is about 0.98 in the middle and 0.23
    // at the sides, which shades the tile like an arch.
    const double across = (tx - 3.5) / 4.0;
    const double curve = 1.0 - across * across;
    double light = 0.72 + 0.38 * curve + 0.15 * (fbm(x, y, 8, 2, 81) - 0.5);
    if (ty >= 6 && std::fabs(tx - 3.5) > 2.5 + (ty - 6)) light = 0.4; // the rounded foot
    if (ty == 7) light *= 0.6;
    const double tone = 0.9 + 0.2 * lattice((x + shift) / 8, row, 64, 83);
    return shade(rgb(184, 76, 48), light * tone);
}

Rgb marble(int x, int y) {
    const double warp = fbm(x, y, 4, 4, 91) * 10.0;
    // The absolute value folds the wave, so a vein lies wherever the sine crosses zero, twice per
    // 32 texels of x + y.
    const double vein = std::fabs(std::sin((x + y + warp) * 2 * Pi / 32));
    // The small exponent lifts low values quickly (0.1 becomes about 0.45), which leaves only
    // narrow dark veins.
    const double t = std::pow(vein, 0.35);
    Rgb c = mix(rgb(96, 100, 112), rgb(236, 234, 228), t);
    return shade(c, 0.95 + 0.1 * noise(x, y, 16, 93));
}

Rgb sand(int x, int y) {
    const double ripple = std::sin((y + fbm(x, y, 4, 2, 101) * 6) * 2 * Pi * 4 / N);
    // The hash is used without smoothing, so every texel is a separate grain.
    const double grain = (hash(x, y, 103) % 100) / 100.0;
    const double t = 0.5 + 0.2 * ripple + 0.25 * (grain - 0.5);
    return mix(rgb(178, 146, 92), rgb(236, 210, 150), t);
}

Rgb lava(int x, int y) {
    // Dark crust plates floating on glowing rock that shows through the cracks.
    double d1, d2;
    int id;
    cells(x, y, 4, 111, d1, d2, id);
    const double edge = d2 - d1;
    const double crust = fbm(x, y, 8, 2, 113);
    Rgb c = mix(rgb(34, 20, 18), rgb(78, 44, 34), crust * (0.7 + 0.3 * lattice(id, 2, 64, 115)));
    // 1 in the middle of a crack, falling to 0 where the distances differ by 2.4.
    const double heat = std::clamp(1.0 - edge / 2.4, 0.0, 1.0);
    // heat sets how much glow covers the crust, its square how yellow the glow is: at 0.5 half the
    // crust remains and the glow is a quarter yellow.
    if (heat > 0) c = mix(c, mix(rgb(230, 70, 10), rgb(255, 226, 110), heat * heat), heat);
    return c;
}

Rgb ice(int x, int y) {
    double d1, d2;
    int id;
    // Three cells a side give nine large plates.
    cells(x, y, 3, 121, d1, d2, id);
    const double frost = fbm(x, y, 4, 3, 123);
    Rgb c = mix(rgb(150, 200, 230), rgb(226, 244, 252), frost);
    if (d2 - d1 < 0.8)
        c = mix(c, rgb(255, 255, 255), 0.7);
    else if (d2 - d1 < 1.6)
        c = shade(c, 0.9);
    return c;
}

Rgb leaves(int x, int y) {
    double d1, d2;
    int id;
    cells(x, y, 6, 131, d1, d2, id);
    // Brightness follows the distance to the leaf's own point, from 1 at the point down to 0 at
    // 3.2 texels, unlike the crack patterns that use d2 - d1.
    const double leaf = std::clamp(1.0 - d1 / 3.2, 0.0, 1.0);
    const double tone = lattice(id, 1, 64, 133);
    Rgb c = mix(rgb(20, 52, 18), mix(rgb(60, 130, 40), rgb(130, 180, 50), tone), leaf);
    if (d2 - d1 < 0.7) c = shade(c, 0.6);
    return c;
}

Rgb floorTiles(int x, int y) {
    const int tx = x % 16, ty = y % 16;
    if (tx == 15 || ty == 15) return rgb(150, 150, 140);
    const bool blue = ((x / 16) + (y / 16)) % 2 == 1;
    Rgb c = blue ? rgb(70, 110, 170) : rgb(232, 230, 220);
    if (tx == 0 || ty == 0) c = shade(c, 1.08);
    if (tx == 14 || ty == 14) c = shade(c, 0.85);
    // The face covers texels 0..14, so 7 is its exact middle; the diamond there has 13 texels and
    // appears on light tiles only.
    const int dx = tx - 7, dy = ty - 7;
    if (!blue && std::abs(dx) + std::abs(dy) <= 2) c = rgb(70, 110, 170);
    return shade(c, 0.96 + 0.06 * noise(x, y, 8, 141));
}

Rgb window(int x, int y) {
    // A white frame with a cross bar and four panes of sky reflected in the glass.
    const bool frame =
        x <= 2 || x >= 29 || y <= 2 || y >= 29 || x == 15 || x == 16 || y == 15 || y == 16;
    if (frame) {
        // The light outer edge is tested before the dark one and therefore owns the corners (0,
        // 31) and (31, 0).
        if (x == 0 || y == 0) return rgb(250, 250, 246);
        if (x == 31 || y == 31) return rgb(150, 150, 146);
        return rgb(226, 226, 218);
    }
    // The remainder restarts the sky gradient and the diagonal glint in each pane.
    const double t = (y % 16) / 15.0;
    Rgb c = mix(rgb(140, 196, 236), rgb(40, 84, 140), t);
    const int diag = (x % 16) + (y % 16);
    if (diag >= 9 && diag <= 11) c = mix(c, rgb(255, 255, 255), 0.45);
    return c;
}

Rgb rust(int x, int y) {
    const double patch = fbm(x, y, 4, 4, 151);
    const double speck = (hash(x, y, 153) % 100) / 100.0;
    Rgb c = mix(rgb(96, 44, 20), rgb(200, 106, 40), patch * 0.8 + speck * 0.2);
    // Low patches show grey metal. At 0.32 the mix is all rust and at 0.16 half, so the patches
    // have no hard rim.
    if (patch < 0.32) c = mix(rgb(104, 106, 110), c, patch / 0.32);
    return c;
}

Rgb hazard(int x, int y) {
    // The stripes repeat every 16 texels, which divides 32, so they run on into the next tile.
    const bool yellow = ((x + y) % 16) < 8;
    Rgb c = yellow ? rgb(246, 196, 20) : rgb(30, 30, 30);
    return shade(c, 0.9 + 0.15 * fbm(x, y, 8, 2, 161));
}

Rgb concrete(int x, int y) {
    const double base = fbm(x, y, 4, 4, 171);
    Rgb c = mix(rgb(112, 112, 108), rgb(168, 168, 162), base);
    // One draw decides both cases, so a texel is never a pit and a light speck at once; each comes
    // up about once in 41.
    const uint32_t h = hash(x, y, 173) % 41;
    if (h == 0) c = shade(c, 0.6);
    if (h == 1) c = shade(c, 1.2);
    return c;
}

Rgb fabric(int x, int y) {
    // A twill weave: threads cross in diagonal steps.
    const bool warp = ((x + y / 2) % 4) < 2;
    // The comparisons count as 0 or 1 and lighten every second texel along the thread by 0.1.
    const double thread = warp ? 0.9 + 0.1 * ((y % 2) == 0) : 0.7 + 0.1 * ((x % 2) == 0);
    return shade(rgb(170, 40, 60), thread * (0.9 + 0.2 * fbm(x, y, 4, 2, 181)));
}

Rgb dirt(int x, int y) {
    const double base = fbm(x, y, 4, 4, 191);
    Rgb c = mix(rgb(72, 48, 30), rgb(130, 94, 60), base);
    double d1, d2;
    int id;
    cells(x, y, 4, 193, d1, d2, id);
    // Every other cell holds a pebble, lit from the upper left.
    if (lattice(id, 3, 64, 195) < 0.5 && d1 < 2.8) {
        // A lattice row and seed of their own keep a pebble's tone independent of the draw that
        // placed it.
        const double tone = 0.75 + 0.3 * lattice(id, 4, 64, 197);
        // The factor falls from 1.15 at the pebble's centre to 0.85 at its rim, 2.8 texels out.
        c = shade(rgb(150, 140, 126), tone * (1.15 - 0.3 * d1 / 2.8));
    }
    return c;
}

Rgb circuit(int x, int y) {
    Rgb c = shade(rgb(24, 96, 48), 0.9 + 0.15 * noise(x, y, 8, 201));
    const bool trackH = (y == 5 || y == 21) && (x < 12 || x > 18);
    const bool trackV = (x == 9 || x == 25) && (y > 5 && y < 21);
    const bool trackD = (x - y == 12) && x > 18;
    const auto pad = [&](int px, int py) { return std::abs(x - px) <= 1 && std::abs(y - py) <= 1; };
    // Pads are tested before tracks because some, such as (9, 21), lie on them and must stay whole
    // 3x3 squares.
    if (pad(9, 21) || pad(25, 5) || pad(14, 13) || pad(4, 28))
        return (x + y) % 2 ? rgb(220, 190, 90) : rgb(190, 160, 70);
    if (trackH || trackV || trackD) return rgb(200, 176, 80);
    if (x >= 12 && x <= 18 && y >= 25 && y <= 30)
        return y == 25 ? rgb(60, 60, 66) : rgb(34, 34, 38);
    return c;
}

} // namespace

// Nothing is cached: each call paints all textures again and returns them in the order listed.
std::vector<TextureArt> makeTextures() {
    // No name may begin with "e": the designer's list reader ends the list at a word that
    // starts like its end marker.
    return {
        paint("brick.raw", brick),        paint("stone.raw", stone),
        paint("wood.raw", wood),          paint("planks.raw", planks),
        paint("rooftile.raw", roofTiles), paint("window.raw", window),
        paint("grass.raw", grass),        paint("water.raw", water),
        paint("metal.raw", metal),        paint("checker.raw", checker),
        paint("marble.raw", marble),      paint("sand.raw", sand),
        paint("lava.raw", lava),          paint("ice.raw", ice),
        paint("leaves.raw", leaves),      paint("floortile.raw", floorTiles),
        paint("rust.raw", rust),          paint("hazard.raw", hazard),
        paint("concrete.raw", concrete),  paint("fabric.raw", fabric),
        paint("dirt.raw", dirt),          paint("circuit.raw", circuit),
    };
}
