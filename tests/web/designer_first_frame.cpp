// designer-first-frame WORKSPACE OUT: the designer's first frame, natively: its start-up in
// WORKSPACE on SDL's dummy video driver, its first redraw, and the screen's 320x240 RGB565
// pixels (little-endian, rows of 320) written to OUT. The web build's tests hold the page's
// first frame against it.
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "polyvane.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: designer-first-frame WORKSPACE OUT\n");
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    polyvane::StartUp();
    polyvane::Update();
    const SDL_Surface* s = polyvane::screen;
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::perror(argv[2]);
        return 1;
    }
    for (int y = 0; y < 240; y++)
        std::fwrite(static_cast<const char*>(s->pixels) + y * s->pitch, 2, 320, out);
    return std::fclose(out) == 0 ? 0 : 1;
}
