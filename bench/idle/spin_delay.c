/* The baseline for idle_cpu.sh: SDL_Delay as a spin on SDL_GetTicks, which is how the
 * designer's frame pacing waited before it slept. Loaded with LD_PRELOAD. */
#include <SDL/SDL.h>

void SDL_Delay(Uint32 ms) {
    Uint32 start = SDL_GetTicks();
    while (SDL_GetTicks() - start < ms) {}
}