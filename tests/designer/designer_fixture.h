// In-process designer tests: SDL's dummy video driver, a 320x240x16 software screen, pictures
// built in code in colours that nothing else draws, a texture store whose every texel says
// where it came from, and events pushed onto SDL's queue before the command that takes them.
#ifndef OSTRA_TEST_DESIGNER_FIXTURE_H
#define OSTRA_TEST_DESIGNER_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "events.h"
#include "graphics2d.h"
#include "polyvane.h"

namespace designer_test {

using namespace polyvane;
using polyvane::index; // not the C library's index()

// Colours of the fixture's pictures; none of them is white, red, yellow, blue or black.
constexpr uint16_t BackgroundColour = 0x2945;
constexpr uint16_t BallColour = 0x07E0;
constexpr uint16_t BlueBallColour = 0x03EF;
constexpr uint16_t YellowBallColour = 0xFD20;
constexpr uint16_t Corner1Colour = 0x8811;
constexpr uint16_t Corner2Colour = 0x4412;
constexpr uint16_t Corner3Colour = 0x2213;

constexpr uint16_t White = 0xFFFF, Red = 0xF800, Yellow = 0xFFE0, Blue = 0x001F;

// Palette pixel (px, py), 175x175: each one different and none black.
inline uint16_t paletteColour(int px, int py) {
    return uint16_t(0x8000 | (px * 175 + py));
}

// Texel (u, v) of slot s in the fixture's store.
inline uint16_t texelColour(int s, int u, int v) {
    return uint16_t((s * 1024 + v * 32 + u) ^ 0xA5A5);
}

inline SDL_Surface* solidPicture(int w, int h, uint16_t colour) {
    SDL_Surface* p = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
    for (int y = 0; y < h; y++) {
        auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(p->pixels) + y * p->pitch);
        for (int x = 0; x < w; x++) row[x] = colour;
    }
    return p;
}

inline void startDesignerOnce() {
    static bool started = false;
    if (started) return;
    started = true;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    screen = SDL_SetVideoMode(320, 240, 16, SDL_SWSURFACE);
    ASSERT_NE(screen, nullptr) << SDL_GetError();
    ASSERT_EQ(screen->format->BitsPerPixel, 16);
    Video_Setup(screen);
    Video_SyncRate(0); // no pacing: the modal loops present one frame per event
    Setup3D();
    background = solidPicture(320, 240, BackgroundColour);
    palette = solidPicture(175, 175, 0);
    for (int y = 0; y < 175; y++) {
        auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(palette->pixels) +
                                                y * palette->pitch);
        for (int x = 0; x < 175; x++) row[x] = paletteColour(x, y);
    }
    SDL_Surface** markers[] = {&ball, &bball, &yball, &idball1, &idball2, &idball3};
    const uint16_t colours[] = {BallColour,    BlueBallColour, YellowBallColour,
                                Corner1Colour, Corner2Colour,  Corner3Colour};
    for (int i = 0; i < 6; i++) {
        *markers[i] = solidPicture(7, 7, colours[i]);
        Video_MakeTransparent(*markers[i], 0, 0, 0);
    }
    Z3D_EnableAlphaBlending(0);
    Z3D_SetLensStatus(0);
}

inline void pushButton(Uint8 type, int x, int y, int button = SDL_BUTTON_LEFT) {
    SDL_Event e = buttonEvent(type, x, y, button);
    ASSERT_EQ(SDL_PushEvent(&e), 0);
}
inline void pushPress(int x, int y, int button = SDL_BUTTON_LEFT) {
    pushButton(SDL_MOUSEBUTTONDOWN, x, y, button);
}
inline void pushRelease(int x, int y, int button = SDL_BUTTON_LEFT) {
    pushButton(SDL_MOUSEBUTTONUP, x, y, button);
}
inline void pushMotion(int x, int y) {
    SDL_Event e = motionEvent(x, y);
    ASSERT_EQ(SDL_PushEvent(&e), 0);
}
inline void pushKey() {
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_a;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
}

