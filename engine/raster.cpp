// The triangle rasteriser. One call fills one triangle: the corners are sorted by row, the
// triangle's shape decides which edges bound it on the left and on the right, the edges are
// walked into the edge lists Left and Right, and every row between the two is filled with the
// flat colour or with texels, opaque or blended.
//
// Positions are whole pixels; x along an edge and u, v everywhere are 16.16. Every start value
// is one Space32 lookup and every step one Gap3D lookup while the numbers lie inside those
// tables (corner x, u and v in 0..639, at most 240 rows). Triangles beyond that are still
// drawn, clipped: where an index would leave a table, the value the table would hold is
// computed instead, and only the rows that can be painted are walked.
#include "internal.h"
#include "primitives.h"
#include "swap.h"

#include <algorithm>
#include <cstring>
#include <limits>

Edge3D Left[240];
Edge3D Right[240];

namespace {

constexpr int ListRows = 240;
constexpr uint32_t TableSpan = 640; // entries of Space32, rows of Gap3D
constexpr uint32_t GapColumns = Gap3DColumns;

// The desktop's drawing calls take the target surface first; the handheld's take none.
#if OSTRA_DESKTOP
#define TARGET_ARG target,
#else
#define TARGET_ARG
#endif

struct Corner {
    int x, y, u, v;
};

// The rows of the current triangle that the edge lists hold: list entry i is triangle row
// first + i. A triangle of up to 240 rows keeps all of them (first = 0); a taller one keeps the
// 240 rows from its first row that can be painted.
struct ListWindow {
    int64_t first, last;
};

// What the fill of one triangle reads from the settings, taken once when the call starts.
struct Fill {
    bool blend;
    int alpha;                         // clamped to 0..100, the rows of ALPHA
    const int32_t *alphaIn, *alphaOut; // ALPHA[alpha] and ALPHA[100 - alpha]
    uint16_t key;                      // the colour key, which blends nothing
    uint16_t colour;
    const uint16_t* texels;        // the texture slot, or null for a flat fill
    const uint16_t* rows[32];      // its texel rows
    int64_t boundLeft, boundRight; // columns of the flat clip: the render bounds
    int64_t clipLeft, clipRight;   // columns of the textured clip
};

int32_t clampTo32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// ---------------------------------------------------------------------------------------------
// Edge walking
// ---------------------------------------------------------------------------------------------

// Space32[i] as a start value for u and v; outside the table the same i << 16, in 32 bits.
uint32_t fixedTexel(int i) {
    const uint32_t n = static_cast<uint32_t>(i);
    return n < TableSpan ? static_cast<uint32_t>(Space32[n]) : n << 16;
}

// Space32[i] as a start value for x; outside the table in 64 bits, so that any corner column
// keeps its place.
int64_t fixedColumn(int i) {
    const uint32_t n = static_cast<uint32_t>(i);
    return n < TableSpan ? Space32[n] : int64_t{i} * 65536;
}

// Gap3D[d * 480 + n], the step of a change d spread over n rows. Beyond the table (d above 639
// or n above 479, both only for triangles outside the tables' limits) the quotient d / n it
// would hold, exact in 64 bits: d < 2^32, so d << 16 fits.
int64_t edgeGap(uint64_t d, int64_t n) {
    if (d < TableSpan && n < GapColumns) return Gap3D[d * GapColumns + n];
    return n == 0 ? 0 : static_cast<int64_t>((d << 16) / static_cast<uint64_t>(n));
}

// The signed step from one corner value to another over n rows.
int64_t edgeStep(int from, int to, int64_t n) {
    const int64_t change = int64_t{to} - from;
    const int64_t step = edgeGap(static_cast<uint64_t>(change < 0 ? -change : change), n);
    return change < 0 ? -step : step;
}

// Walks the edge p -> q into list over triangle rows r0..r1, the change spread over n rows.
// Only the rows inside the window are stored; the first of them gets the value the walk would
// have reached there (k steps of at most change / n each never pass the whole change, so the
// 64-bit x cannot overflow). u and v run in 32 bits and wrap as the stored words do.
void walkEdge(Edge3D* list, const Corner& p, const Corner& q, int64_t r0, int64_t r1, int64_t n,
              const ListWindow& window) {
    const int64_t from = std::max(r0, window.first), to = std::min(r1, window.last);
    if (from > to) return;
    const int64_t xStep = edgeStep(p.x, q.x, n);
    const uint32_t uStep = static_cast<uint32_t>(edgeStep(p.u, q.u, n));
    const uint32_t vStep = static_cast<uint32_t>(edgeStep(p.v, q.v, n));
    const int64_t k = from - r0;
    int64_t x = fixedColumn(p.x) + k * xStep;
    uint32_t u = fixedTexel(p.u) + static_cast<uint32_t>(k) * uStep;
    uint32_t v = fixedTexel(p.v) + static_cast<uint32_t>(k) * vStep;
    Edge3D* entry = list + (from - window.first);
    Edge3D* end = list + (to - window.first);
    for (; entry <= end; entry++) {
        entry->X = static_cast<int32_t>(x >> 16);
        entry->U = static_cast<int32_t>(u);
        entry->V = static_cast<int32_t>(v);
        x += xStep;
        u += uStep;
        v += vStep;
    }
}

void exchange(Corner& a, Corner& b) {
    swap(&a.x, &b.x);
    swap(&a.y, &b.y);
    swap(&a.u, &b.u);
    swap(&a.v, &b.v);
}

// The side of the long edge a -> c on which b lies, on the y-down screen: 1 right, -1 left,
// 0 on it. That is the sign of (xB - xA)(yC - yA) - (xC - xA)(yB - yA) (a lies on the top row,
// so yB - yA and yC - yA are never negative). Each product is formed from the magnitudes in
// unsigned 64 bits, where it is exact for any 32-bit corners.
int sideOfLongEdge(const Corner& a, const Corner& b, const Corner& c) {
    const int64_t dxB = int64_t{b.x} - a.x, dxC = int64_t{c.x} - a.x;
    const uint64_t dyB = static_cast<uint64_t>(int64_t{b.y} - a.y);
    const uint64_t dyC = static_cast<uint64_t>(int64_t{c.y} - a.y);
    auto sign = [](int64_t v) { return (v > 0) - (v < 0); };
    auto magnitude = [](int64_t v) { return static_cast<uint64_t>(v < 0 ? -v : v); };
    // sign(dxB * dyC) and sign(dxC * dyB), then the magnitudes when the signs agree.
    const int first = dyC == 0 ? 0 : sign(dxB), second = dyB == 0 ? 0 : sign(dxC);
    if (first != second) return first > second ? 1 : -1;
    if (first == 0) return 0;
    const uint64_t p = magnitude(dxB) * dyC, q = magnitude(dxC) * dyB;
    if (p == q) return 0;
    return (p > q) == (first > 0) ? 1 : -1;
}

// The top corner a, the middle b and the bottom c decide which list each edge goes to, and the
// order of the walks: where the chain a -> b -> c meets at row hAB, the later walk wins.
void walkEdges(Corner a, Corner b, Corner c, const ListWindow& window) {
    const int64_t hAB = int64_t{b.y} - a.y, hAC = int64_t{c.y} - a.y;
    auto walkAB = [&](Edge3D* list) { walkEdge(list, a, b, 0, hAB, hAB, window); };
    auto walkBC = [&](Edge3D* list) { walkEdge(list, b, c, hAB, hAC, hAC - hAB, window); };
    auto walkAC = [&](Edge3D* list) { walkEdge(list, a, c, 0, hAC, hAC, window); };
    auto otherList = [](Edge3D* list) { return list == Right ? Left : Right; };

    if (a.x != b.x && b.x != c.x && a.x != c.x) {
        // Three different columns. Where b lies between a and c in x, the chain goes to the
        // side of the long edge on which b lies; where b lies outside, xA and xB already say
        // which side that is. A chain on the wrong side would leave Left right of Right on
        // every row and drop the whole triangle.
        const bool between = (a.x < b.x) == (b.x < c.x);
        const int side = between ? sideOfLongEdge(a, b, c) : 0;
        Edge3D* chain = side > 0 ? Right : side < 0 ? Left : a.x < b.x ? Right : Left;
        walkAC(otherList(chain));
        walkAB(chain);
        walkBC(chain);
    } else if (a.y == b.y) {
        // Flat top: a -> b is not walked.
        if (b.x < a.x) {
            swap(&a.x, &b.x);
            swap(&a.u, &b.u);
            swap(&a.v, &b.v);
        }
        walkAC(Left);
        walkBC(Right);
    } else if (b.y == c.y) {
        // Flat bottom: b -> c is not walked.
        if (c.x < b.x) {
            swap(&b.x, &c.x);
            swap(&b.u, &c.u);
            swap(&b.v, &c.v);
        }
        walkAB(Left);
        walkAC(Right);
    } else if (b.x == c.x) {
        // b -> c is vertical; the chain lies on the side away from a.
        Edge3D* chain = a.x < b.x ? Right : Left;
        walkAB(chain);
        walkBC(chain);
        walkAC(otherList(chain));
    } else if (a.x == c.x) {
        // a -> c is vertical.
        Edge3D* chain = b.x < a.x ? Left : Right;
        walkAB(chain);
        walkBC(chain);
        walkAC(otherList(chain));
    } else {
        // a -> b is vertical, and walked last.
        Edge3D* chain = c.x < a.x ? Right : Left;
        walkAC(otherList(chain));
        walkBC(chain);
        walkAB(chain);
    }
}

// ---------------------------------------------------------------------------------------------
// Span filling
// ---------------------------------------------------------------------------------------------

// Gap3D[d * 480 + w], the texture step of a whole-texel change d across a row w pixels wide.
// Rows up to 639 pixels read the flat table as it lies, so a row wider than 479 pixels reads
// the next difference's entry (d + 1 over w - 480); where that passes the table's end (d = 639)
// it gets the entry a 641st row would hold by the same rule, 640 / (w - 480), 0 for w = 480.
// Wider rows and larger changes (beyond the tables' limits) get the quotient d / w itself.
uint32_t spanGap(uint32_t d, uint64_t w) {
    if (d < TableSpan && w < TableSpan) {
        const uint32_t index = d * GapColumns + static_cast<uint32_t>(w);
        if (index < TableSpan * GapColumns) return static_cast<uint32_t>(Gap3D[index]);
        const uint32_t column = index - TableSpan * GapColumns;
        return column == 0 ? 0 : (TableSpan << 16) / column;
    }
    return w == 0 ? 0 : static_cast<uint32_t>((uint64_t{d} << 16) / w);
}

// The per-pixel step from a to b across a row w pixels wide. Only the whole-texel part of the
// difference counts, and a and b compare as unsigned numbers.
uint32_t spanStep(uint32_t a, uint32_t b, uint64_t w) {
    const uint32_t step = spanGap((a > b ? a - b : b - a) >> 16, w);
    return a > b ? 0u - step : step;
}

// Texel coordinates beyond 31 (negative ones too, read unsigned) show texel 31.
uint16_t texelAt(const uint16_t* texels, uint32_t u, uint32_t v) {
    return texels[std::min(v >> 16, 31u) * 32 + std::min(u >> 16, 31u)];
}

// True when start + k * step stays within 0 .. 32.0 (exclusive) for k = 0 .. n - 1: then no
// texel coordinate needs its limit, and the 32-bit sums never wrap.
bool staysInTexture(uint32_t start, uint32_t step, int n) {
    const int64_t last = int64_t{start} + int64_t{static_cast<int32_t>(step)} * (n - 1);
    return start < X32 && last >= 0 && last < X32;
}

// Calls put(k, texel) for the n texels of a row, k = 0 .. n - 1, u and v starting at the first
// and stepping by du and dv.
template <typename Put>
void forTexels(int n, const uint16_t* texels, const uint16_t* const* rows, uint32_t u, uint32_t du,
               uint32_t v, uint32_t dv, Put put) {
    if (!staysInTexture(u, du, n) || !staysInTexture(v, dv, n)) {
        for (int k = 0; k < n; k++, u += du, v += dv) put(k, texelAt(texels, u, v));
        return;
    }
    // The row stays inside the texture. u and v travel in one 64-bit word, v in the high half:
    // both stay within 0 .. 32.0, so neither half carries into the other and one addition
    // steps both. With the limits gone, the texel row taken from a table of row pointers (a
    // load instead of a shift and an add) and the loop unrolled by 8, a full-screen textured
    // pixel costs 9.5 instructions on x86-64 instead of 20 (desktop build, bench/callgrind.sh).
    uint64_t uv = uint64_t{v} << 32 | u;
    const uint64_t step = (static_cast<uint64_t>(int64_t{static_cast<int32_t>(dv)}) << 32) +
                          static_cast<uint64_t>(int64_t{static_cast<int32_t>(du)});
#pragma GCC unroll 8
    for (int k = 0; k < n; k++, uv += step) put(k, rows[uv >> 48][static_cast<uint32_t>(uv) >> 16]);
}

// Blends row y from column first on, colours(put) handing the colour of each pixel k to
// put(k, colour) in order, as Video_DrawAlphaPixel would: the colour key draws nothing,
// and the globals end with the values of the row's last blended pixel.
template <typename Colours>
void blendRow(OSTRA_TARGET int y, int first, const Fill& fill, Colours colours) {
    const uint16_t* under = Video_GetBlendRow(TARGET_ARG y);
    if (under == nullptr) {
        // A surface that is not the full screen is read clamped; only the call does that.
        colours([&](int k, uint16_t colour) {
            Video_DrawAlphaPixel(TARGET_ARG first + k, y, colour, fill.alpha);
        });
        return;
    }
    under += first;
    uint16_t* pixel = Video_RowStart(y) + first;
    const uint16_t key = fill.key;
    const int32_t *in = fill.alphaIn, *out = fill.alphaOut;
    int lastBlended = -1;
    uint16_t lastColour = 0, lastUnder = 0;
    // Reading and writing the row directly with the two ALPHA rows looked up once costs 16
    // instructions a full-screen pixel instead of 137 for a call per pixel (bench/callgrind.sh).
    colours([&](int k, uint16_t colour) {
        if (colour == key) return;
        lastUnder = under[k];
        pixel[k] = Video_BlendColor(in, out, colour, lastUnder);
        lastColour = colour;
        lastBlended = k;
    });
    if (lastBlended >= 0) Video_SetBlendGlobals(lastColour, lastUnder, fill.alpha);
}

// One flat row. Whether it shows is decided on the render bounds (a span that shrinks to one
// pixel or less is skipped); the screen then cuts it where the bounds reach beyond it.
void fillFlatRow(OSTRA_TARGET int y, const Edge3D& left, const Edge3D& right, const Fill& fill) {
    const int64_t xl = std::max<int64_t>(left.X, fill.boundLeft);
    const int64_t xr = std::min<int64_t>(right.X, fill.boundRight);
    if (xl >= xr) return;
    const int first = static_cast<int>(std::max<int64_t>(xl, 0));
    const int last = static_cast<int>(std::min<int64_t>(xr, ScreenWidth - 1));
    if (first > last) return;
    if (fill.blend) {
        blendRow(TARGET_ARG y, first, fill, [&](auto put) {
            if (fill.colour == fill.key) return;
            for (int k = 0; k <= last - first; k++) put(k, fill.colour);
        });
        return;
    }
    uint16_t* pixel = Video_RowStart(y) + first;
    uint16_t* const end = Video_RowStart(y) + last;
    while (pixel <= end) *pixel++ = fill.colour;
}

// One textured row. The steps come from the unclipped width; the build's clip columns decide
// whether the row shows, and the first column shown starts at the texel the unclipped row
// would have had there.
template <bool SkipTexelZero>
void fillTexturedRow(OSTRA_TARGET int y, const Edge3D& left, const Edge3D& right,
                     const Fill& fill) {
    const int64_t xl = left.X, xr = right.X;
    const uint64_t width = static_cast<uint64_t>(xl < xr ? xr - xl : xl - xr);
    const uint32_t du = spanStep(left.U, right.U, width);
    const uint32_t dv = spanStep(left.V, right.V, width);
    const int64_t clipFirst = std::max(xl, fill.clipLeft), clipLast = std::min(xr, fill.clipRight);
    if (clipFirst >= clipLast) return;
    const int first = static_cast<int>(std::max<int64_t>(clipFirst, 0));
    const int last = static_cast<int>(std::min<int64_t>(clipLast, ScreenWidth - 1));
    if (first > last) return;
    // In 32 bits the advance wraps exactly as the step-by-step sum would.
    uint32_t u = static_cast<uint32_t>(left.U) + static_cast<uint32_t>(first - xl) * du;
    uint32_t v = static_cast<uint32_t>(left.V) + static_cast<uint32_t>(first - xl) * dv;
    const uint16_t* texels = fill.texels;
    const int n = last - first + 1;
    if (fill.blend) {
        blendRow(TARGET_ARG y, first, fill,
                 [&](auto put) { forTexels(n, texels, fill.rows, u, du, v, dv, put); });
        return;
    }
    uint16_t* pixel = Video_RowStart(y) + first;
    forTexels(n, texels, fill.rows, u, du, v, dv, [pixel](int k, uint16_t texel) {
        if (!SkipTexelZero || texel != 0) pixel[k] = texel;
    });
}

// True when the 32x32 texture holds no texel 0. Four texels at a time: a 16-bit lane that is
// 0 is the only one whose subtraction of 1 borrows into its top bit while that bit was clear.
bool holdsNoTexelZero(const uint16_t* texels) {
    constexpr uint64_t Ones = 0x0001000100010001, Tops = 0x8000800080008000;
    for (int i = 0; i < Z3D_TextureTexels; i += 4) {
        uint64_t four;
        std::memcpy(&four, texels + i, sizeof four);
        if ((four - Ones) & ~four & Tops) return false;
    }
    return true;
}

Fill fillFor(const DeltaList3D& triangle) {
    Fill fill;
    fill.blend = Z3D_AlphaBlend == 1;
    fill.alpha = std::clamp(Z3D_Alpha, 0, 100);
    fill.alphaIn = ALPHA[fill.alpha];
    fill.alphaOut = ALPHA[100 - fill.alpha];
    fill.key = cKey;
    fill.colour = triangle.Color;
    // A slot outside the store fills the triangle flat with its colour.
    const bool slotExists = triangle.TextureNo >= 0 && triangle.TextureNo < Z3D_TextureSlots;
    fill.texels = triangle.UseTexture == 1 && slotExists
                      ? &Texture[triangle.TextureNo * Z3D_TextureTexels]
                      : nullptr;
    if (fill.texels)
        for (int tv = 0; tv < 32; tv++) fill.rows[tv] = fill.texels + tv * 32;
    fill.boundLeft = Z3D_LoX;
    fill.boundRight = Z3D_HiX;
#if OSTRA_DESKTOP
    fill.clipLeft = 0;
    fill.clipRight = ScreenWidth - 1;
#else
    fill.clipLeft = Z3D_LoX;
    fill.clipRight = Z3D_HiX;
#endif
    return fill;
}

Corner cornerOf(const Model3D& model, const PolyPoint3D& point, int u, int v) {
    return {clampTo32(int64_t{point.TX} + model.CenterX),
            clampTo32(int64_t{point.TY} + model.CenterY), u, v};
}

} // namespace

