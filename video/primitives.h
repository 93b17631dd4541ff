// The drawing core of the 2D video layer, shared by both builds: RGB565 colours, the colour key,
// the alpha-blend table, pixels, lines, boxes and clearing on a 320x240 target.
//
// Desktop build (Graphics2D, OSTRA_DESKTOP 1): the target is reached through the row table
// `display`, filled by the backend's Video_Setup; every drawing call takes the target surface
// first but draws through `display` (only Video_GetPixel reads the surface it is given).
// Handheld build (Ostra2D, OSTRA_DESKTOP 0): the target is `back` (the static back buffer `bb`)
// with the row offsets `VScreen`; the calls take no target.
//
// Whatever the arguments, nothing is ever written outside the 320x240 target: off-screen
// pixels are dropped. A backend's Video_Setup must run before any drawing call.
//
// The handheld build's header compiles as C99, C++98 and C++17 (ostrakit.h).
#ifndef OSTRA_PRIMITIVES_H
#define OSTRA_PRIMITIVES_H

#include <stdint.h>

#include "ostrakit.h"

#if OSTRA_DESKTOP
#include <SDL/SDL.h>
// The target argument that the desktop drawing calls take first. Only Video_GetPixel (and the
// read of Video_DrawAlphaPixel) looks at it; the others draw through `display`.
// OSTRA_TARGET declares it as a function's first parameter, OSTRA_TARGET_ARG passes that
// parameter on; on the handheld both are empty.
#define OSTRA_TARGET [[maybe_unused]] SDL_Surface *target,
#define OSTRA_TARGET_ARG target,
#else
#define OSTRA_TARGET
#define OSTRA_TARGET_ARG
#endif

OSTRA_KIT_BEGIN

OSTRA_CONSTANT(int, ScreenWidth, 320)
OSTRA_CONSTANT(int, ScreenHeight, 240)

// ---------------------------------------------------------------------------------------------
// Target and tables
// ---------------------------------------------------------------------------------------------

#if OSTRA_DESKTOP
OSTRA_CONSTANT(uint16_t, fRED, 0xF800)
OSTRA_CONSTANT(uint16_t, fGREEN, 0x07E0)
OSTRA_CONSTANT(uint16_t, fBLUE, 0x001F)
extern uint16_t* display[ScreenHeight]; // row starts in the registered surface
#else
extern uint16_t bb[ScreenWidth * ScreenHeight]; // the back buffer
extern uint16_t* back;                          // the buffer drawn on; always bb
extern int32_t VScreen[ScreenHeight];           // row offsets in pixels, y * 320
// Clip settings, exported for programs; no call of the system reads them.
extern uint16_t LoLimitX, LoLimitY, HiLimitX, HiLimitY; // 4, 4, 319, 239
#endif

// ALPHA[a][v] = floor(v * floor(65536 * a / 100) / 65536); row 0 stays zero.
extern int32_t ALPHA[101][64];
extern uint16_t cKey; // colour key of Video_DrawAlphaPixel; black unless set

// Blend intermediates left by the last Video_DrawAlphaPixel that drew.
extern uint16_t sColor, gc, dColor, rColor;
extern uint16_t sRed, sGreen, sBlue, dRed, dGreen, dBlue, red, green, blue;

// For the backends' Video_Setup: fills rows 1..100 of ALPHA by the rule above.
void Video_FillAlphaTable(void);

// The first pixel of row y (0..239) of the target: through `display` on the desktop, through
// `back` and `VScreen` on the handheld.
static inline uint16_t* Video_RowStart(int y) {
#if OSTRA_DESKTOP
    return display[y];
#else
    return back + VScreen[y];
#endif
}

// ---------------------------------------------------------------------------------------------
// Blending runs of pixels. Video_DrawAlphaPixel blends one pixel with a call; a caller that
// blends a whole row can use these instead and get the same pixels and the same globals.
// ---------------------------------------------------------------------------------------------