// The user's later actions. SDL_PollEvent is wrapped for these tests: each time the designer
// finds the queue empty, the next batch is pushed (with SDL_PushEvent) and that poll still
// reports an empty queue, as when the user acts after the designer has caught up. Without
// this, a wait that ends on an empty queue would swallow every event queued behind it.
using Batch = std::function<void()>;
void later(Batch batch);
int batchesLeft();
void dropBatches();

// Takes every queued event, past the wrapper; returns how many there were.
int drain();

inline uint16_t pixel(int x, int y) {
    return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(screen->pixels) +
                                       y * screen->pitch)[x];
}

// The designer's start state over arrays of 256 zero entries.
inline void resetDesigner() {
    Model = {};
    std::memset(panel, 0, MaxPoints * sizeof(PolyPoint3D));
    std::memset(plist, 0, MaxTriangles * sizeof(DeltaList3D));
    std::memset(vec, 0, MaxTriangles * sizeof(CullVector3D));
    std::memset(cbuff, 0, MaxTriangles * sizeof(PolyPoint3D));
    pcount = 0;
    count = 0;
    Edit = 0;
    index = -1;
    pindex = 0;
    Finish2 = 1;
    xzoom = 2;
    Trace = 1;
    snindex = 0;
    spindex = 0;
    stindex = 0;
    Quit = false;
    SaveFailed = false;
    LoadFailed = false;
    for (int s = 0; s < Z3D_TextureSlots; s++)
        for (int v = 0; v < 32; v++)
            for (int u = 0; u < 32; u++) Texture[s * 1024 + v * 32 + u] = texelColour(s, u, v);
}

// Everything a press can change: the model, the counts and the editor state.
struct Snapshot {
    Model3D model;
    std::vector<PolyPoint3D> points;
    std::vector<DeltaList3D> triangles;
    std::vector<int32_t> state;

    static Snapshot take() {
        Snapshot s;
        s.model = Model;
        s.points.assign(panel, panel + MaxPoints);
        s.triangles.assign(plist, plist + MaxTriangles);
        s.state = {pcount, count,   Edit,    index,   pindex,      Finish2,
                   xzoom,  snindex, spindex, stindex, Quit ? 1 : 0};
        return s;
    }
    bool operator==(const Snapshot& o) const {
        return std::memcmp(&model, &o.model, sizeof model) == 0 &&
               std::memcmp(points.data(), o.points.data(), points.size() * sizeof points[0]) == 0 &&
               std::memcmp(triangles.data(), o.triangles.data(),
                           triangles.size() * sizeof triangles[0]) == 0 &&
               state == o.state;
    }
};

// Little-endian bytes, as the model file holds them.
inline void putWord(std::vector<uint8_t>& out, int32_t w) {
    uint32_t u = uint32_t(w);
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(u >> (8 * i)));
}
inline void putHalf(std::vector<uint8_t>& out, uint16_t h) {
    out.push_back(uint8_t(h));
    out.push_back(uint8_t(h >> 8));
}

class Designer : public ::testing::Test {
  protected:
    void SetUp() override {
        startDesignerOnce();
        ASSERT_NE(screen, nullptr);
        resetDesigner();
        dropBatches();
        drain();
        // Each test saves and loads in a working folder of its own.
        char name[] = "/tmp/designer-test-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
        home_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        // A command that waits for input the test did not queue would spin for ever.
        alarm(60);
    }
    void TearDown() override {
        alarm(0);
        EXPECT_EQ(drain(), 0) << "events were left in the queue";
        EXPECT_EQ(batchesLeft(), 0) << "later actions were never taken";
        dropBatches();
        std::filesystem::current_path(home_);
        std::error_code ignored;
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(folder_, ignored);
    }

    std::filesystem::path folder_, home_;

    // A left press at (x, y) as the main loop hands it on, with its release queued behind it;
    // returns the events that no command took.
    int click(int x, int y) {
        pushRelease(x, y);
        HandlePress(x, y);
        return drain();
    }

    // Points with the given model coordinates (y as the user gives it, stored negated).
    void addPoint(int x, int y, int z) {
        Z3D_SetVertex(x, y, z, panel[pcount]);
        pcount++;
    }

    // The background with the designer's dynamic content over it.
    void frame() {
        Video_DrawImage(background, screen, 0, 0);
        DrawPoints();
    }
};

} // namespace designer_test

#endif
