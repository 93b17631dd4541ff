// A 320x240 RGB565 target held in memory, registered as the 2D layer's row table, for tests
// that need no display. Desktop: an SDL surface made with SDL_CreateRGBSurfaceFrom over a buffer
// with guard zones (rows above and below, columns right of each row); handheld: the back buffer
// bb through back and VScreen.
#ifndef OSTRA_TEST_TARGET_H
#define OSTRA_TEST_TARGET_H

#include <cstdint>
#include <vector>

#include "primitives.h"

class TestTarget {
  public:
    static constexpr int GuardRows = 8;     // rows of guard above and below the screen
    static constexpr int GuardColumns = 16; // guard pixels right of each row
    static constexpr int Pitch = ScreenWidth + GuardColumns;
    static constexpr uint16_t GuardValue = 0xA5A5;

    TestTarget() : store_((ScreenHeight + 2 * GuardRows) * Pitch, GuardValue) {
#if OSTRA_DESKTOP
        surface_ = SDL_CreateRGBSurfaceFrom(&store_[GuardRows * Pitch], ScreenWidth, ScreenHeight,
                                            16, Pitch * 2, 0xF800, 0x07E0, 0x001F, 0);
        for (int y = 0; y < ScreenHeight; y++) display[y] = &store_[(GuardRows + y) * Pitch];
#else
        for (int y = 0; y < ScreenHeight; y++) VScreen[y] = y * ScreenWidth;
        back = bb;
#endif
        Video_FillAlphaTable();
        clear(0);
    }
    ~TestTarget() {
#if OSTRA_DESKTOP
        SDL_FreeSurface(surface_);
#endif
    }
    TestTarget(const TestTarget&) = delete;
    TestTarget& operator=(const TestTarget&) = delete;

#if OSTRA_DESKTOP
    SDL_Surface* surface() {
        return surface_;
    }
#endif

    uint16_t& at(int x, int y) {
#if OSTRA_DESKTOP
        return store_[(GuardRows + y) * Pitch + x];
#else
        return bb[y * ScreenWidth + x];
#endif
    }
    void clear(uint16_t colour) {
        for (int y = 0; y < ScreenHeight; y++)
            for (int x = 0; x < ScreenWidth; x++) at(x, y) = colour;
    }
    // Pixels that differ from colour inside the screen.
    int countNot(uint16_t colour) {
        int n = 0;
        for (int y = 0; y < ScreenHeight; y++)
            for (int x = 0; x < ScreenWidth; x++) n += at(x, y) != colour;
        return n;
    }
    // True when no guard pixel was written (desktop; the handheld's bb has no guard, its
    // overruns are for the sanitizers to find).
    bool guardsIntact() const {
#if OSTRA_DESKTOP
        for (int y = 0; y < ScreenHeight + 2 * GuardRows; y++)
            for (int x = 0; x < Pitch; x++) {
                bool inside = y >= GuardRows && y < GuardRows + ScreenHeight && x < ScreenWidth;
                if (!inside && store_[y * Pitch + x] != GuardValue) return false;
            }
#endif
        return true;
    }

  private:
    std::vector<uint16_t> store_;
#if OSTRA_DESKTOP
    SDL_Surface* surface_ = nullptr;
#endif
};

#endif
