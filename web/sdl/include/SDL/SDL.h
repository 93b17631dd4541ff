// The SDL 1.2 subset that Ostra's desktop programs use, for the web page (and, for its tests,
// natively beside the real SDL): real memory surfaces of 8, 15, 16, 24 or 32 bits a pixel,
// colour keys, fills, SDL_MapRGB and format conversion, blits that clip and convert, BMP
// loading, streams over files, one screen surface that SDL_Flip presents, a millisecond clock,
// and the event queue with mouse, keyboard and quit events.
//
// Each call declared here behaves as SDL 1.2's call of that name does in Debian's SDL
// (sdl12-compat): tests/web_sdl holds formats and pixels against it. What the host shows and
// where its events come from is the job of a host seam (host.h): the browser's canvas in the
// page, nothing natively.
//
// One thread. Surfaces are never hardware surfaces: SDL_MUSTLOCK is always false and locking
// only counts.
#ifndef OSTRA_WEB_SDL_H
#define OSTRA_WEB_SDL_H

#include <cstdint>
#include <cstdio>

using Uint8 = uint8_t;
using Sint8 = int8_t;
using Uint16 = uint16_t;
using Sint16 = int16_t;
using Uint32 = uint32_t;
using Sint32 = int32_t;

// ---- start and end ----
constexpr Uint32 SDL_INIT_TIMER = 0x00000001;
constexpr Uint32 SDL_INIT_VIDEO = 0x00000020;
constexpr Uint32 SDL_INIT_EVERYTHING = 0x0000FFFF;

// Starts the subsystems in flags; the video subsystem's driver is "page" in the browser and
// "memory" natively. Returns 0.
int SDL_Init(Uint32 flags);
void SDL_QuitSubSystem(Uint32 flags);
Uint32 SDL_WasInit(Uint32 flags);
// Frees the screen surface and ends every subsystem.
void SDL_Quit();
// The last error set, "" when none (a static buffer of at most 511 characters).
char* SDL_GetError();
// printf-style; the message is cut to 511 characters.
void SDL_SetError(const char* format, ...);
void SDL_ClearError();
// The video driver's name into name[0 .. length-1]; null when video is not started.
char* SDL_VideoDriverName(char* name, int length);

// ---- time ----
// Milliseconds since SDL_Init. In the page the clock moves on only when the program waits
// (SDL_Delay, SDL_WaitEvent): it reads the time of the browser frame the program woke on.
Uint32 SDL_GetTicks();
// Waits at least ms milliseconds; in the page the browser runs meanwhile, and the wait ends on
// the first browser frame ms or more after the clock's reading.
void SDL_Delay(Uint32 ms);

// ---- rectangles, colours, formats ----
struct SDL_Rect {
    Sint16 x, y;
    Uint16 w, h;
};
struct SDL_Color {
    Uint8 r, g, b, unused;
};
struct SDL_Palette {
    int ncolors;
    SDL_Color* colors;
};
struct SDL_PixelFormat {
    SDL_Palette* palette; // 8-bit surfaces only, else null
    Uint8 BitsPerPixel;
    Uint8 BytesPerPixel;
    Uint8 Rloss, Gloss, Bloss, Aloss;
    Uint8 Rshift, Gshift, Bshift, Ashift;
    Uint32 Rmask, Gmask, Bmask, Amask;
    Uint32 colorkey;
    Uint8 alpha;
};

// The colour (r, g, b) as a pixel of format: each channel cut to its bits (the low bits
// dropped), or for a palette the index of its nearest entry. A format with an alpha mask gets
// alpha 255.
Uint32 SDL_MapRGB(const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b);
Uint32 SDL_MapRGBA(const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b, Uint8 a);
// A pixel's channels widened to 8 bits: value * 255 / (the channel's largest value), rounded
// down.
void SDL_GetRGB(Uint32 pixel, const SDL_PixelFormat* format, Uint8* r, Uint8* g, Uint8* b);

