// A plain, slow model of the triangle rasteriser for the tests to compare against. It follows
// the rules step by step with exact integer arithmetic and no tables: every quotient is a
// division, every edge is walked row by row over all its rows, every span pixel by pixel, and
// each pixel is dropped when it falls off the screen. It keeps as many rows and columns as a
// triangle has, so it also models triangles beyond the engine's tables.
//
// Beyond the tables it models the engine's chosen rules: edge steps and span steps wider than
// 639 pixels or larger than 639 texels are exact quotients, and a span up to 639 pixels wide
// reads the flat 480-column table as if the table went on by its own rule.
#ifndef OSTRA_TEST_REFERENCE_H
#define OSTRA_TEST_REFERENCE_H

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace ref {

struct Corner {
    int64_t x, y;
    int32_t u, v;
};

struct Entry {
    int64_t x;
    uint32_t u, v;
};

// What the engine reads from its settings and the texture store for one triangle.
struct Settings {
    int64_t loX = 0, loY = 0, hiX = 319, hiY = 239;
    bool desktop = true;
    bool textured = false;
    uint16_t colour = 0;
    const uint16_t* texels = nullptr; // 32 x 32, row by row
};

struct Result {
    bool drawn = false;
    int64_t top = 0; // screen row of list entry 0
    std::vector<Entry> left, right;
};

// d / n in 16.16, rounded down; 0 where d or n is 0.
inline int64_t quotient(uint64_t d, uint64_t n) {
    return d == 0 || n == 0 ? 0 : static_cast<int64_t>((d * 65536) / n);
}

// The span step's table entry: a 480-column table of i / j laid out row after row, read at
// d * 480 + w for spans up to 639 wide; wider spans or larger changes take d / w.
inline int64_t flatTableEntry(uint64_t d, uint64_t w) {
    if (d > 639 || w > 639) return quotient(d, w);
    const uint64_t index = d * 480 + w;
    return quotient(index / 480, index % 480);
}

inline void walk(std::vector<Entry>& list, const Corner& p, const Corner& q, int64_t r0, int64_t r1,
                 int64_t n) {
    auto signedStep = [n](int64_t from, int64_t to) {
        const int64_t d = to > from ? to - from : from - to;
        const int64_t s = quotient(static_cast<uint64_t>(d), static_cast<uint64_t>(n));
        return to < from ? -s : s;
    };
    const int64_t dx = signedStep(p.x, q.x);
    const uint32_t du = static_cast<uint32_t>(signedStep(p.u, q.u));
    const uint32_t dv = static_cast<uint32_t>(signedStep(p.v, q.v));
    int64_t x = p.x * 65536;
    uint32_t u = static_cast<uint32_t>(p.u) << 16, v = static_cast<uint32_t>(p.v) << 16;
    for (int64_t r = r0; r <= r1; r++) {
        // Floor division by 65536, as an arithmetic shift gives it.
        const int64_t whole = x >= 0 ? x / 65536 : -((-x + 65535) / 65536);
        list[static_cast<size_t>(r)] = {whole, u, v};
        x += dx;
        u += du;
        v += dv;
    }
}

// a / b = floor part plus remainder, the remainder in 0 .. b - 1 (b > 0).
inline void divide(int64_t a, int64_t b, int64_t& q, int64_t& r) {
    q = a / b;
    r = a % b;
    if (r < 0) q -= 1, r += b;
}

// The sign of a / b - c / d for b, d > 0, exactly and without products: the whole parts first,
// then the fractions left over, compared through their reciprocals.
inline int compareFractions(int64_t a, int64_t b, int64_t c, int64_t d) {
    int64_t qa, ra, qc, rc;
    divide(a, b, qa, ra);
    divide(c, d, qc, rc);
    if (qa != qc) return qa < qc ? -1 : 1;
    if (ra == 0 || rc == 0) return ra == rc ? 0 : ra == 0 ? -1 : 1;
    // ra / b against rc / d is d / rc against b / ra.
    return compareFractions(d, rc, b, ra);
}

// Where b lies against the line through a and c at b's row: 1 right of it, -1 left, 0 on it.
// a is the top corner and c lies below it, so the line's x at row yB is
// xA + (xC - xA) (yB - yA) / (yC - yA); b lies right of it when
// (xB - xA) / (yB - yA) > (xC - xA) / (yC - yA), for yB > yA.
inline int sideOfLine(const Corner& a, const Corner& b, const Corner& c) {
    if (b.y == a.y) return b.x > a.x ? 1 : b.x < a.x ? -1 : 0;
    return compareFractions(b.x - a.x, b.y - a.y, c.x - a.x, c.y - a.y);
}

// The set-up and edge walk: corners, rejection, sort by row, the eleven shapes in order.
inline Result edges(Corner c1, Corner c2, Corner c3) {
    Result out;
    if (c1.x == c2.x && c2.x == c3.x) return out;
    if (c1.y == c2.y && c2.y == c3.y) return out;
    Corner t;
    if (c2.y < c1.y) t = c1, c1 = c2, c2 = t;
    if (c3.y < c2.y) t = c2, c2 = c3, c3 = t;
    if (c2.y < c1.y) t = c1, c1 = c2, c2 = t;
    Corner a = c1, b = c2, c = c3;
    const int64_t hAB = b.y - a.y, hAC = c.y - a.y;
    out.drawn = true;
    out.top = a.y;
    out.left.assign(static_cast<size_t>(hAC + 1), Entry{0, 0, 0});
    out.right = out.left;
    std::vector<Entry>& L = out.left;
    std::vector<Entry>& R = out.right;
    auto AB = [&](std::vector<Entry>& l) { walk(l, a, b, 0, hAB, hAB); };
    auto BC = [&](std::vector<Entry>& l) { walk(l, b, c, hAB, hAC, hAC - hAB); };
    auto AC = [&](std::vector<Entry>& l) { walk(l, a, c, 0, hAC, hAC); };
    const int64_t xA = a.x, xB = b.x, xC = c.x;
    // In cases 1 and 6 the chain goes to the side of the long edge on which B lies (to the
    // x order of A and B where B lies on it).
    const int side = sideOfLine(a, b, c);
    if (xA < xB && xB < xC && side >= 0) { // 1
        AC(L), AB(R), BC(R);
    } else if (xA < xB && xB < xC) { // 1, B left of the long edge: the walks of 3
        AB(L), BC(L), AC(R);
    } else if (xA < xC && xC < xB) { // 2
        AC(L), AB(R), BC(R);
    } else if (xB < xA && xA < xC) { // 3
        AB(L), BC(L), AC(R);
    } else if (xB < xC && xC < xA) { // 4
        AB(L), BC(L), AC(R);
    } else if (xC < xA && xA < xB) { // 5
        AC(L), AB(R), BC(R);
    } else if (xC < xB && xB < xA && side <= 0) { // 6
        AB(L), BC(L), AC(R);
    } else if (xC < xB && xB < xA) { // 6, B right of the long edge: the walks of 1
        AC(L), AB(R), BC(R);
    } else if (a.y == b.y) { // 7
        if (b.x < a.x) {
            std::swap(a.x, b.x), std::swap(a.u, b.u), std::swap(a.v, b.v);
        }
        AC(L), BC(R);
    } else if (b.y == c.y) { // 8
        if (c.x < b.x) {
            std::swap(b.x, c.x), std::swap(b.u, c.u), std::swap(b.v, c.v);
        }
        AB(L), AC(R);
    } else if (xB == xC) { // 9
        std::vector<Entry>& S = xA < xB ? R : L;
        std::vector<Entry>& O = xA < xB ? L : R;
        AB(S), BC(S), AC(O);
    } else if (xA == xC) { // 10
        std::vector<Entry>& S = xB < xA ? L : R;
        std::vector<Entry>& O = xB < xA ? R : L;
        AB(S), BC(S), AC(O);
    } else { // 11: xA == xB
        std::vector<Entry>& S = xC < xA ? R : L;
        std::vector<Entry>& O = xC < xA ? L : R;
        AC(O), BC(S), AB(S);
    }
    return out;
}

// A 320 x 240 picture the reference paints into.
struct Picture {
    std::vector<uint16_t> pixels = std::vector<uint16_t>(320 * 240, 0);
    uint16_t& at(int x, int y) { return pixels[static_cast<size_t>(y * 320 + x)]; }
    void put(int64_t x, int64_t y, uint16_t colour) {
        if (x >= 0 && x < 320 && y >= 0 && y < 240)
            at(static_cast<int>(x), static_cast<int>(y)) = colour;
    }
};

// The span fill of every row of an edge-walked triangle, opaque only.
inline void fill(const Result& e, const Settings& s, Picture& picture) {
    if (!e.drawn) return;
    for (size_t r = 0; r < e.left.size(); r++) {
        const int64_t y = e.top + static_cast<int64_t>(r);
        if (!(s.loY < y && y < s.hiY)) continue;
        const Entry& l = e.left[r];
        const Entry& rt = e.right[r];
        if (!s.textured) {
            const int64_t xl = l.x > s.loX ? l.x : s.loX;
            const int64_t xr = rt.x < s.hiX ? rt.x : s.hiX;
            if (xl < xr)
                for (int64_t x = std::max<int64_t>(xl, 0); x <= std::min<int64_t>(xr, 319); x++)
                    picture.put(x, y, s.colour);
            continue;
        }
        int64_t xl = l.x, xr = rt.x;
        uint32_t ul = l.u, vl = l.v;
        const uint32_t ur = rt.u, vr = rt.v;
        const uint64_t w = static_cast<uint64_t>(xl > xr ? xl - xr : xr - xl);
        uint32_t du = static_cast<uint32_t>(flatTableEntry((ul > ur ? ul - ur : ur - ul) >> 16, w));
        uint32_t dv = static_cast<uint32_t>(flatTableEntry((vl > vr ? vl - vr : vr - vl) >> 16, w));
        if (ul > ur) du = 0u - du;
        if (vl > vr) dv = 0u - dv;
        const int64_t clipLeft = s.desktop ? 0 : s.loX;
        const int64_t clipRight = s.desktop ? 319 : s.hiX;
        if (xl < clipLeft) {
            ul += static_cast<uint32_t>(clipLeft - xl) * du;
            vl += static_cast<uint32_t>(clipLeft - xl) * dv;
            xl = clipLeft;
        }
        if (xr > clipRight) xr = clipRight;
        if (!(xl < xr)) continue;
        // Pixels off the screen's left edge only move u and v on; skip them in one go.
        if (xl < 0) {
            ul += static_cast<uint32_t>(-xl) * du;
            vl += static_cast<uint32_t>(-xl) * dv;
            xl = 0;
        }
        for (int64_t x = xl; x <= std::min<int64_t>(xr, 319); x++) {
            uint32_t tu = ul >> 16, tv = vl >> 16;
            if (tu > 31) tu = 31;
            if (tv > 31) tv = 31;
            const uint16_t texel = s.texels[tv * 32 + tu];
            if (s.desktop || texel != 0) picture.put(x, y, texel);
            ul += du;
            vl += dv;
        }
    }
}

} // namespace ref

#endif
