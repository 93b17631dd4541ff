// Record setters and the engine-wide settings.
#include "ostra3d.h"

int32_t Z3D_AlphaBlend = 0;
int32_t Z3D_Alpha = 0;
int32_t Z3D_Lens = 0;
int32_t Z3D_LensFactor = 0;
uint16_t Z3D_LensCap[1000];
int32_t Z3D_LoX = 0;
int32_t Z3D_LoY = 0;
int32_t Z3D_HiX = 319;
int32_t Z3D_HiY = 239;

// The factor Z3D_LensCap was last filled with (0: never filled). The lens uses it for depths
// beyond the table, so the pull keeps growing past depth 999 at the table's own rate.
int32_t lensTableFactor = 0;

void Z3D_SetVertex(int x, int y, int z, PolyPoint3D& point) {
    point.X = x;
    point.Y = -y;
    point.Z = z;
}

void Z3D_SetDeltaList(int p1, int p2, int p3, DeltaList3D& tri) {
    tri.P1 = p1;
    tri.P2 = p2;
    tri.P3 = p3;
}

void Z3D_SetDeltaUV(int u1, int v1, int u2, int v2, int u3, int v3, DeltaList3D& tri) {
    tri.U1 = u1;
    tri.V1 = v1;
    tri.U2 = u2;
    tri.V2 = v2;
    tri.U3 = u3;
    tri.V3 = v3;
}

void Z3D_SetUseTexture(int use, DeltaList3D& tri) {
    tri.UseTexture = use;
}
void Z3D_SetTexture(int slot, DeltaList3D& tri) {
    tri.TextureNo = slot;
}
void Z3D_SetColor(uint16_t colour, DeltaList3D& tri) {
    tri.Color = colour;
}

void Z3D_EnableAlphaBlending(int on) {
    Z3D_AlphaBlend = on;
}

void Z3D_SetAlpha(int alpha) {
    if (alpha >= 0 && alpha <= 100) Z3D_Alpha = alpha;
}

int Z3D_GetAlpha() {
    return Z3D_Alpha;
}
void Z3D_SetLensStatus(int status) {
    Z3D_Lens = status;
}
int Z3D_GetLensStatus() {
    return Z3D_Lens;
}

void Z3D_SetLensFactor(int factor) {
    Z3D_LensFactor = factor;
    // A factor of 0 cannot fill the table; the pull stays what the last factor made it.
    if (factor == 0) return;
    lensTableFactor = factor;
    for (int i = 1; i < 1000; i++) Z3D_LensCap[i] = static_cast<uint16_t>(i / factor);
}

int Z3D_GetLensFactor() {
    return Z3D_LensFactor;
}

void Z3D_SetRenderBounds(int loX, int loY, int hiX, int hiY) {
    Z3D_LoX = loX;
    Z3D_LoY = loY;
    Z3D_HiX = hiX;
    Z3D_HiY = hiY;
}

int Z3D_GetRenderLoX() {
    return Z3D_LoX;
}
int Z3D_GetRenderHiX() {
    return Z3D_HiX;
}
int Z3D_GetRenderLoY() {
    return Z3D_LoY;
}
int Z3D_GetRenderHiY() {
    return Z3D_HiY;
}