// ---- surfaces ----
constexpr Uint32 SDL_SWSURFACE = 0x00000000;
constexpr Uint32 SDL_HWSURFACE = 0x00000001;
constexpr Uint32 SDL_ASYNCBLIT = 0x00000004;
constexpr Uint32 SDL_ANYFORMAT = 0x10000000;
constexpr Uint32 SDL_HWPALETTE = 0x20000000;
constexpr Uint32 SDL_DOUBLEBUF = 0x40000000;
constexpr Uint32 SDL_FULLSCREEN = 0x80000000;
constexpr Uint32 SDL_RESIZABLE = 0x00000010;
constexpr Uint32 SDL_NOFRAME = 0x00000020;
constexpr Uint32 SDL_SRCCOLORKEY = 0x00001000;
constexpr Uint32 SDL_RLEACCEL = 0x00004000;
constexpr Uint32 SDL_SRCALPHA = 0x00010000;
constexpr Uint32 SDL_PREALLOC = 0x01000000;

struct SDL_Surface {
    Uint32 flags;
    SDL_PixelFormat* format;
    int w, h;
    Uint16 pitch; // bytes a row, a multiple of 4
    void* pixels;
    int offset;
    void* hwdata;
    SDL_Rect clip_rect; // blits and fills onto the surface stay inside it
    Uint32 unused1;
    Uint32 locked;
    void* map;
    unsigned int format_version;
    int refcount;
};

#define SDL_MUSTLOCK(surface) 0

// A zero-filled surface of w x h pixels of depth 8, 15, 16, 24 or 32 with the given masks (for 8
// bits a 256-entry palette, the 3-3-2 colour ramp; masks of 0 at 16, 24 or 32 bits mean 5-6-5
// or 8-8-8; 16 bits whose masks hold 15 make a 15-bit format). Null, with the reason in
// SDL_GetError, for another depth or no memory.
SDL_Surface* SDL_CreateRGBSurface(Uint32 flags, int w, int h, int depth, Uint32 Rmask, Uint32 Gmask,
                                  Uint32 Bmask, Uint32 Amask);
void SDL_FreeSurface(SDL_Surface* surface);
int SDL_LockSurface(SDL_Surface* surface);
void SDL_UnlockSurface(SDL_Surface* surface);
// A copy of the surface in format (its colour key carried over, mapped into the new format).
SDL_Surface* SDL_ConvertSurface(SDL_Surface* source, const SDL_PixelFormat* format, Uint32 flags);
// flag SDL_SRCCOLORKEY: later blits of the surface skip pixels equal to key; flag 0: no key.
int SDL_SetColorKey(SDL_Surface* surface, Uint32 flag, Uint32 key);
// rect null: the whole clip rectangle. The rectangle is clipped; it is written back clipped.
int SDL_FillRect(SDL_Surface* destination, SDL_Rect* rect, Uint32 colour);
// SDL_SetClipRect(surface, null) clips to the whole surface. False when nothing is left.
bool SDL_SetClipRect(SDL_Surface* surface, const SDL_Rect* rect);
// Copies source's rect (null: all of it) to destination at destRect's position (null: 0, 0),
// clipped to the source and the destination's clip rectangle, skipping keyed pixels and
// converting between formats channel by channel (per-pixel alpha is not blended). destRect gets the
// rectangle drawn. Returns 0, or -1 for a null surface.
int SDL_UpperBlit(SDL_Surface* source, SDL_Rect* sourceRect, SDL_Surface* destination,
                  SDL_Rect* destRect);
#define SDL_BlitSurface SDL_UpperBlit

// ---- the screen ----
// The one screen surface: 8, 16, 24 or 32 bits (0: 16), w x h pixels. A second call replaces
// it. Null for another depth.
SDL_Surface* SDL_SetVideoMode(int width, int height, int bitsPerPixel, Uint32 flags);
SDL_Surface* SDL_GetVideoSurface();
// Shows the screen surface (in the page: on the canvas, at once). Returns 0, -1 for a surface
// that is not the screen.
int SDL_Flip(SDL_Surface* screen);
void SDL_UpdateRect(SDL_Surface* screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h);
constexpr int SDL_QUERY = -1;
constexpr int SDL_DISABLE = 0;
constexpr int SDL_ENABLE = 1;
// Whether the pointer is drawn over the screen: 1, 0, or SDL_QUERY. Returns the state before.
int SDL_ShowCursor(int toggle);
void SDL_WM_SetCaption(const char* title, const char* icon);

