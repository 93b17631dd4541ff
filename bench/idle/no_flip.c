/* For idle_cpu.sh: SDL_Flip that presents nothing, to tell the designer's own work from SDL's
 * present. Loaded with LD_PRELOAD. */
#include <SDL/SDL.h>

int SDL_Flip(SDL_Surface* screen) {
    (void)screen;
    return 0;
}
