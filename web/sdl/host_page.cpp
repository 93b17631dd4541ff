// The browser's host of the SDL layer. The page's script (web/site/ostra.js) owns the canvas
// and the browser's frames; these calls reach it through Module.ostraHost, and its input comes
// back through ostra_sdl_input.
//
// Waits hand the thread back to the browser (the program is built with ASYNCIFY). The clock is
// the time of the browser frame the program last woke on, so frame pacing lands on the
// browser's frames.
#include "host.h"

#include <SDL/SDL.h>
#include <emscripten.h>

// clang-format off
EM_JS(uint32_t, pageTicks, (), { return Module.ostraHost.ticks(); });
EM_ASYNC_JS(void, pageWait, (uint32_t until, int wakeOnEvent), {
    await Module.ostraHost.wait(until, wakeOnEvent !== 0);
});
EM_JS(void, pagePresent, (const uint16_t* pixels, int w, int h), {
    Module.ostraHost.present(pixels, w, h);
});
EM_JS(void, pageCursor, (int shown), { Module.ostraHost.cursor(shown !== 0); });
EM_JS(void, pageCaption, (const char* title), { document.title = UTF8ToString(title); });
EM_JS(void, pageEventQueued, (), { Module.ostraHost.eventQueued(); });
// clang-format on

const char* SDLHost_DriverName() {
    return "page";
}
uint32_t SDLHost_Ticks() {
    return pageTicks();
}
void SDLHost_Wait(uint32_t until, bool wakeOnEvent) {
    pageWait(until, wakeOnEvent ? 1 : 0);
}
void SDLHost_Present(const uint16_t* pixels, int w, int h) {
    pagePresent(pixels, w, h);
}
void SDLHost_ShowCursor(bool shown) {
    pageCursor(shown ? 1 : 0);
}
void SDLHost_SetCaption(const char* title) {
    pageCaption(title);
}
void SDLHost_EventQueued() {
    pageEventQueued();
}

// The page's input: type is an SDL event type; for the mouse a and b are the position in
// screen pixels and c the button (motion: the buttons held, SDL_BUTTON bits); for keys a is
// the SDLKey.
extern "C" EMSCRIPTEN_KEEPALIVE void ostra_sdl_input(int type, int a, int b, int c) {
    SDL_Event e = {};
    e.type = Uint8(type);
    switch (type) {
    case SDL_MOUSEMOTION:
        e.motion.x = Uint16(a);
        e.motion.y = Uint16(b);
        e.motion.state = Uint8(c);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        e.button.x = Uint16(a);
        e.button.y = Uint16(b);
        e.button.button = Uint8(c);
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        e.key.keysym.sym = SDLKey(a);
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        break;
    default:
        break;
    }
    SDL_PushEvent(&e);
}
