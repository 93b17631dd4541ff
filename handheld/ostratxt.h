// OstraTxt - single-line text on the handheld's back buffer with a bitmap font.
//
// The font is a 24-bit BMP holding a grid of equal cells, TxtColumns across and TxtRows down,
// numbered row by row: cell g (0..95) shows the character of code 32 + g, so cell 0 is the space
// and cell 95 is code 127. Black (0) glyph pixels are transparent; every other pixel is drawn as
// it stands. The pixels reach the screen with the next Video_Sync.
//
// State: the font picture AlphaText (on the heap, from TXT_Setup to TXT_Clean), the cell offsets
// AlphaPos and the geometry below. Calling order: Video_Setup -> TXT_Setup -> TXT_DrawText /
// TXT_DrawLetter as often as wanted -> TXT_Clean. Without a font nothing is drawn.
//
// Links with Ostra2D (Video_LoadBMP24, Video_DrawPixel).
//
// Compiles as C99, C++98 and C++17 (ostrakit.h).
#ifndef OSTRA_OSTRATXT_H
#define OSTRA_OSTRATXT_H

#include <stdint.h>

#include "ostrakit.h"

OSTRA_KIT_BEGIN

OSTRA_CONSTANT(int, TxtGlyphs, 96) // codes 32..127

// The font of the demo's workspace, graphics/Font.bmp: a picture of 96 x 72 pixels holding 16
// cells across and 6 down, each 6 pixels wide and 12 high; cell g (0..95), counted row by row
// from the top left, shows code 32 + g. Set it up with
//   TXT_Setup("graphics/Font.bmp", TxtFontCellWidth, TxtFontCellHeight, TxtFontRows,
//             TxtFontColumns);
OSTRA_CONSTANT(int, TxtFontColumns, 16)
OSTRA_CONSTANT(int, TxtFontRows, 6)
OSTRA_CONSTANT(int, TxtFontCellWidth, 6)
OSTRA_CONSTANT(int, TxtFontCellHeight, 12)

extern uint16_t* AlphaText;         // [null] (TxtColumns * TxtPxWidth) x (TxtRows * TxtPxHeight)
extern int32_t AlphaPos[TxtGlyphs]; // pixel offset in AlphaText of each cell's top-left pixel
extern int32_t TxtPxWidth;          // cell width in pixels
extern int32_t TxtPxHeight;         // cell height in pixels
extern int32_t TxtColumns;          // cells per row of the font picture
extern int32_t TxtRows;             // rows of cells
extern int32_t TxtLineJump;         // pixels per row of the picture: TxtColumns * TxtPxWidth
extern int32_t TxtRowJump;          // pixels per row of cells: TxtPxHeight * TxtLineJump

// Loads the font picture file, rows x columns cells of width x height pixels; the picture's
// width (columns * width) must be a multiple of 4 pixels. Cells beyond the first 96 are not
// used; characters without a cell draw cell 0. Parts of the picture that the file does not
// fill stay blank (a file that cannot be read whole is named on standard error). A font set up
// before is freed. Geometry of 0 or less, or a picture too big to allocate, leaves no font (one
// line on standard error).
void TXT_Setup(const char* file, int width, int height, int rows, int columns);
// Draws cell glyph (0..95, not a character code) with its top-left corner at (x, y). Pixels
// off the screen are left out; a glyph outside 0..95 draws nothing.
void TXT_DrawLetter(int x, int y, int glyph);
// Draws text from (x, y) to the right, one blank column between cells, no wrapping. A
// character outside codes 32..127, or whose cell would not end by column 319 and row 239,
// leaves its cell empty. Returns the text's length - 1 (-1 for an empty text), or -1 with
// nothing drawn when x or y is negative.
int TXT_DrawText(int x, int y, const char* text);
// Frees the font; drawing needs a new TXT_Setup after it.
void TXT_Clean(void);

OSTRA_KIT_END

#endif
