// The event queue.
#include <SDL/SDL.h>

#include "host.h"
#include "internal.h"

namespace {

constexpr int Capacity = 128;
SDL_Event queue[Capacity];
// A ring: first is the oldest event, and the next goes to (first + queued) % Capacity, so first
// 126 with 3 queued writes slot 1.
int first = 0, queued = 0;

} // namespace

void SDLLayer_ClearEvents() {
    first = queued = 0;
}

void SDL_PumpEvents() {}

int SDL_PollEvent(SDL_Event* event) {
    if (queued == 0) return 0;
    // With a null event this only reports that one is waiting and leaves it queued.
    if (event) {
        *event = queue[first];
        first = (first + 1) % Capacity;
        queued--;
    }
    return 1;
}

int SDL_WaitEvent(SDL_Event* event) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_SetError("Video subsystem has not been initialized");
        return 0;
    }
    while (queued == 0) SDLHost_Wait(SDLHost_Ticks() + 1000, true);
    return SDL_PollEvent(event);
}

int SDL_PushEvent(SDL_Event* event) {
    if (!event || queued == Capacity) {
        SDL_SetError("Event queue is full");
        return -1;
    }
    queue[(first + queued) % Capacity] = *event;
    queued++;
    // Comes after the count is raised, so a wait that ends finds the event.
    SDLHost_EventQueued();
    return 0;
}