#if OSTRA_DESKTOP
int Z3D_TextureDelta(SDL_Surface* target, Model3D& model, PolyPoint3D* vertices,
                     DeltaList3D& triangle) {
#else
int Z3D_TexturePoly(Model3D& model, PolyPoint3D* vertices, DeltaList3D& triangle) {
#endif
    if (!cornersInModel(model, triangle)) return 0;
    Corner a = cornerOf(model, vertices[triangle.P1], triangle.U1, triangle.V1);
    Corner b = cornerOf(model, vertices[triangle.P2], triangle.U2, triangle.V2);
    Corner c = cornerOf(model, vertices[triangle.P3], triangle.U3, triangle.V3);
    if (a.x == b.x && b.x == c.x) return 0;
    if (a.y == b.y && b.y == c.y) return 0;

    // Strict comparisons: corners on one row keep their input order.
    if (b.y < a.y) exchange(a, b);
    if (c.y < b.y) exchange(b, c);
    if (b.y < a.y) exchange(a, b);

    const int64_t hAC = int64_t{c.y} - a.y;
    // Both render bounds are exclusive, so with the default bounds rows 0 and 239 stay
    // unpainted; bounds beyond the screen are cut to it.
    const int64_t paintTop = std::max<int64_t>(int64_t{Z3D_LoY} + 1, 0);
    const int64_t paintBottom = std::min<int64_t>(int64_t{Z3D_HiY} - 1, ScreenHeight - 1);
    ListWindow window = {0, hAC};
    if (hAC >= ListRows) {
        window.first = std::clamp<int64_t>(paintTop - a.y, 0, hAC);
        window.last = std::min<int64_t>(hAC, window.first + ListRows - 1);
    }
    walkEdges(a, b, c, window);

    const Fill fill = fillFor(triangle);
    // Where the triangle may paint many pixels (it covers at most half its bounding box), the
    // handheld looks through its texture once for texel 0 and, finding none, stores each texel
    // untested. The look takes about 2,000 instructions, what the test takes on some 1,000
    // pixels; a triangle whose bounding box holds fewer than 4,096 pixels goes without.
    bool opaque = false;
    if (!OSTRA_DESKTOP && fill.texels && !fill.blend) {
        const int64_t width = std::max({a.x, b.x, c.x}) - int64_t{std::min({a.x, b.x, c.x})};
        opaque =
            std::min(width, int64_t{ScreenWidth}) * std::min(hAC, int64_t{ScreenHeight}) >= 4096 &&
            holdsNoTexelZero(fill.texels);
    }
    const int64_t top = std::max(a.y + window.first, paintTop);
    const int64_t bottom = std::min(a.y + window.last, paintBottom);
    const auto eachRow = [&](auto fillRow) {
        for (int64_t y = top; y <= bottom; y++) {
            const int64_t entry = y - a.y - window.first;
            fillRow(TARGET_ARG static_cast<int>(y), Left[entry], Right[entry], fill);
        }
    };
    // The handheld leaves the pixel under texel 0 as it was; the desktop draws it black.
    if (!fill.texels)
        eachRow(fillFlatRow);
    else if (OSTRA_DESKTOP || opaque)
        eachRow(fillTexturedRow<false>);
    else
        eachRow(fillTexturedRow<true>);
    return 1;
}
