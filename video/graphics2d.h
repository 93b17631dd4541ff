// Graphics2D - the desktop backend of the 2D layer: binds the shared primitives (primitives.h)
// to an SDL 1.2 screen surface, paces and presents frames, blits pictures and parts of
// pictures, keys a picture's transparent colour and copies 16-bit BMP files into plain arrays.
//
// Caller: the designer. Calling order: Video_SyncRate (may come first) -> SDL_SetVideoMode ->
// Video_Setup(screen) -> per frame Video_Cls, pictures and primitives, Video_Sync(screen).
//
// State: the row table `display` and the blend table `ALPHA` (primitives.h), and the pacing
// globals below. Pictures are SDL surfaces owned by the caller. The screen must be a software
// surface: its pixels are read and written directly and it is never locked. One thread.
#ifndef OSTRA_GRAPHICS2D_H
#define OSTRA_GRAPHICS2D_H

#include <cstdint>

#include "primitives.h"

// ---------------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------------

// A frame rectangle inside a picture, in pixels. A blit truncates it to SDL_Rect's widths:
// the position to signed 16 bits, the size to unsigned 16 bits.
struct Image {
    int32_t FrameX;      // left column of the frame in the picture
    int32_t FrameY;      // top row of the frame in the picture
    int32_t FrameWidth;  // width of the frame
    int32_t FrameHeight; // height of the frame
};

// ---------------------------------------------------------------------------------------------
// Screen and pacing
// ---------------------------------------------------------------------------------------------

extern int32_t FramesPerSecond; // [0] the rate last given to Video_SyncRate
extern int32_t FrameTime;       // [0] least milliseconds between two presents; 0: no waiting
extern uint32_t FrameLastTime;  // [0] SDL_GetTicks() read just after the last SDL_Flip

// Registers the screen: display[y] = pixels + y * pitch bytes for rows 0..239, and fills ALPHA.
// A surface that is null, not 16 bits per pixel or smaller than 320x240 is not registered: the
// row table then points at a private scratch screen that is never shown, so drawing does nothing
// visible and nothing is written outside any surface.
void Video_Setup(SDL_Surface* screen);

// FramesPerSecond = fps and FrameTime = 1000 / fps ms, rounded down (60 gives 16 ms). A rate
// below 1 turns pacing off (FrameTime 0).
void Video_SyncRate(int fps);

// Sleeps (SDL_Delay, no spinning) until FrameTime ms have passed since the end of the last
// present, then SDL_Flip; a frame identical to the one presented less than 250 ms before is not
// presented again, which changes nothing on the screen and keeps an idle designer cheap.
void Video_Sync(SDL_Surface* screen);

// ---------------------------------------------------------------------------------------------
// Pictures. Picture first, target second; SDL clips to the target and skips keyed pixels.
// ---------------------------------------------------------------------------------------------

// The whole picture with its top-left corner at (x, y).
void Video_DrawImage(SDL_Surface* picture, SDL_Surface* target, int x, int y);
// One frame of the picture with its top-left corner at (x, y).
void Video_DrawImageFromSource(SDL_Surface* picture, SDL_Surface* target, int x, int y,
                               Image& frame);
// The source rectangle of the picture at the destination's position. Not scaled: the source's
// size decides how much is copied, the destination's size is not used.
void Video_DrawImageStretch(SDL_Surface* picture, SDL_Surface* target, SDL_Rect source,
                            SDL_Rect destination);
// The cell at (row, column) of a grid of width x height cells: (width * column, height * row,
// width, height).
void Video_GetFrame(Image& frame, int width, int height, int row, int column);
// Later blits of the picture skip its pixels of colour (r, g, b), 8 bits a channel.
void Video_MakeTransparent(SDL_Surface* picture, unsigned char r, unsigned char g, unsigned char b);

// Copies the top-left width x height pixels of a 16-bit BMP file, unconverted, row by row into
// destination[0 .. width*height-1]. A missing file, a file that is not a BMP, a picture of
// another depth, one smaller than width x height, one whose header declares more than
// 4096x4096 pixels or a file that is not a regular file leaves the destination unchanged.
void Video_LoadBMP16(const char* file, unsigned short* destination, int width, int height);

#endif
