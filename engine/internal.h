// Engine internals shared between the engine's own sources; not part of the public header.
#ifndef OSTRA3D_INTERNAL_H
#define OSTRA3D_INTERNAL_H

#include "ostra3d.h"

// The factor Z3D_LensCap was last filled with; 0 while it was never filled.
extern int32_t lensTableFactor;

// (v * t) >> 16 with an arithmetic shift, the engine's fixed-point product. It is formed in 64
// bits: for the coordinates the engine supports (within +-32767) that is exactly the 32-bit
// product, and beyond them it stays defined instead of overflowing.
inline int64_t fixMul(int32_t v, int32_t t) {
    return (static_cast<int64_t>(v) * t) >> 16;
}

// A sum of products back to 32 bits: exact within the supported range, wrapped beyond it.
inline int32_t to32(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// An angle reduced to 0..359, so that a stray angle from a model file cannot index outside the
// sine and cosine tables. Angles already in range are unchanged.
inline int wrapAngle(int32_t a) {
    int r = a % 360;
    return r < 0 ? r + 360 : r;
}

#endif
