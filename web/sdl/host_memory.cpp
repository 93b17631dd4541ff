// The native host of the SDL layer, for its tests: a screen in memory that nothing shows, the
// system's monotonic clock, and events only from SDL_PushEvent.
#include "host.h"

#include <chrono>
#include <thread>

const char* SDLHost_DriverName() {
    return "memory";
}

uint32_t SDLHost_Ticks() {
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SDLHost_Wait(uint32_t until, bool) {
    // One thread: no event can come while it sleeps.
    for (uint32_t now = SDLHost_Ticks(); int32_t(until - now) > 0; now = SDLHost_Ticks())
        std::this_thread::sleep_for(std::chrono::milliseconds(until - now));
}

void SDLHost_Present(const uint16_t*, int, int) {}
void SDLHost_ShowCursor(bool) {}
void SDLHost_SetCaption(const char*) {}
void SDLHost_EventQueued() {}
