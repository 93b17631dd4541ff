// What the SDL layer's sources share.
#ifndef OSTRA_WEB_SDL_INTERNAL_H
#define OSTRA_WEB_SDL_INTERNAL_H

#include <SDL/SDL.h>

// A format of depth bits with the masks (8: a palette; all masks 0: the standard packing).
SDL_PixelFormat* SDLLayer_NewFormat(int depth, Uint32 r, Uint32 g, Uint32 b, Uint32 a);
void SDLLayer_FreeFormat(SDL_PixelFormat* format);
// The raw pixel at (x, y), which must lie on the surface.
Uint32 SDLLayer_ReadPixel(const SDL_Surface* s, int x, int y);
void SDLLayer_WritePixel(SDL_Surface* s, int x, int y, Uint32 v);
// The screen surface of SDL_SetVideoMode, null before it.
SDL_Surface* SDLLayer_Screen();
void SDLLayer_FreeScreen(SDL_Surface* s);
// Empties the event queue.
void SDLLayer_ClearEvents();

#endif
