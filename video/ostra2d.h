// Ostra2D - the 2D video layer on the GP2X's Linux framebuffer (the handheld build).
//
// Everything is drawn into the static back buffer `bb` (through `back` and `VScreen`, see
// primitives.h) and reaches the screen only when Video_Sync copies the whole buffer into the
// mapped framebuffer "/dev/fb0". The module also maps the hardware register block ("/dev/mem"
// at 0xC0000000) for the vertical-sync bit, paces frames on the system clock (1,000,000 ticks
// per second), and hands the handheld back to its menu program.
//
// Calling order: Video_Setup once -> per frame: draw, Video_Sync -> System_Close.
//
// A device that cannot be opened or mapped is named in one line on standard error and left
// out: nothing is shown (the frame copy is skipped), Video_WaitVSync returns at once, and
// every other call works as usual on the back buffer.
//
// Compiles as C99, C++98 and C++17 (ostrakit.h).
#ifndef OSTRA_OSTRA2D_H
#define OSTRA_OSTRA2D_H

#include <stdint.h>

#include "primitives.h"

OSTRA_KIT_BEGIN

// ---------------------------------------------------------------------------------------------
// State (module globals; initial values in brackets)
// ---------------------------------------------------------------------------------------------

extern uint32_t* fb;                    // [null] the mapped framebuffer, 153,600 bytes
extern int fbdev;                       // [-1] descriptor of "/dev/fb0"
extern int devMem;                      // [-1] descriptor of "/dev/mem"
extern volatile uint16_t* gp2x_memregs; // [null] the 0x10000-byte register block, 16-bit view
extern volatile uint32_t* gp2x_memregl; // [null] the same mapping, 32-bit view
extern uint32_t vTPS;                   // [1,000,000] clock ticks per second
extern uint32_t vTickMS;                // [1000] clock ticks per millisecond, vTPS / 1000
extern uint16_t FramesPerSecond;        // [0] the rate last given to Video_SyncRate (0: off)
extern uint32_t FrameTime;              // [0] least ticks between two shown frames; 0 no wait
extern uint32_t FrameLastTime;          // [0] clock reading when the last frame was shown

OSTRA_CONSTANT(uint32_t, VSyncRegister, 0x1182) // byte offset of the status register in the block
OSTRA_CONSTANT(uint16_t, VSyncBit, 0x10)        // its vertical-sync bit

// ---------------------------------------------------------------------------------------------
// Set-up and frames
// ---------------------------------------------------------------------------------------------

// Opens "/dev/mem" read-write and maps the register block (0x10000 bytes at 0xC0000000, shared)
// into gp2x_memregs and gp2x_memregl. A mapping made earlier is released first.
void Memory_Setup(void);
// Memory_Setup, then maps 153,600 bytes of "/dev/fb0" (shared, writable) into fb, fills
// VScreen (y * 320) and the blend table ALPHA. Clears neither the screen nor the back buffer.
// Must come before any drawing, Video_Sync or Video_WaitVSync.
void Video_Setup(void);
// Busy-waits for the start of the next vertical sync: while bit 4 of the register at 0x1182 is
// 1, then while it is 0 (each turn of that wait calls gp2x_idle, which in the web page hands the
// browser its frame). Returns at once without a register block.
void Video_WaitVSync(void);
// Paces Video_Sync to at most fps frames per second: FrameTime = 1,000,000 / fps ticks
// (60 gives 16,666). 0 or a negative rate turns pacing off.
void Video_SyncRate(int fps);
// Busy-waits until FrameTime ticks have passed since the last shown frame (or the clock went
// back), each turn calling gp2x_idle, notes the time, then copies the 76,800 pixels of back into
// the framebuffer.
void Video_Sync(void);

// ---------------------------------------------------------------------------------------------
// Whole-buffer operations and pictures (on back)
// ---------------------------------------------------------------------------------------------

// Every even column gets colour a, every odd column colour b, in every row.
void Video_Cls2(unsigned short a, unsigned short b);
// Copies 76,800 pixels (320x240, rows of 320) from picture.
void Video_CopyFullImage(const unsigned short* picture);
// Copies a width x height picture (rows of width pixels) with its top-left pixel at (x, y),
// clipped to the screen, no colour key. Returns 0 when it was drawn (wholly or partly, or not
// at all though not wholly off), -1 wholly left (x < -width), -2 x >= 320, -3 wholly above
// (y < -height), -4 y > 239.
int Video_DrawBitmap(const unsigned short* picture, int x, int y, int width, int height);
// Reads a 24-bit uncompressed bottom-up BMP into destination, top row first, as RGB565 with six
// bits of green (8-bit channel c becomes min(31, 32 * c / 255), green min(63, 64 * c / 255)).
// The picture's own header size drives the reading; rows are read with their padding to 4
// bytes skipped. Nothing is written at or beyond destination[width * height]. Returns 1 when
// the whole picture was read (a header height or width of 0 or less reads nothing); -1 for a
// width or height of 0 or less (the file is not opened), or a file that cannot be opened or is
// shorter than its header says, in which case only the pixels read before the end are written.
int Video_LoadBMP24(const char* file, int width, int height, unsigned short* destination);

// ---------------------------------------------------------------------------------------------
// Leaving
// ---------------------------------------------------------------------------------------------

// Changes to "/usr/gp2x" and replaces the program with "/usr/gp2x/gp2xmenu" (its one argument
// is that path). Returns only when the menu cannot be started, after one line on standard
// error. Nothing is unmapped or closed first.
void System_Close(void);

OSTRA_KIT_END

#endif
