// The host seam of the SDL layer: what differs between the web page and a native run of the
// layer (its tests). host_page.cpp is the browser's side, host_memory.cpp the native one, which
// shows nothing and takes events only from SDL_PushEvent.
#ifndef OSTRA_WEB_SDL_HOST_H
#define OSTRA_WEB_SDL_HOST_H

#include <cstdint>

// The video driver's name: "page" or "memory".
const char* SDLHost_DriverName();
// Milliseconds on the host's clock (any start).
uint32_t SDLHost_Ticks();
// Waits until SDLHost_Ticks() reaches `until` (unsigned, wrapping), or, with wakeOnEvent, an
// event was queued. The page lets the browser run meanwhile.
void SDLHost_Wait(uint32_t until, bool wakeOnEvent);
// Shows a w x h RGB565 picture, rows of w pixels.
void SDLHost_Present(const uint16_t* pixels, int w, int h);
void SDLHost_ShowCursor(bool shown);
void SDLHost_SetCaption(const char* title);

// Called by the layer when an event was queued: a wait with wakeOnEvent may end.
void SDLHost_EventQueued();

#endif
