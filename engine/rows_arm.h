// Loops written for the device's ARM core (ARMv4T in ARM state): the textured rows of plain and
// uncut triangles and the look through a texture slot for texel 0, used by the rasteriser in
// place of its own C++ loops, which the compiler makes longer. The ARM920T predicts no branch,
// so its cost is the instructions it runs; each row loop keeps every value of a row in a
// register and paints a run of pixels without a test per pixel.
#ifndef OSTRA3D_ROWS_ARM_H
#define OSTRA3D_ROWS_ARM_H

#include "ostra3d.h"

#if defined(__arm__) && !defined(__thumb__)
#define OSTRA_ARM_ROWS 1

// What the textured row loops read (loaded into registers with one ldm, in this order).
struct TexturedRows {
    const Edge3D* left;          // the Left entry of the first row
    const Edge3D* right;         // the Right entry of the first row
    const int32_t* rowOffsets;   // VScreen entry of the first row
    const Edge3D* leftEnd;       // the Left entry past the last row
    uint16_t* pixels;            // the buffer drawn on (back)
    const uint16_t* const* rows; // the texel rows of the slot: 33, the last one row 31 again
    const int32_t* gaps;         // Gap3D
};

// Paints the rows of a plain textured triangle from the edge lists, each texel stored as it is
// (the triangle's texels hold no texel 0, or texel 0 is drawn): for every row whose left X is
// below its right X, pixels X_left .. X_right of row pixels + rowOffsets[i] get texel
// rows[v >> 16][u >> 16], u and v starting at the left entry's U and V and stepping by the
// row's Gap3D entries, as the rasteriser's plain textured row does. Every u and v must stay
// below 32.0 and every row be 1 .. 479 pixels wide (a plain triangle's rows are).
void fillPlainTexturedRows(const TexturedRows* rows);

// The same for an uncut triangle, whose u and v may pass 31: every whole u and v from 32 on
// shows texel 31, as the rasteriser's uncut textured row shows it. The rows must be 1 .. 479
// pixels wide and every whole u and v change along a row at most 639 (an uncut triangle's are).
void fillUncutTexturedRows(const TexturedRows* rows);

// True when none of the 1024 texels from texels on (a slot of Texture, on a 32-bit boundary)
// is 0.
bool textureHoldsNoTexelZero(const uint32_t* texels);
#else
#define OSTRA_ARM_ROWS 0
#endif

#endif
