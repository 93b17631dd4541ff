// SDL events built the way SDL delivers them, for tests that feed the designer.
#ifndef OSTRA_TEST_EVENTS_H
#define OSTRA_TEST_EVENTS_H

#include <SDL/SDL.h>

// A press (SDL_MOUSEBUTTONDOWN) or release (SDL_MOUSEBUTTONUP) of button at (x, y).
inline SDL_Event buttonEvent(Uint8 type, int x, int y, int button = SDL_BUTTON_LEFT) {
    SDL_Event e = {};
    e.type = type;
    e.button.type = type;
    e.button.button = Uint8(button);
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = Uint16(x);
    e.button.y = Uint16(y);
    return e;
}

// Pointer motion to (x, y).
inline SDL_Event motionEvent(int x, int y) {
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.x = Uint16(x);
    e.motion.y = Uint16(y);
    return e;
}

#endif