// ---- streams ----
struct SDL_RWops;
SDL_RWops* SDL_RWFromFile(const char* file, const char* mode);
// A stream over an open file; closing the stream closes the file when autoclose is not 0.
SDL_RWops* SDL_RWFromFP(FILE* file, int autoclose);
SDL_RWops* SDL_RWFromMem(void* memory, int size);
SDL_RWops* SDL_RWFromConstMem(const void* memory, int size);
int SDL_RWseek(SDL_RWops* stream, int offset, int whence);
int SDL_RWtell(SDL_RWops* stream);
// Reads up to count objects of size bytes; returns how many were read whole.
int SDL_RWread(SDL_RWops* stream, void* buffer, int size, int count);
int SDL_RWclose(SDL_RWops* stream);
void SDL_FreeRW(SDL_RWops* stream);

// ---- BMP pictures ----
// An uncompressed Windows BMP (info header of 40 bytes or more, or the old 12-byte one) of 1,
// 4, 8 (palette), 16 (5-5-5, or the masks of a BI_BITFIELDS header), 24 or
// 32 bits (alpha in the fourth byte; all of them 0 reads as opaque) into a surface, top row
// first. Blits copy alpha as it is: they never blend. Null with the reason in SDL_GetError
// for anything else or a short file. freeSource not 0: the stream is closed in any case.
SDL_Surface* SDL_LoadBMP_RW(SDL_RWops* source, int freeSource);
#define SDL_LoadBMP(file) SDL_LoadBMP_RW(SDL_RWFromFile(file, "rb"), 1)

// ---- events ----
enum {
    SDL_NOEVENT = 0,
    SDL_ACTIVEEVENT,
    SDL_KEYDOWN,
    SDL_KEYUP,
    SDL_MOUSEMOTION,
    SDL_MOUSEBUTTONDOWN,
    SDL_MOUSEBUTTONUP,
    SDL_JOYAXISMOTION,
    SDL_JOYBALLMOTION,
    SDL_JOYHATMOTION,
    SDL_JOYBUTTONDOWN,
    SDL_JOYBUTTONUP,
    SDL_QUIT,
};
constexpr Uint8 SDL_PRESSED = 1;
constexpr Uint8 SDL_RELEASED = 0;
constexpr Uint8 SDL_BUTTON_LEFT = 1;
constexpr Uint8 SDL_BUTTON_MIDDLE = 2;
constexpr Uint8 SDL_BUTTON_RIGHT = 3;
#define SDL_BUTTON(X) (1 << ((X)-1))

// Key symbols: printable keys are their lower-case ASCII codes.
enum SDLKey {
    SDLK_UNKNOWN = 0,
    SDLK_BACKSPACE = 8,
    SDLK_TAB = 9,
    SDLK_RETURN = 13,
    SDLK_ESCAPE = 27,
    SDLK_SPACE = 32,
    SDLK_PLUS = 43,
    SDLK_MINUS = 45,
    SDLK_EQUALS = 61,
    SDLK_a = 97,
    SDLK_z = 122,
    SDLK_DELETE = 127,
    SDLK_UP = 273,
    SDLK_DOWN = 274,
    SDLK_RIGHT = 275,
    SDLK_LEFT = 276,
};
enum SDLMod { KMOD_NONE = 0 };
struct SDL_keysym {
    Uint8 scancode;
    SDLKey sym;
    SDLMod mod;
    Uint16 unicode;
};
struct SDL_KeyboardEvent {
    Uint8 type, which, state;
    SDL_keysym keysym;
};
struct SDL_MouseMotionEvent {
    Uint8 type, which, state;
    Uint16 x, y;
    Sint16 xrel, yrel;
};
struct SDL_MouseButtonEvent {
    Uint8 type, which, button, state;
    Uint16 x, y;
};
struct SDL_QuitEvent {
    Uint8 type;
};
union SDL_Event {
    Uint8 type;
    SDL_KeyboardEvent key;
    SDL_MouseMotionEvent motion;
    SDL_MouseButtonEvent button;
    SDL_QuitEvent quit;
};

// Takes the oldest queued event into event (when not null); 0 when the queue is empty. In the
// page the browser's input is queued only while the program waits.
int SDL_PollEvent(SDL_Event* event);
// Waits for an event and takes it; 1, or 0 when video is not started.
int SDL_WaitEvent(SDL_Event* event);
// Queues a copy of event; -1 when the queue (128 events) is full.
int SDL_PushEvent(SDL_Event* event);
void SDL_PumpEvents();

#endif
