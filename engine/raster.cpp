// The triangle rasteriser. One call fills one triangle: the corners are sorted by row, the
// triangle's shape decides which edges bound it on the left and on the right, the edges are
// walked, and every row between the two is filled with the flat colour or with texels, opaque
// or blended, by a row function chosen once for the triangle. A triangle whose corners lie in
// the tables' columns and texels (0..639) and whose rows fit Gap3D (at most 480) is walked by
// the fill itself as it goes, in registers; any other is walked into the edge lists Left and
// Right first, and the fill reads them. The lists are written for every call from a program;
// the draw loop writes them once after its last triangle (Z3D_DrawModel).
//
// Positions are whole pixels; x along an edge and u, v everywhere are 16.16. Every start value
// is one Space32 lookup and every step one Gap3D lookup while the numbers lie inside those
// tables (corner x, u and v in 0..639, at most 240 rows for the lists). Triangles beyond that
// are still drawn, clipped: where an index would leave a table, the value the table would hold
// is computed instead, and only the rows that can be painted are walked.
#include "internal.h"
#include "framewords.h"
#include "primitives.h"
#include "rows_arm.h"
#include "swap.h"

#include <algorithm>
#include <limits>
#include <type_traits>

Edge3D Left[240];
Edge3D Right[240];

namespace {

constexpr int ListRows = 240;
constexpr uint32_t TableSpan = 640; // entries of Space32, rows of Gap3D
constexpr uint32_t GapColumns = Gap3DColumns;

struct Corner {
    int x, y, u, v;
};

// The rows of the current triangle that the edge lists hold: list entry i is triangle row
// first + i. A triangle of up to 240 rows keeps all of them (first = 0); a taller one keeps the
// 240 rows from its first row that can be painted.
struct ListWindow {
    int64_t first, last;
};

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

// The signed step from one corner value to another over n rows, inside the tables' limits
// (both values in 0..639, n at most 479): the Gap3D entry itself.
int32_t tableStep(int from, int to, int n) {
    const int32_t gap = Gap3D[(to < from ? from - to : to - from) * GapColumns + n];
    return to < from ? -gap : gap;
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
//
// InTables: the triangle lies inside the tables' limits (corner x, u and v in 0..639, at most
// 240 rows), so the window holds every row, each start value is a Space32 entry and each step a
// Gap3D entry, and x fits 32 bits.
template <bool InTables>
[[gnu::always_inline]] inline void walkEdge(Edge3D* list, const Corner& p, const Corner& q,
                                            int64_t r0, int64_t r1, int64_t n,
                                            const ListWindow& window) {
    using Column = std::conditional_t<InTables, int32_t, int64_t>;
    Column x, xStep;
    uint32_t u, v, uStep, vStep;
    Edge3D *entry, *end;
    if constexpr (InTables) {
        const int rows = static_cast<int>(n);
        xStep = tableStep(p.x, q.x, rows);
        uStep = static_cast<uint32_t>(tableStep(p.u, q.u, rows));
        vStep = static_cast<uint32_t>(tableStep(p.v, q.v, rows));
        x = Space32[p.x];
        u = static_cast<uint32_t>(Space32[p.u]);
        v = static_cast<uint32_t>(Space32[p.v]);
        entry = list + r0;
        end = list + r1;
    } else {
        const int64_t from = std::max(r0, window.first), to = std::min(r1, window.last);
        if (from > to) return;
        xStep = edgeStep(p.x, q.x, n);
        uStep = static_cast<uint32_t>(edgeStep(p.u, q.u, n));
        vStep = static_cast<uint32_t>(edgeStep(p.v, q.v, n));
        const int64_t k = from - r0;
        x = fixedColumn(p.x) + k * xStep;
        u = fixedTexel(p.u) + static_cast<uint32_t>(k) * uStep;
        v = fixedTexel(p.v) + static_cast<uint32_t>(k) * vStep;
        entry = list + (from - window.first);
        end = list + (to - window.first);
    }
#if defined(__arm__) && !defined(__thumb__)
    if constexpr (InTables) {
        // One stm with write-back an entry, where the compiler's stores and the pointer's
        // addition take three instructions: the device cube's draw takes 180,202
        // instructions a frame instead of 183,481. stm stores its lowest register first, so
        // X, U and V go in r1, r2 and r3.
        register int32_t column asm("r1");
        register uint32_t uWalk asm("r2") = u, vWalk asm("r3") = v;
        for (; entry <= end; x += xStep, uWalk += uStep, vWalk += vStep) {
            column = x >> 16;
            __asm__("stmia %[entry]!, {%[column], %[u], %[v]}"
                    : [entry] "+r"(entry)
                    : [column] "r"(column), [u] "r"(uWalk), [v] "r"(vWalk)
                    : "memory");
        }
        return;
    }
#endif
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
#if defined(__arm__)
// Out of line on ARM: inlined into the set-up, as the compiler chose once the textured rows
// went to rows_arm.h, it costs the device's small1000 frame 1,000 instructions (one a
// triangle). x86-64 keeps the compiler's choice.
#define SIDE_OF_LONG_EDGE [[gnu::noinline]]
#else
#define SIDE_OF_LONG_EDGE
#endif
SIDE_OF_LONG_EDGE int sideOfLongEdge(const Corner& a, const Corner& b, const Corner& c) {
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

// Which edges bound each row of a triangle. The long edge a -> c bounds one side on every row
// 0 .. hAC; the chain bounds the other, a -> b on rows 0 .. split - 1 and b -> c (which starts
// at b on row hAB) on rows split .. hAC.
struct Shape {
    Corner a, b, c;
    bool chainOnRight;
    int64_t split;
};

// The top corner a, the middle b and the bottom c decide on which side the chain lies, and
// where the chain's two edges meet: on row hAB the edge walked later wins, which is b -> c
// (split = hAB) except where a -> b is vertical and walked last (split = hAB + 1). A flat top
// has an empty a -> b (split 0), a flat bottom an empty b -> c (split hAC + 1).
[[gnu::always_inline]] inline Shape shapeOf(Corner a, Corner b, Corner c) {
    const int64_t hAB = int64_t{b.y} - a.y, hAC = int64_t{c.y} - a.y;
    if (a.x != b.x && b.x != c.x && a.x != c.x) {
        // Three different columns. Where b lies between a and c in x, the chain goes to the
        // side of the long edge on which b lies; where b lies outside, xA and xB already say
        // which side that is. A chain on the wrong side would leave Left right of Right on
        // every row and drop the whole triangle.
        const bool between = (a.x < b.x) == (b.x < c.x);
        const int side = between ? sideOfLongEdge(a, b, c) : 0;
        return {a, b, c, side > 0 || (side == 0 && a.x < b.x), hAB};
    }
    if (a.y == b.y) {
        // Flat top: Left holds a -> c, Right b -> c.
        if (b.x < a.x) {
            swap(&a.x, &b.x);
            swap(&a.u, &b.u);
            swap(&a.v, &b.v);
        }
        return {a, b, c, true, 0};
    }
    if (b.y == c.y) {
        // Flat bottom: Left holds a -> b, Right a -> c.
        if (c.x < b.x) {
            swap(&b.x, &c.x);
            swap(&b.u, &c.u);
            swap(&b.v, &c.v);
        }
        return {a, b, c, false, hAC + 1};
    }
    // One edge is vertical; the chain lies on the side away from the corner off that edge.
    if (b.x == c.x) return {a, b, c, a.x < b.x, hAB};
    if (a.x == c.x) return {a, b, c, !(b.x < a.x), hAB};
    return {a, b, c, c.x < a.x, hAB + 1}; // a -> b vertical, walked last
}

// The top corner a, the middle b and the bottom c decide which list each edge goes to, and the
// order of the walks: where the chain a -> b -> c meets at row hAB, the later walk wins.
template <bool InTables> void walkEdges(Corner a, Corner b, Corner c, const ListWindow& window) {
    const int64_t hAB = int64_t{b.y} - a.y, hAC = int64_t{c.y} - a.y;
    auto walkAB = [&](Edge3D* list) { walkEdge<InTables>(list, a, b, 0, hAB, hAB, window); };
    auto walkBC = [&](Edge3D* list) {
        walkEdge<InTables>(list, b, c, hAB, hAC, hAC - hAB, window);
    };
    auto walkAC = [&](Edge3D* list) { walkEdge<InTables>(list, a, c, 0, hAC, hAC, window); };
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

// spanStep for u and v at once where the row is 1 to 479 pixels wide and both whole-texel
// changes are at most 639, as in a narrow triangle: the Gap3D entries themselves.
void narrowSpanSteps(int width, uint32_t ul, uint32_t ur, uint32_t vl, uint32_t vr, uint32_t& du,
                     uint32_t& dv) {
    const int32_t* gaps = Gap3D + width;
    du = static_cast<uint32_t>(gaps[((ul > ur ? ul - ur : ur - ul) >> 16) * GapColumns]);
    dv = static_cast<uint32_t>(gaps[((vl > vr ? vl - vr : vr - vl) >> 16) * GapColumns]);
    if (ul > ur) du = 0u - du;
    if (vl > vr) dv = 0u - dv;
}

// What the fill of one triangle reads from the settings, taken once when the call starts.
struct Fill {
    bool blend;
    int alpha;                         // clamped to 0..100, the rows of ALPHA
    const int32_t *alphaIn, *alphaOut; // ALPHA[alpha] and ALPHA[100 - alpha]
    uint16_t key;                      // the colour key, which blends nothing
    uint16_t colour;
    const uint16_t* const* rows; // the texel rows of the texture slot, or null for a flat fill
    int boundLeft, boundRight;   // columns of the flat clip: the render bounds
    int clipLeft, clipRight;     // columns of the textured clip
    // True when those columns lie on the screen, so that a span cut to them needs no second
    // cut to the screen's columns.
    bool boundsOnScreen, clipOnScreen;
    // True when the triangle is walkable (Setup) and no row of it is wider than 479 pixels: then
    // every texture step is the Gap3D entry itself, and the texture coordinates along a row never
    // pass the row's ends.
    bool narrow;
};

// What the fill does differently on the device's ARM920T and on the desktop's x86-64, each
// measured with bench/arm_count.sh (draw instructions a frame) and bench/callgrind.sh:
// - PredictsBranches: the ARM920T predicts no branch, so a loop's exit costs it no more than any
//   other taken branch and what counts is the instructions; a desktop core mispredicts every
//   loop exit that comes after a different count than the last time.
// - WalksTexelsWhileFilling: on ARM a walk of u and v in one 64-bit word takes two registers and
//   two instructions an addition, and a textured row loop runs out of registers, so textured
//   triangles keep the lists there (sphere256tex: 587,335 against 617,678 walking); x86-64
//   walks them (the desktop's sphere256tex frame: 569,372 against 575,495 with the lists).
// - PeelLimitedRows: a row that reaches texel 32 at one end paints that end alone with the limit
//   and the rest unlimited: the desktop's cube frame takes 216,135 instructions instead of
//   247,299, but the device's cube 202,656 draw instructions instead of 198,839.
// - TEXTURED_ROW_INLINE: x86-64 gains from the general textured row inlined into each row loop
//   (the desktop's fullscreen_textured: 482,986 instructions against 494,414); ARM, with half
//   the registers, does better with one copy out of line (503,024 against 506,378).
// - OSTRA_ARM_ROWS (rows_arm.h): on ARM the textured rows of plain and uncut triangles whose
//   texels need no test for texel 0 are painted by hand-written loops (the device's textured
//   sphere: 450,531 instructions a frame instead of 580,433), a whole slot is looked through for
//   texel 0 with ldm, and once a draw's small triangles have cost a quarter of a slot in looks
//   of their own (readsNoTexelZero).
// - CopiesFlatSettings: the vector stores of short flat rows (fillShortSpan) may reach any
//   memory, so the row loop of plain flat rows reads the colour from the settings on every row
//   unless it has a copy of them that no store can reach; with one, the handheld build's
//   small1000 frame on x86-64 takes 654,233 instructions instead of 656,116, but the desktop's
//   sphere256 frame 259,262 instead of 258,384 (bench/callgrind.sh).
// - WALK_BEYOND_TABLES: on ARM, with both walks of the edge lists in one function, the
//   registers serve the one beyond the tables worse (the device's fullscreen_flat draw: 93,596
//   instructions a frame out of line, 93,853 inline); x86-64 keeps it inline.
#if defined(__arm__)
constexpr bool PredictsBranches = false;
constexpr bool WalksTexelsWhileFilling = false;
constexpr bool PeelLimitedRows = false;
constexpr bool CopiesFlatSettings = false;
#define TEXTURED_ROW_INLINE
#define WALK_BEYOND_TABLES [[gnu::noinline]]
#else
constexpr bool PredictsBranches = true;
constexpr bool WalksTexelsWhileFilling = true;
constexpr bool PeelLimitedRows = true;
constexpr bool CopiesFlatSettings = !OSTRA_DESKTOP;
#define TEXTURED_ROW_INLINE [[gnu::always_inline]] inline
#define WALK_BEYOND_TABLES inline
#endif

// The texel rows of every slot of the store: a load instead of a shift and an add per pixel.
// Where rows are not peeled (PeelLimitedRows), each slot has a 33rd row, its row 31 again, so
// that a v in 32.0 .. 33.0 reads the texel the limit gives it (row 31) without the limit: a row
// that reaches v = 32 at one end, as on the cube's faces, is painted as one inside the texture
// (the device cube's draw: 184,877 instructions a frame instead of 186,764).
constexpr int SlotRows = PeelLimitedRows ? 32 : 33;
struct TexelRows {
    const uint16_t* row[Z3D_TextureSlots * SlotRows];
    TexelRows() {
        for (int slot = 0; slot < Z3D_TextureSlots; slot++)
            for (int i = 0; i < SlotRows; i++)
                row[slot * SlotRows + i] = Texture + (slot * 32 + std::min(i, 31)) * 32;
    }
};
const TexelRows texelRows;

// Past the last v that the rows of a slot give as the limit would: 32.0 or 33.0 in 16.16.
constexpr uint32_t PastSlotRows = uint32_t{SlotRows} << 16;

// The texel at u, v. Limited: coordinates beyond 31 (negative ones too, read unsigned) show
// texel 31; otherwise both must lie within 0 .. 32.0.
template <bool Limited> uint16_t texelAt(const uint16_t* const* rows, uint32_t u, uint32_t v) {
    if (Limited) return rows[std::min(v >> 16, 31u)][std::min(u >> 16, 31u)];
    return rows[v >> 16][u >> 16];
}

// True when start + k * step stays within 0 .. 32.0 (exclusive) for k = 0 .. n - 1: then no
// texel coordinate needs its limit, and the 32-bit sums never wrap.
bool staysInTexture(uint32_t start, uint32_t step, int n) {
    const int64_t last = int64_t{start} + int64_t{static_cast<int32_t>(step)} * (n - 1);
    return start < X32 && last >= 0 && last < X32;
}

// The row functions. Each paints pixels 0 .. n - 1 from pixel on (n at least 1); the blended
// ones read the pixels under them from under and blend as Video_DrawAlphaPixel does (the
// colour key draws nothing), leaving the blend globals as its last blended pixel would.

void fillFlatSpan(uint16_t* pixel, int n, uint16_t colour) {
    if (n >= 32) {
#pragma GCC unroll 16
        for (uint16_t* const end = pixel + n; pixel < end; pixel++) *pixel = colour;
        return;
    }
    // A short span goes two pixels to a store from the first 32-bit boundary on, in a round of
    // eight and then by the bits of what is left: the compiler's own wide loop costs more to
    // enter than such a span takes to fill.
    if (reinterpret_cast<uintptr_t>(pixel) & 2) {
        *pixel++ = colour;
        n--;
    }
    const uint32_t pair = colour * 0x10001u;
    PixelPair* word = reinterpret_cast<PixelPair*>(pixel);
    for (; n >= 8; n -= 8, word += 4) word[0] = word[1] = word[2] = word[3] = pair;
    if (n & 4) {
        word[0] = word[1] = pair;
        word += 2;
    }
    if (n & 2) *word++ = pair;
    if (n & 1) *reinterpret_cast<uint16_t*>(word) = colour;
}

#if defined(__SSE2__)
// Where the compiler has 16-byte vectors (x86-64), a span of at most 16 pixels whose first 16
// pixels lie in the row is painted in two vector stores, with no branch on its length: each
// store keeps the pixels past the span as they were, through a mask of the lanes below n (a
// comparison of the lane numbers with n, where a mask read from a sliding table cost the
// desktop's sphere256 frame 3,900 instructions more). The pixels past the span are read and
// written back unchanged. On the flat sphere's short rows this takes a frame's mispredicted
// branches from 8,228 to 2,219 (callgrind's branch simulation) and its instructions from
// 277,022 to 256,651 (bench/callgrind.sh).
constexpr bool MaskedShortSpans = true;
typedef uint16_t EightPixels __attribute__((vector_size(16), aligned(2), may_alias));
typedef int16_t EightLanes __attribute__((vector_size(16)));

// Pixels 0 .. n - 1 from pixel on (n in 1..16), pixels n .. 15 read and kept.
void fillShortSpan(uint16_t* pixel, int n, uint16_t colour) {
    EightPixels* const to = reinterpret_cast<EightPixels*>(pixel);
    const EightLanes count = EightLanes{} + static_cast<int16_t>(n);
    const EightLanes low = {0, 1, 2, 3, 4, 5, 6, 7}, high = low + 8;
    const EightPixels fill = EightPixels{} + colour;
    to[0] ^= (to[0] ^ fill) & reinterpret_cast<EightPixels>(low < count);
    to[1] ^= (to[1] ^ fill) & reinterpret_cast<EightPixels>(high < count);
}
#else
constexpr bool MaskedShortSpans = false;
void fillShortSpan(uint16_t*, int, uint16_t) {}
#endif

void blendFlatSpan(uint16_t* pixel, const uint16_t* under, int n, const Fill& fill) {
    const uint16_t colour = fill.colour;
    if (colour == fill.key) return;
    const uint16_t lastUnder = under[n - 1]; // under may be the row being painted
    for (int k = 0; k < n; k++)
        pixel[k] = Video_BlendColor(fill.alphaIn, fill.alphaOut, colour, under[k]);
    Video_SetBlendGlobals(colour, lastUnder, fill.alpha);
}

// u and v start at the first pixel and step by du and dv. Without Limited every u lies within
// 0 .. 32.0 and every v within the rows of the slot (0 .. 32.0, or 33.0 with a 33rd row); the
// handheld leaves the pixel under texel 0 (SkipTexelZero).
template <bool Limited, bool SkipTexelZero>
[[gnu::always_inline]] inline void fillTexturedSpan(uint16_t* pixel, int n,
                                                    const uint16_t* const* rows, uint32_t u,
                                                    uint32_t du, uint32_t v, uint32_t dv) {
    if (Limited) {
        for (int k = 0; k < n; k++, u += du, v += dv) {
            const uint16_t texel = texelAt<true>(rows, u, v);
            if (!SkipTexelZero || texel != 0) pixel[k] = texel;
        }
        return;
    }
    // Where v keeps its whole part from the first pixel to the last, as it does on most short
    // rows and on rows along the texture's rows, every texel comes from one texture row: the
    // coordinates run straight from one end to the other, so every v between has that whole
    // part too. A pixel then costs about 5 instructions on x86-64 (bench/callgrind.sh).
    const uint32_t vLast = v + static_cast<uint32_t>(n - 1) * dv;
    if ((v ^ vLast) < 0x10000) {
        const uint16_t* const row = rows[v >> 16];
        if (!SkipTexelZero) {
            // Long rows take the deeper unrolling, short ones the cheaper entry.
            uint16_t* const end = pixel + n;
            if (n >= 64) {
#pragma GCC unroll 8
                for (; pixel < end; pixel++, u += du) *pixel = row[u >> 16];
                return;
            }
            if (!PredictsBranches) {
#pragma GCC unroll 4
                for (; pixel < end; pixel++, u += du) *pixel = row[u >> 16];
                return;
            }
            // A short row goes two pixels a round and then paints its last pixel once more
            // (the same texel where the rounds reached it already): one loop exit a row instead
            // of the unrolled loop's two, which takes the textured sphere's mispredicted
            // branches from 7,625 to 5,490 a frame and its instructions from 578,494 to 568,968.
            uint16_t* const last = end - 1;
            const uint32_t uLast = u + static_cast<uint32_t>(n - 1) * du, du2 = du * 2;
#pragma GCC unroll 1
            for (; pixel < last; pixel += 2, u += du2) {
                pixel[0] = row[u >> 16];
                pixel[1] = row[(u + du) >> 16];
            }
            *last = row[uLast >> 16];
            return;
        }
#pragma GCC unroll 8
        for (int k = 0; k < n; k++, u += du) {
            const uint16_t texel = row[u >> 16];
            if (texel != 0) pixel[k] = texel;
        }
        return;
    }
    // Otherwise u and v travel in one 64-bit word, v in the high half: u stays within
    // 0 .. 32.0, so the low half never carries into the high one and one addition steps both. With
    // the texel row from a table of row pointers and the loop unrolled by 8, a pixel costs about 8.
    uint64_t uv = uint64_t{v} << 32 | u;
    const uint64_t step = (static_cast<uint64_t>(int64_t{static_cast<int32_t>(dv)}) << 32) +
                          static_cast<uint64_t>(int64_t{static_cast<int32_t>(du)});
    if (!SkipTexelZero) {
        // Both unrolled: the loop over pixel addresses costs less on long rows, the one over
        // indices on short ones, where its set-up is cheaper.
        if (n >= 64) {
#pragma GCC unroll 8
            for (uint16_t* const end = pixel + n; pixel < end; pixel++, uv += step)
                *pixel = rows[uv >> 48][static_cast<uint32_t>(uv) >> 16];
            return;
        }
#pragma GCC unroll 8
        for (int k = 0; k < n; k++, uv += step)
            pixel[k] = rows[uv >> 48][static_cast<uint32_t>(uv) >> 16];
        return;
    }
#pragma GCC unroll 8
    for (int k = 0; k < n; k++, uv += step) {
        const uint16_t texel = rows[uv >> 48][static_cast<uint32_t>(uv) >> 16];
        if (texel != 0) pixel[k] = texel;
    }
}

// fillTexturedSpan<true> for a row whose coordinates run straight from the first pixel to the
// last without wrapping (a narrow triangle's): the pixels where u or v is 32.0 or more form a
// run at either end (a face whose edge carries u or v = 32 has one such pixel a row, or a whole
// row of them), which are painted one by one with the limit, and the rest, inside the texture,
// as fillTexturedSpan<false> paints them.
template <bool SkipTexelZero>
void fillPeeledSpan(uint16_t* pixel, int n, const uint16_t* const* rows, uint32_t u, uint32_t du,
                    uint32_t v, uint32_t dv) {
    auto paint = [rows](uint16_t* at, uint32_t pu, uint32_t pv) {
        const uint16_t texel = texelAt<true>(rows, pu, pv);
        if (!SkipTexelZero || texel != 0) *at = texel;
    };
    for (; n > 0 && (u | v) >= X32; n--, pixel++, u += du, v += dv) paint(pixel, u, v);
    uint32_t uEnd = u + static_cast<uint32_t>(n - 1) * du;
    uint32_t vEnd = v + static_cast<uint32_t>(n - 1) * dv;
    for (; n > 0 && (uEnd | vEnd) >= X32; n--, uEnd -= du, vEnd -= dv)
        paint(pixel + n - 1, uEnd, vEnd);
    if (n > 0) fillTexturedSpan<false, SkipTexelZero>(pixel, n, rows, u, du, v, dv);
}

template <bool Limited>
void blendTexturedSpan(uint16_t* pixel, const uint16_t* under, int n, const Fill& fill,
                       const uint16_t* const* rows, uint32_t u, uint32_t du, uint32_t v,
                       uint32_t dv) {
    int lastBlended = -1;
    uint16_t lastColour = 0, lastUnder = 0;
    for (int k = 0; k < n; k++, u += du, v += dv) {
        const uint16_t texel = texelAt<Limited>(rows, u, v);
        if (texel == fill.key) continue;
        lastUnder = under[k];
        pixel[k] = Video_BlendColor(fill.alphaIn, fill.alphaOut, texel, lastUnder);
        lastColour = texel;
        lastBlended = k;
    }
    if (lastBlended >= 0) Video_SetBlendGlobals(lastColour, lastUnder, fill.alpha);
}

// Blends pixels first .. last of row y pixel by pixel through Video_DrawAlphaPixel: for a
// desktop surface that is not the full screen, which only the call reads as it should.
void blendByCalls(OSTRA_TARGET int y, int first, int last, const Fill& fill, uint32_t u,
                  uint32_t du, uint32_t v, uint32_t dv) {
    for (int x = first; x <= last; x++, u += du, v += dv) {
        const uint16_t colour = fill.rows ? texelAt<true>(fill.rows, u, v) : fill.colour;
        Video_DrawAlphaPixel(OSTRA_TARGET_ARG x, y, colour, fill.alpha);
    }
}

// One flat row. Whether it shows is decided on the render bounds (a span that shrinks to one
// pixel or less is skipped); the screen then cuts it where the bounds reach beyond it.
[[gnu::always_inline]] inline void flatRow(OSTRA_TARGET int y, const Edge3D& left,
                                           const Edge3D& right, const Fill& fill) {
    int first = std::max(left.X, fill.boundLeft), last = std::min(right.X, fill.boundRight);
    if (first >= last) return;
    if (!fill.boundsOnScreen) {
        first = std::max(first, 0);
        last = std::min(last, ScreenWidth - 1);
        if (first > last) return;
    }
    uint16_t* const pixel = Video_RowStart(y) + first;
    const int n = last - first + 1;
    if (!fill.blend) return fillFlatSpan(pixel, n, fill.colour);
    const uint16_t* under = Video_GetBlendRow(OSTRA_TARGET_ARG y);
    if (under == nullptr) {
        if (fill.colour != fill.key)
            blendByCalls(OSTRA_TARGET_ARG y, first, last, fill, 0, 0, 0, 0);
        return;
    }
    blendFlatSpan(pixel, under + first, n, fill);
}

// One textured row. The steps come from the unclipped width; the build's clip columns decide
// whether the row shows, and the first column shown starts at the texel the unclipped row
// would have had there.
template <bool SkipTexelZero>
TEXTURED_ROW_INLINE void texturedRow(OSTRA_TARGET int y, const Edge3D& left, const Edge3D& right,
                                     const Fill& fill) {
    const int xl = left.X, xr = right.X;
    int first = std::max(xl, fill.clipLeft), last = std::min(xr, fill.clipRight);
    if (first >= last) return;
    if (!fill.clipOnScreen) {
        first = std::max(first, 0);
        last = std::min(last, ScreenWidth - 1);
        if (first > last) return;
    }
    const uint32_t ul = static_cast<uint32_t>(left.U), ur = static_cast<uint32_t>(right.U);
    const uint32_t vl = static_cast<uint32_t>(left.V), vr = static_cast<uint32_t>(right.V);
    uint32_t du, dv;
    const int n = last - first + 1;
    bool inTexture;
    // In 32 bits the advance to the first pixel wraps exactly as the step-by-step sum would.
    const uint32_t skip = static_cast<uint32_t>(first) - static_cast<uint32_t>(xl);
    if (fill.narrow) {
        // xl < xr here, so the width is xr - xl.
        narrowSpanSteps(xr - xl, ul, ur, vl, vr, du, dv);
        // The coordinates run from their first value to their last without passing the row's
        // ends, so the row stays in the texture when both ends of it do.
        const uint32_t u0 = ul + skip * du, v0 = vl + skip * dv;
        const uint32_t u1 = u0 + static_cast<uint32_t>(n - 1) * du;
        const uint32_t v1 = v0 + static_cast<uint32_t>(n - 1) * dv;
        inTexture = (u0 | u1 | v0 | v1) < X32;
    } else {
        const uint64_t width = static_cast<uint64_t>(int64_t{xr} - xl);
        du = spanStep(ul, ur, width);
        dv = spanStep(vl, vr, width);
        inTexture = staysInTexture(ul + skip * du, du, n) && staysInTexture(vl + skip * dv, dv, n);
    }
    const uint32_t u = ul + skip * du, v = vl + skip * dv;
    uint16_t* const pixel = Video_RowStart(y) + first;
    const uint16_t* const* rows = fill.rows;
    if (!fill.blend) {
        if (inTexture)
            fillTexturedSpan<false, SkipTexelZero>(pixel, n, rows, u, du, v, dv);
        else if (PeelLimitedRows && fill.narrow)
            fillPeeledSpan<SkipTexelZero>(pixel, n, rows, u, du, v, dv);
        else
            fillTexturedSpan<true, SkipTexelZero>(pixel, n, rows, u, du, v, dv);
        return;
    }
    const uint16_t* under = Video_GetBlendRow(OSTRA_TARGET_ARG y);
    if (under == nullptr)
        blendByCalls(OSTRA_TARGET_ARG y, first, last, fill, u, du, v, dv);
    else if (inTexture)
        blendTexturedSpan<false>(pixel, under + first, n, fill, rows, u, du, v, dv);
    else
        blendTexturedSpan<true>(pixel, under + first, n, fill, rows, u, du, v, dv);
}

// The rows of a plain triangle: one drawn opaquely whose corners all lie within the columns
// its spans are cut to (so no row is cut), and, when textured, walkable (Setup) with no row
// wider than 479 pixels and every corner's u and v below 32 (so every row stays in the
// texture). The x, u and v of an edge never pass its corners' values: each walk steps by a
// quotient truncated towards zero.
[[gnu::always_inline]] inline void plainFlatRow(OSTRA_TARGET int y, const Edge3D& left,
                                                const Edge3D& right, const Fill& fill) {
    if (left.X >= right.X) return;
    uint16_t* const pixel = Video_RowStart(y) + left.X;
    const int n = right.X - left.X + 1;
    // One branch for both tests (the & keeps them one): a short span away from the row's end.
    if (MaskedShortSpans && ((n <= 16) & (left.X <= ScreenWidth - 16)))
        return fillShortSpan(pixel, n, fill.colour);
    fillFlatSpan(pixel, n, fill.colour);
}

// A row of a narrow triangle (Fill::narrow) as plainTexturedRow and uncutTexturedRow paint it:
// its first column, its n pixels, its texel at the left end and its steps.
struct NarrowRow {
    int xl, n;
    uint32_t ul, vl, du, dv;
};

// False for a row that paints nothing (its right end not past its left).
[[gnu::always_inline]] inline bool narrowRow(const Edge3D& left, const Edge3D& right,
                                             NarrowRow& r) {
    const int xl = left.X, xr = right.X;
    if (xl >= xr) return false;
    const uint32_t ul = static_cast<uint32_t>(left.U), vl = static_cast<uint32_t>(left.V);
    r = {xl, xr - xl + 1, ul, vl, 0, 0};
    narrowSpanSteps(xr - xl, ul, static_cast<uint32_t>(right.U), vl, static_cast<uint32_t>(right.V),
                    r.du, r.dv);
    return true;
}

template <bool SkipTexelZero>
[[gnu::always_inline]] inline void plainTexturedRow(OSTRA_TARGET int y, const Edge3D& left,
                                                    const Edge3D& right, const Fill& fill) {
    NarrowRow r;
    if (!narrowRow(left, right, r)) return;
    fillTexturedSpan<false, SkipTexelZero>(Video_RowStart(y) + r.xl, r.n, fill.rows, r.ul, r.du,
                                           r.vl, r.dv);
}

// The rows of an uncut triangle: a plain one but for its texels, whose u or v may reach 32 or
// more (as the benchmark cube's faces, with texels 0 .. 32 at their corners, do). No row is
// cut, so a row needs only the look at both ends of it for whether it stays in the texture.
template <bool SkipTexelZero>
[[gnu::always_inline]] inline void uncutTexturedRow(OSTRA_TARGET int y, const Edge3D& left,
                                                    const Edge3D& right, const Fill& fill) {
    NarrowRow r;
    if (!narrowRow(left, right, r)) return;
    const int n = r.n;
    const uint32_t ul = r.ul, vl = r.vl, du = r.du, dv = r.dv;
    const uint32_t u1 = ul + static_cast<uint32_t>(n - 1) * du;
    const uint32_t v1 = vl + static_cast<uint32_t>(n - 1) * dv;
    uint16_t* const pixel = Video_RowStart(y) + r.xl;
    // Where a slot has a 33rd row (TexelRows), v may reach 32.0 too.
    const bool inTexture =
        SlotRows == 32 ? (ul | u1 | vl | v1) < X32 : ((ul | u1) < X32) & ((vl | v1) < PastSlotRows);
    if (inTexture)
        fillTexturedSpan<false, SkipTexelZero>(pixel, n, fill.rows, ul, du, vl, dv);
    else if (PeelLimitedRows)
        fillPeeledSpan<SkipTexelZero>(pixel, n, fill.rows, ul, du, vl, dv);
    else
        fillTexturedSpan<true, SkipTexelZero>(pixel, n, fill.rows, ul, du, vl, dv);
}

// Calls Row for each screen row top .. bottom, with the edge-list entries of that row; list
// entry 0 holds screen row listTop.
template <auto Row, typename Number>
[[gnu::noinline]] void fillRows(OSTRA_TARGET Number top, Number bottom, Number listTop,
                                const Fill& fill) {
    const Edge3D* left = Left + (top - listTop);
    const Edge3D* right = Right + (top - listTop);
#if OSTRA_ARM_ROWS
    // The device's loops for the commonest textured rows (rows_arm.h): the textured sphere's
    // frame takes 450,531 instructions instead of 580,433 with the plain rows' loop, the cube's
    // 151,354 instead of 197,142 with the uncut rows' (bench/arm_count.sh).
    static_assert(SlotRows == 33, "the device's loops read a 33rd texel row");
    constexpr bool plain = Row == &plainTexturedRow<false>, uncut = Row == &uncutTexturedRow<false>;
    if constexpr (plain || uncut) {
        const TexturedRows rows = {left, right,     VScreen + top, left + (bottom - top + 1),
                                   back, fill.rows, Gap3D};
        return plain ? fillPlainTexturedRows(&rows) : fillUncutTexturedRows(&rows);
    }
#endif
    // Both lie on the screen's rows: the loop compares ints, one instruction on the device.
    const int last = static_cast<int>(bottom);
    for (int y = static_cast<int>(top); y <= last; y++, left++, right++)
        Row(OSTRA_TARGET_ARG y, *left, *right, fill);
}

// ---------------------------------------------------------------------------------------------
// Walking the edges while filling
// ---------------------------------------------------------------------------------------------

// One edge of a walkable triangle (Setup) as its walk stands on a row: x in 16.16, and
// u and v in one word, v in the high half, each with its step per row. u runs between its
// corners' values, within 0 .. 639.0, so the low half never carries into the high one: one
// addition steps both, and two walks fit the registers of a row loop with its row.
struct EdgeState {
    int32_t x, dx;
    uint64_t uv, duv;
};

// The edge p -> q spread over n rows, k rows on from p: what its list entry there would hold.
// The flat fill reads x alone, so without Textured u and v stay 0.
template <bool Textured>
[[gnu::always_inline]] inline EdgeState edgeAtInline(const Corner& p, const Corner& q, int n,
                                                     int k) {
    EdgeState e{};
    e.dx = tableStep(p.x, q.x, n);
    e.x = Space32[p.x] + k * e.dx;
    if (Textured) {
        const int32_t du = tableStep(p.u, q.u, n), dv = tableStep(p.v, q.v, n);
        // Unsigned, so that a negative step's high half shifts as the bits it has.
        e.duv = (static_cast<uint64_t>(int64_t{dv}) << 32) + static_cast<uint64_t>(int64_t{du});
        e.uv = (static_cast<uint64_t>(Space32[p.v] + k * dv) << 32) +
               static_cast<uint32_t>(Space32[p.u] + k * du);
    }
    return e;
}
// edgeAtInline out of line.
template <bool Textured> EdgeState edgeAt(const Corner& p, const Corner& q, int n, int k) {
    return edgeAtInline<Textured>(p, q, n, k);
}

// Calls Row for each screen row y .. last with the boundaries the two walks give there, stepping
// both after each row; the entries live in registers instead of the lists.
template <auto Row, bool Textured>
void walkRows(OSTRA_TARGET int y, int last, EdgeState left, EdgeState right, const Fill& fill) {
    // CopiesFlatSettings: a copy of the settings that the masked stores cannot reach.
    std::conditional_t<CopiesFlatSettings && Row == plainFlatRow, const Fill, const Fill&>
        settings = fill;
    auto entry = [](const EdgeState& e) {
        return Edge3D{e.x >> 16, static_cast<int32_t>(static_cast<uint32_t>(e.uv)),
                      static_cast<int32_t>(static_cast<uint32_t>(e.uv >> 32))};
    };
    for (; y <= last; y++) {
        Row(OSTRA_TARGET_ARG y, entry(left), entry(right), settings);
        left.x += left.dx;
        right.x += right.dx;
        if (Textured) {
            left.uv += left.duv;
            right.uv += right.duv;
        }
    }
}

// The rows y .. last of a plain textured triangle, painted as plainTexturedRow paints the rows
// walkRows gives it, in a loop of its own where the compiler has 16-byte vectors (x86-64). With
// the edges it walks each row's change of u and of v from its left end to its right (the right
// walk less the left one, exact in 32 bits). A row whose u and v change by less than a whole
// texel gets steps of 0 (row 0 of Gap3D), so every pixel of it shows the texel at its left end:
// up to 16 pixels away from the row's end take two masked vector stores (fillShortSpan) instead
// of a loop, as 58 % of the textured sphere's rows do. A row whose v changes by less than a
// texel has a v step of 0 and keeps one texture row.
template <bool SkipTexelZero>
[[gnu::noinline]] void walkPlainTexturedRows(OSTRA_TARGET int y, int last, EdgeState left,
                                             EdgeState right, const Fill& fill) {
    // Both columns in one word, the right one in the high half: the left one stays within
    // 0 .. 639.0 on every row walked, so the low half never carries into the high one (a step
    // past the last row may, and is not read).
    uint64_t columns =
        uint64_t{static_cast<uint32_t>(right.x)} << 32 | static_cast<uint32_t>(left.x);
    const uint64_t columnSteps =
        (uint64_t{static_cast<uint32_t>(right.dx)} << 32) + static_cast<uint64_t>(int64_t{left.dx});
    uint64_t uv = left.uv;
    uint32_t uChange = static_cast<uint32_t>(right.uv) - static_cast<uint32_t>(uv);
    uint32_t vChange = static_cast<uint32_t>(right.uv >> 32) - static_cast<uint32_t>(uv >> 32);
    // The changes' steps: the high half of a packed step holds dv less the borrow of a negative
    // du, so the difference of two packed steps holds that of the v steps less the borrow of a
    // negative difference of the u steps.
    const uint32_t uChangeStep = static_cast<uint32_t>(right.duv) - static_cast<uint32_t>(left.duv);
    const uint32_t vChangeStep =
        static_cast<uint32_t>((right.duv - left.duv -
                               static_cast<uint64_t>(int64_t{static_cast<int32_t>(uChangeStep)})) >>
                              32);
    const uint16_t* const* const rows = fill.rows;
    for (; y <= last; y++, columns += columnSteps, uv += left.duv, uChange += uChangeStep,
                      vChange += vChangeStep) {
        const uint32_t u = static_cast<uint32_t>(uv), v = static_cast<uint32_t>(uv >> 32);
        const int xl = static_cast<int>(static_cast<uint32_t>(columns) >> 16);
        const int xr = static_cast<int>(columns >> 48);
        if (xl >= xr) continue;
        const int w = xr - xl;
        uint16_t* const pixel = Video_RowStart(y) + xl;
        // Both changes within -0.ffff .. 0.ffff, the row short, and 16 pixels from its left end
        // inside the row, tested together.
        const bool sameTexel = std::max(uChange + 0xFFFFu, vChange + 0xFFFFu) < 0x1FFFFu;
        if (sameTexel & (w < 16) & (xl <= ScreenWidth - 16)) {
            const uint16_t texel = rows[v >> 16][u >> 16];
            if (!SkipTexelZero || texel != 0) fillShortSpan(pixel, w + 1, texel);
            continue;
        }
        // ul > ur exactly when the change is negative: both lie in 0 .. 32.0.
        const uint32_t uSign = static_cast<uint32_t>(static_cast<int32_t>(uChange) >> 31);
        const uint32_t vSign = static_cast<uint32_t>(static_cast<int32_t>(vChange) >> 31);
        const int32_t* const gaps = Gap3D + w;
        const uint32_t du =
            (static_cast<uint32_t>(gaps[(((uChange ^ uSign) - uSign) >> 16) * GapColumns]) ^
             uSign) -
            uSign;
        if (vChange + 0xFFFFu < 0x1FFFFu) {
            fillTexturedSpan<false, SkipTexelZero>(pixel, w + 1, rows, u, du, v, 0);
            continue;
        }
        const uint32_t dv =
            (static_cast<uint32_t>(gaps[(((vChange ^ vSign) - vSign) >> 16) * GapColumns]) ^
             vSign) -
            vSign;
        fillTexturedSpan<false, SkipTexelZero>(pixel, w + 1, rows, u, du, v, dv);
    }
}

// Fills triangle rows kTop .. kBottom of a walkable triangle (Setup), walking its edges
// as it goes: each row gets the boundaries its list entries would hold, and nothing is stored.
// Walk paints the rows of each run (walkRows with Row, unless a row loop of its own is given).
// Out of line, so that each row loop gets the registers to itself.
template <auto Row, bool Textured, auto Walk = walkRows<Row, Textured>>
[[gnu::noinline]] void fillWalked(OSTRA_TARGET const Shape& s, int kTop, int kBottom,
                                  const Fill& fill) {
    const int hAB = s.b.y - s.a.y, hAC = s.c.y - s.a.y, split = static_cast<int>(s.split);
    // A textured walk takes its edges inline, where the compiler joins the packing of u and v to
    // what the row loop makes of them (the desktop's sphere256tex frame: 5,500 instructions
    // fewer); a flat one calls edgeAt, whose branches its row loops then share, and so does the
    // device, which walks no textured triangle and whose other inlining the larger copies would
    // move (its fullscreen_flat draw: 13 instructions a frame more).
    auto edgeOf = [](const Corner& p, const Corner& q, int n, int k) {
        if constexpr (Textured && WalksTexelsWhileFilling)
            return edgeAtInline<Textured>(p, q, n, k);
        else
            return edgeAt<Textured>(p, q, n, k);
    };
    auto rows = [&](int first, int last, const EdgeState& chain, const EdgeState& longEdge) {
        Walk(OSTRA_TARGET_ARG s.a.y + first, s.a.y + last, s.chainOnRight ? longEdge : chain,
             s.chainOnRight ? chain : longEdge, fill);
    };
    // Rows 0 .. split - 1 take a -> b for the chain, the rest b -> c; the long edge is looked
    // up once and moved on to the second run's first row.
    EdgeState longEdge = edgeOf(s.a, s.c, hAC, kTop);
    const int end = std::min(split - 1, kBottom);
    if (kTop <= end) rows(kTop, end, edgeOf(s.a, s.b, hAB, kTop), longEdge);
    const int start = std::max(split, kTop);
    if (start <= kBottom) {
        longEdge.x += (start - kTop) * longEdge.dx;
        longEdge.uv += static_cast<uint64_t>(start - kTop) * longEdge.duv;
        rows(start, kBottom, edgeOf(s.b, s.c, hAC - hAB, start - hAB), longEdge);
    }
}

// Texels u0 .. u1 of rows v0 .. v1 of a texture, all within 0 .. 31.
struct TexelBox {
    int u0, u1, v0, v1;
    int64_t texels() const { return int64_t{u1 - u0 + 1} * (v1 - v0 + 1); }
};

// True when the box holds no texel 0. The whole texture is read two texels to a word (the store
// lies on a 32-bit boundary, and so does every slot of it): a word holds a texel 0 exactly when
// (w - 0x00010001) & ~w & 0x80008000 is not 0. A smaller box is read a texel at a time.
bool holdsNoTexelZero(const uint16_t* const* rows, const TexelBox& box) {
    if (box.texels() == Z3D_TextureTexels) {
        const PixelPair* const words = reinterpret_cast<const PixelPair*>(rows[0]);
#if OSTRA_ARM_ROWS
        return textureHoldsNoTexelZero(words); // 1,740 instructions instead of 2,266
#endif
        // The mask is taken once for all words ((a & m) | (b & m) is (a | b) & m), and eight
        // words a round: the device cube's draw takes 186,764 instructions instead of 188,105.
        uint32_t zero = 0;
#pragma GCC unroll 8
        for (int i = 0; i < Z3D_TextureTexels / 2; i++)
            zero |= (words[i] - 0x00010001u) & ~words[i];
        return (zero & 0x80008000u) == 0;
    }
    for (int v = box.v0; v <= box.v1; v++)
        for (int u = box.u0; u <= box.u1; u++)
            if (rows[v][u] == 0) return false;
    return true;
}

// What the looks through whole texture slots for texel 0 found in the draw drawNumber: slot i
// was looked at in it when looked[i] is its number, and holds no texel 0 when clean[i] too.
struct TexelZeroMemo {
    uint32_t looked[Z3D_TextureSlots];
    bool clean[Z3D_TextureSlots];
#if OSTRA_ARM_ROWS
    // What the slot's triangles' looks have cost in the draw spentIn[i] (readsNoTexelZero); a
    // count left from before drawNumber wrapped can only move the whole slot's look.
    uint32_t spentIn[Z3D_TextureSlots];
    int32_t spent[Z3D_TextureSlots];
#endif
};
TexelZeroMemo texelZeroMemo;

// holdsNoTexelZero of a whole slot, looked up once a draw instead of once a triangle: the device
// cube's draw takes 188,105 instructions a frame instead of 198,931 (bench/arm_count.sh).
bool slotHoldsNoTexelZero(const uint16_t* const* rows) {
    const TexelBox whole = {0, 31, 0, 31};
    TexelZeroMemo& memo = texelZeroMemo;
    const auto slot = static_cast<size_t>(rows - texelRows.row) / SlotRows;
    if (memo.looked[slot] != drawNumber) {
        memo.looked[slot] = drawNumber;
        memo.clean[slot] = holdsNoTexelZero(rows, whole);
    }
    return memo.clean[slot];
}

#if OSTRA_ARM_ROWS
// True when a triangle of the slot whose texels lie in box, and whose bounding box holds area
// pixels, reads no texel 0, so that its texels can be stored untested; false where they must be
// tested (which paints the same). As on every build, the box is looked through when it holds at
// most as many texels as the triangle has pixels; on ARM, once the triangles of a draw have cost
// a quarter of a slot's texels (each the texels of its box looked through, or the pixels tested
// instead), the whole slot is looked through (textureHoldsNoTexelZero, two texels a word), and a
// clean slot needs no look for the rest of the draw. The device's textured sphere takes 430,676
// instructions a frame instead of 446,317 (bench/arm_count.sh); on x86-64 the same rule moves
// the compiler's choices elsewhere in the fill (the desktop's sphere256 frame: 54 instructions
// more, bench/callgrind.sh), so it stays the device's.
bool readsNoTexelZero(const uint16_t* const* rows, const TexelBox& box, int64_t area) {
    constexpr int32_t lookAtSlot = Z3D_TextureTexels / 4;
    TexelZeroMemo& memo = texelZeroMemo;
    const auto slot = static_cast<size_t>(rows - texelRows.row) / SlotRows;
    const int64_t texels = box.texels();
    if (memo.looked[slot] != drawNumber) {
        if (memo.spentIn[slot] != drawNumber) {
            memo.spentIn[slot] = drawNumber;
            memo.spent[slot] = 0;
        }
        memo.spent[slot] += static_cast<int32_t>(std::min(texels, area));
        if (memo.spent[slot] < lookAtSlot) return texels <= area && holdsNoTexelZero(rows, box);
    }
    return slotHoldsNoTexelZero(rows) ||
           (texels < Z3D_TextureTexels && texels <= area && holdsNoTexelZero(rows, box));
}
#endif

bool onScreen(int lo, int hi) {
    return lo >= 0 && hi <= ScreenWidth - 1;
}

[[gnu::always_inline]] inline Fill fillFor(const DeltaList3D& triangle, bool narrow) {
    Fill fill;
    fill.blend = Z3D_AlphaBlend == 1;
    fill.alpha = std::clamp(Z3D_Alpha, 0, 100);
    fill.alphaIn = ALPHA[fill.alpha];
    fill.alphaOut = ALPHA[100 - fill.alpha];
    fill.key = cKey;
    fill.colour = triangle.Color;
    // A slot outside the store fills the triangle flat with its colour.
    const bool slotExists = triangle.TextureNo >= 0 && triangle.TextureNo < Z3D_TextureSlots;
    fill.rows = triangle.UseTexture == 1 && slotExists
                    ? &texelRows.row[triangle.TextureNo * SlotRows]
                    : nullptr;
    fill.boundLeft = Z3D_LoX;
    fill.boundRight = Z3D_HiX;
#if OSTRA_DESKTOP
    fill.clipLeft = 0;
    fill.clipRight = ScreenWidth - 1;
#else
    fill.clipLeft = Z3D_LoX;
    fill.clipRight = Z3D_HiX;
#endif
    fill.boundsOnScreen = onScreen(fill.boundLeft, fill.boundRight);
    fill.clipOnScreen = onScreen(fill.clipLeft, fill.clipRight);
    fill.narrow = narrow;
    return fill;
}

// a + b, or the nearest int where the sum lies beyond them.
int32_t addClamped(int32_t a, int32_t b) {
    int32_t sum;
    if (__builtin_add_overflow(a, b, &sum))
        return a < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    return sum;
}

Corner cornerOf(const Model3D& model, const PolyPoint3D& point, int u, int v) {
    return {addClamped(point.TX, model.CenterX), addClamped(point.TY, model.CenterY), u, v};
}

// True when the value lies in 0..639, inside Space32 and the rows of Gap3D.
bool inTable(int value) {
    return static_cast<uint32_t>(value) < TableSpan;
}

// The first and the last screen row the render bounds let the fill paint. Both bounds are
// exclusive, so with the default bounds rows 0 and 239 stay unpainted; bounds beyond the screen
// are cut to it (without overflow for any int).
int firstPaintedRow() {
    return Z3D_LoY >= ScreenHeight ? ScreenHeight : std::max(Z3D_LoY, -1) + 1;
}
int lastPaintedRow() {
    return Z3D_HiY <= 0 ? -1 : std::min(Z3D_HiY, ScreenHeight) - 1;
}

// A triangle ready to walk: its corners sorted by row and shaped, and the rows of it the edge
// lists keep.
struct Setup {
    Corner a, b, c; // top, middle, bottom
    int64_t hAC;
    ListWindow window;
    // Corner x, u and v in 0..639 and at most 480 rows: every start value of a walk is a
    // Space32 entry and every step a Gap3D entry, and the fill can walk the edges itself.
    bool walkable;
    // Walkable in at most 240 rows: the edge lists hold every row (the window is all of them).
    bool inTables;
};

// Fetches the corners, rejects a degenerate triangle and one whose corners name no vertex
// (false: nothing is walked or drawn) and sorts the corners by row.
[[gnu::always_inline]] inline bool setUp(const Model3D& model, const PolyPoint3D* vertices,
                                         const DeltaList3D& triangle, Setup& t) {
    if (!cornersInModel(model, triangle)) return false;
    Corner a = cornerOf(model, vertices[triangle.P1], triangle.U1, triangle.V1);
    Corner b = cornerOf(model, vertices[triangle.P2], triangle.U2, triangle.V2);
    Corner c = cornerOf(model, vertices[triangle.P3], triangle.U3, triangle.V3);
    if (a.x == b.x && b.x == c.x) return false;
    if (a.y == b.y && b.y == c.y) return false;

    // Strict comparisons: corners on one row keep their input order.
    if (b.y < a.y) exchange(a, b);
    if (c.y < b.y) exchange(b, c);
    if (b.y < a.y) exchange(a, b);

    t.hAC = int64_t{c.y} - a.y;
    t.window = {0, t.hAC};
    if (t.hAC >= ListRows) {
        t.window.first = std::clamp<int64_t>(int64_t{firstPaintedRow()} - a.y, 0, t.hAC);
        t.window.last = std::min<int64_t>(t.hAC, t.window.first + ListRows - 1);
    }
    t.walkable = t.hAC < GapColumns && inTable(a.x) && inTable(b.x) && inTable(c.x) &&
                 inTable(a.u) && inTable(b.u) && inTable(c.u) && inTable(a.v) && inTable(b.v) &&
                 inTable(c.v);
    t.inTables = t.walkable && t.hAC < ListRows;
    t.a = a;
    t.b = b;
    t.c = c;
    return true;
}

// The walk of a triangle beyond the tables' limits (out of line on ARM, WALK_BEYOND_TABLES).
WALK_BEYOND_TABLES void walkBeyondTables(const Setup& t) {
    walkEdges<false>(t.a, t.b, t.c, t.window);
}

void walkLists(const Setup& t) {
    if (t.inTables)
        walkEdges<true>(t.a, t.b, t.c, t.window);
    else
        walkBeyondTables(t);
}

// The rows of the triangle that show, top .. bottom, filled by Row: walked as they are filled
// where walksWhileFilling, read from the edge lists (already walked) otherwise. Rows and columns
// are ints for a walkable triangle, which the device's 32-bit core adds in one instruction, and
// 64-bit beyond.
template <typename Number> struct Rows {
    const Setup& t;
    Number top, bottom;
};

// True when the fill walks the triangle's edges itself: a walkable triangle, and a textured one
// only where WalksTexelsWhileFilling.
bool walksWhileFilling(const Setup& t, const Fill& fill) {
    return t.walkable && (WalksTexelsWhileFilling || !fill.rows);
}

template <auto Row, bool Textured, auto Walk = walkRows<Row, Textured>, typename Number>
void fillWith(OSTRA_TARGET const Rows<Number>& rows, const Fill& fill) {
    if (walksWhileFilling(rows.t, fill)) {
        // Triangle rows, counted from the top corner's.
        const Number topRow = rows.t.a.y;
        fillWalked<Row, Textured, Walk>(OSTRA_TARGET_ARG shapeOf(rows.t.a, rows.t.b, rows.t.c),
                                        static_cast<int>(rows.top - topRow),
                                        static_cast<int>(rows.bottom - topRow), fill);
        return;
    }
    // List entry 0 holds the window's first row.
    const Number firstRow = static_cast<Number>(rows.t.a.y + rows.t.window.first);
    fillRows<Row>(OSTRA_TARGET_ARG rows.top, rows.bottom, firstRow, fill);
}

template <typename Number>
void fillTextured(OSTRA_TARGET const Rows<Number>& rows, const Fill& fill, Number lo, Number hi,
                  Number width);

// The rows of a plain textured triangle: through walkPlainTexturedRows where the build has its
// masked stores, through plainTexturedRow elsewhere.
template <bool SkipTexelZero, typename Number>
void fillPlainTextured(OSTRA_TARGET const Rows<Number>& rows, const Fill& fill) {
    if constexpr (MaskedShortSpans)
        fillWith<plainTexturedRow<SkipTexelZero>, true, walkPlainTexturedRows<SkipTexelZero>>(
            OSTRA_TARGET_ARG rows, fill);
    else
        fillWith<plainTexturedRow<SkipTexelZero>, true>(OSTRA_TARGET_ARG rows, fill);
}

// Fills the rows of a triangle set up by setUp, the row function chosen once for the triangle,
// and gives the last list entry its walk writes.
template <typename Number>
int fillTriangleRows(OSTRA_TARGET const Setup& t, const DeltaList3D& triangle, bool writeLists) {
    const Corner &a = t.a, &b = t.b, &c = t.c;
    const Number lo = std::min({a.x, b.x, c.x}), hi = std::max({a.x, b.x, c.x});
    const Number width = hi - lo;
    const Fill fill = fillFor(triangle, t.walkable && width < static_cast<Number>(GapColumns));
    // Otherwise the fill reads the lists.
    if (writeLists || !walksWhileFilling(t, fill)) walkLists(t);
    const int lastEntry = static_cast<int>(t.window.last - t.window.first);

    const Rows<Number> rows = {
        t, std::max(static_cast<Number>(a.y + t.window.first), Number{firstPaintedRow()}),
        std::min(static_cast<Number>(a.y + t.window.last), Number{lastPaintedRow()})};
    // A triangle wholly above or below the painted rows has no row to fill.
    if (rows.top > rows.bottom) return lastEntry;

    if (!fill.rows) {
        if (!fill.blend && fill.boundsOnScreen && lo >= fill.boundLeft && hi <= fill.boundRight)
            fillWith<plainFlatRow, false>(OSTRA_TARGET_ARG rows, fill);
        else
            fillWith<flatRow, false>(OSTRA_TARGET_ARG rows, fill);
        return lastEntry;
    }
    fillTextured(OSTRA_TARGET_ARG rows, fill, lo, hi, width);
    return lastEntry;
}

// The textured half of fillTriangleRows, out of line so that the flat half stays short: small
// flat triangles are where the set-up counts (small1000 on the device: 636,323 draw
// instructions with it inline, 614,323 without).
template <typename Number>
[[gnu::noinline]] void fillTextured(OSTRA_TARGET const Rows<Number>& rows, const Fill& fill,
                                    Number lo, Number hi, Number width) {
    const Setup& t = rows.t;
    const Corner &a = t.a, &b = t.b, &c = t.c;
    const bool uncut = fill.narrow && !fill.blend && fill.clipOnScreen && lo >= fill.clipLeft &&
                       hi <= fill.clipRight;
    const bool plain = uncut && std::max({a.u, b.u, c.u, a.v, b.v, c.v}) < 32;
    // The handheld leaves the pixel under texel 0 as it was; the desktop draws it black. Where
    // an opaque triangle's bounding box holds as many pixels as there are texels it can read,
    // the handheld looks through those texels once for texel 0 and, finding none, stores each
    // texel untested. A plain triangle reads only the texels between its corners' u and v, any
    // other the whole texture, which is looked through once a draw; since that look is shared,
    // the box need not hold four times the texels, as it did when each triangle looked (the
    // device cube's draw: 183,481 instructions a frame instead of 184,877).
    bool skipTexelZero = !OSTRA_DESKTOP;
    if (skipTexelZero && !fill.blend) {
        const TexelBox box = plain ? TexelBox{std::min({a.u, b.u, c.u}), std::max({a.u, b.u, c.u}),
                                              std::min({a.v, b.v, c.v}), std::max({a.v, b.v, c.v})}
                                   : TexelBox{0, 31, 0, 31};
        const int64_t area =
            std::min(int64_t{width}, int64_t{ScreenWidth}) * std::min(t.hAC, int64_t{ScreenHeight});
#if OSTRA_ARM_ROWS
        skipTexelZero = !readsNoTexelZero(fill.rows, box, area);
#else
        skipTexelZero = !(box.texels() <= area &&
                          (box.texels() == Z3D_TextureTexels ? slotHoldsNoTexelZero(fill.rows)
                                                             : holdsNoTexelZero(fill.rows, box)));
#endif
    }
    if (plain) {
        if (skipTexelZero)
            fillPlainTextured<true>(OSTRA_TARGET_ARG rows, fill);
        else
            fillPlainTextured<false>(OSTRA_TARGET_ARG rows, fill);
    } else if (uncut) {
        if (skipTexelZero)
            fillWith<uncutTexturedRow<true>, true>(OSTRA_TARGET_ARG rows, fill);
        else
            fillWith<uncutTexturedRow<false>, true>(OSTRA_TARGET_ARG rows, fill);
    } else if (skipTexelZero) {
        fillWith<texturedRow<true>, true>(OSTRA_TARGET_ARG rows, fill);
    } else {
        fillWith<texturedRow<false>, true>(OSTRA_TARGET_ARG rows, fill);
    }
}

} // namespace

uint32_t drawNumber = 1;

// On the wrap to 0: no slot keeps a number a later draw reuses.
void forgetTexelLooks() {
    std::fill(texelZeroMemo.looked, texelZeroMemo.looked + Z3D_TextureSlots, 0u);
    drawNumber = 1;
}

int rasteriseTriangle(OSTRA_TARGET Model3D& model, PolyPoint3D* vertices, DeltaList3D& triangle,
                      bool writeLists) {
    Setup t;
    if (!setUp(model, vertices, triangle, t)) return -1;
    if (t.walkable) return fillTriangleRows<int>(OSTRA_TARGET_ARG t, triangle, writeLists);
    return fillTriangleRows<int64_t>(OSTRA_TARGET_ARG t, triangle, writeLists);
}

void walkTriangleEdges(Model3D& model, PolyPoint3D* vertices, DeltaList3D& triangle) {
    Setup t;
    if (setUp(model, vertices, triangle, t)) walkLists(t);
}

#if OSTRA_DESKTOP
int Z3D_TextureDelta(SDL_Surface* target, Model3D& model, PolyPoint3D* vertices,
                     DeltaList3D& triangle) {
#else
int Z3D_TexturePoly(Model3D& model, PolyPoint3D* vertices, DeltaList3D& triangle) {
#endif
    // A call of its own, after which the program may write Texture.
    beginDraw();
    return rasteriseTriangle(OSTRA_TARGET_ARG model, vertices, triangle, true) >= 0 ? 1 : 0;
}
