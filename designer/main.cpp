// The process entry of the designer. Where SDL supplies the entry itself, SDL.h renames this
// main to SDL_main and SDL's start-up layer calls it.
#include <SDL/SDL.h>

#include "polyvane.h"

int main(int argc, char* argv[]) {
    (void)argc; // the designer takes no arguments
    (void)argv;
    return polyvane::PolyvaneMain();
}