// colour blended over under with in = ALPHA[a] and out = ALPHA[100 - a], a in 0..100: each
// channel in[source] + out[under], packed as red * 2048 + green * 64 + blue. Every channel sum
// is at most 31, so the packed sum is the packing of the three sums.
static inline uint16_t Video_BlendColor(const int32_t* in, const int32_t* out, uint16_t colour,
                                        uint16_t under) {
    const int32_t source = in[colour >> 11] * 2048 + in[(colour >> 6) & 31] * 64 + in[colour & 31];
    return (uint16_t)(source + out[under >> 11] * 2048 + out[(under >> 6) & 31] * 64 +
                      out[under & 31]);
}
// The row from which Video_DrawAlphaPixel reads the pixels of row y (0..239), x 0..319. Desktop:
// row y of the surface given, or null when that surface is not 16-bit or holds less than 320
// columns or y + 1 rows (Video_GetPixel then reads it clamped, so only the call gives the same
// result). Handheld: row y of bb.
const uint16_t* Video_GetBlendRow(OSTRA_TARGET int y);
// Leaves in the blend globals what Video_DrawAlphaPixel leaves after blending colour over the
// pixel under at alpha percent (clamped to 0..100).
void Video_SetBlendGlobals(uint16_t colour, uint16_t under, int alpha);

// ---------------------------------------------------------------------------------------------
// Colours. Every channel is 5 bits; green lives in bits 10..6, so bit 5 of built colours is 0.
// ---------------------------------------------------------------------------------------------

unsigned short Video_GetColor(int r, int g, int b);   // r * 2048 + g * 64 + b, low 16 bits
unsigned short Video_GetRed(unsigned short colour);   // bits 15..11
unsigned short Video_GetGreen(unsigned short colour); // bits 10..6
unsigned short Video_GetBlue(unsigned short colour);  // bits 4..0
void Video_SetColorKey(unsigned short key);
unsigned short Video_GetColorKey(void);

// ---------------------------------------------------------------------------------------------
// Drawing. x is a column 0..319, y a row 0..239.
// ---------------------------------------------------------------------------------------------

// Writes one pixel; off-screen positions are dropped.
void Video_DrawPixel(OSTRA_TARGET int x, int y, unsigned short colour);
// Writes one pixel when 0 <= x <= 319 and 0 <= y <= 239.
void Video_DrawTexel(OSTRA_TARGET int x, int y, unsigned short colour);
// The pixel at (x, y), both clamped to the screen. Desktop: read from the surface given (0 for
// a null surface), not through `display`. Handheld: read from bb.
unsigned short Video_GetPixel(OSTRA_TARGET int x, int y);
// Blends colour over the pixel at alpha percent (clamped to 0..100); the colour key draws
// nothing and leaves the blend globals alone.
void Video_DrawAlphaPixel(OSTRA_TARGET int x, int y, unsigned short colour, int alpha);
// Bresenham line, both ends drawn, the same pixels from either end. Off-screen points are
// dropped; the desktop walk runs to the end, the handheld walk ends at the first step of its
// minor coordinate (the row of a shallow line, the column of a steep one) off the screen.
void Video_DrawLine(OSTRA_TARGET int x1, int y1, int x2, int y2, unsigned short colour);
#if !OSTRA_DESKTOP
void Video_DrawPolyLine(int x1, int y1, int x2, int y2, unsigned short colour); // = DrawLine
#endif
// Outline: top, left, right, bottom edge, each a line.
void Video_DrawBox(OSTRA_TARGET int x1, int y1, int x2, int y2, unsigned short colour);
// Rows y1..y2 (nothing when y1 > y2). Desktop: each row a line, x in either order. Handheld:
// columns x1..x2, nothing when x1 > x2.
void Video_DrawBoxFilled(OSTRA_TARGET int x1, int y1, int x2, int y2, unsigned short colour);
#if OSTRA_DESKTOP
// Sets the 320x240 pixels of `display` to black.
void Video_Cls(SDL_Surface* target);
#else
// Sets all 76,800 pixels of `back` to colour.
void Video_Cls(unsigned short colour);
#endif

OSTRA_KIT_END

#endif
