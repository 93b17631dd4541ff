// Start and end, errors, the clock and the screen.
#include <SDL/SDL.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host.h"
#include "internal.h"

namespace {

char lastError[512] = "";
Uint32 started = 0;  // the subsystems started
Uint32 ticksAt0 = 0; // the host's reading at SDL_Init
SDL_Surface* screen = nullptr;
bool cursorShown = true;
// Sized by SDL_SetVideoMode together with screen, and reused by each SDL_Flip.
std::vector<uint16_t> presented; // the screen as RGB565 rows of w pixels

} // namespace

SDL_Surface* SDLLayer_Screen() {
    return screen;
}

int SDL_Init(Uint32 flags) {
    // Only the first start sets the clock's zero; starting another subsystem later leaves the time
    // running on. After SDL_Quit, started is 0 and the next SDL_Init counts afresh.
    if (!started) ticksAt0 = SDLHost_Ticks();
    started |= flags | SDL_INIT_TIMER;
    return 0;
}

void SDL_QuitSubSystem(Uint32 flags) {
    if (flags & SDL_INIT_VIDEO) {
        // SDL_FreeSurface would refuse the screen, hence the separate call. Pointers the program
        // still holds to the screen are dead after this.
        SDLLayer_FreeScreen(screen);
        screen = nullptr;
        SDLLayer_ClearEvents();
    }
    started &= ~flags;
}

Uint32 SDL_WasInit(Uint32 flags) {
    return started & flags;
}

void SDL_Quit() {
    SDL_QuitSubSystem(SDL_INIT_EVERYTHING);
    // SDL_INIT_EVERYTHING covers only the low 16 bits, so any higher flag given to SDL_Init is
    // cleared here.
    started = 0;
}

char* SDL_GetError() {
    return lastError;
}

void SDL_SetError(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(lastError, sizeof lastError, format, ap);
    va_end(ap);
}

void SDL_ClearError() {
    lastError[0] = '\0';
}

char* SDL_VideoDriverName(char* name, int length) {
    if (!(started & SDL_INIT_VIDEO) || !name || length <= 0) return nullptr;
    std::snprintf(name, size_t(length), "%s", SDLHost_DriverName());
    return name;
}

Uint32 SDL_GetTicks() {
    return SDLHost_Ticks() - ticksAt0;
}

void SDL_Delay(Uint32 ms) {
    // The wait takes a deadline on the host's own clock, not a time since SDL_Init.
    SDLHost_Wait(SDLHost_Ticks() + ms, false);
}

SDL_Surface* SDL_SetVideoMode(int width, int height, int bits, Uint32 flags) {
    if (!(started & SDL_INIT_VIDEO)) {
        SDL_SetError("Video subsystem has not been initialized");
        return nullptr;
    }
    if (bits == 0) bits = 16;
    // The new surface is made before the old one is freed, so a failed call leaves the present
    // screen in use.
    SDL_Surface* made = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, bits, 0, 0, 0, 0);
    if (!made) return nullptr;
    // Added afterwards because SDL_CreateRGBSurface drops these flags.
    made->flags |= flags & (SDL_FULLSCREEN | SDL_HWPALETTE | SDL_RESIZABLE | SDL_NOFRAME);
    SDLLayer_FreeScreen(screen);
    screen = made;
    presented.assign(size_t(width) * size_t(height), 0);
    return screen;
}

SDL_Surface* SDL_GetVideoSurface() {
    return screen;
}

int SDL_Flip(SDL_Surface* s) {
    if (!s || s != screen) {
        SDL_SetError("SDL_Flip: not the screen surface");
        return -1;
    }
    const bool rgb565 = s->format->BitsPerPixel == 16 && s->format->Rmask == 0xF800 &&
                        s->format->Gmask == 0x07E0 && s->format->Bmask == 0x001F;
    for (int y = 0; y < s->h; y++) {
        uint16_t* out = &presented[size_t(y) * size_t(s->w)];
        if (rgb565) {
            // Copied row by row since pitch can exceed the pixels: a width of 5 has 10 bytes of
            // pixels in a pitch of 12.
            std::memcpy(out, static_cast<const Uint8*>(s->pixels) + y * s->pitch, size_t(s->w) * 2);
            continue;
        }
        for (int x = 0; x < s->w; x++) {
            Uint8 r, g, b;
            SDL_GetRGB(SDLLayer_ReadPixel(s, x, y), s->format, &r, &g, &b);
            // Cuts 8-bit channels to 5, 6 and 5 bits: (255, 128, 0) gives 0xF800 | 0x0400 =
            // 0xFC00.
            out[x] = uint16_t((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
        }
    }
    SDLHost_Present(presented.data(), s->w, s->h);
    return 0;
}

void SDL_UpdateRect(SDL_Surface* s, Sint32, Sint32, Uint32, Uint32) {
    // The whole screen is shown, whatever rectangle is given.
    SDL_Flip(s);
}

int SDL_ShowCursor(int toggle) {
    const int before = cursorShown ? 1 : 0;
    // SDL_QUERY is -1, so it passes by and only reads the state.
    if (toggle >= 0) {
        cursorShown = toggle != 0;
        SDLHost_ShowCursor(cursorShown);
    }
    return before;
}

void SDL_WM_SetCaption(const char* title, const char*) {
    if (title) SDLHost_SetCaption(title);
}
