#include "graphics2d.h"

#include <cstring>
#include <vector>

#include "bmpheader.h"

int32_t FramesPerSecond = 0;
int32_t FrameTime = 0;
uint32_t FrameLastTime = 0;

// Where the row table points while no usable screen is registered: drawing lands here and is
// never shown, so a bad surface costs a blank frame instead of writes beyond its pixels.
static uint16_t unregistered[ScreenWidth * ScreenHeight];

static bool holdsScreen(const SDL_Surface* s) {
    return s && s->pixels && s->format && s->format->BytesPerPixel == 2 && s->w >= ScreenWidth &&
           s->h >= ScreenHeight && s->pitch >= ScreenWidth * 2;
}

void Video_Setup(SDL_Surface* screen) {
    if (holdsScreen(screen)) {
        uint8_t* row0 = static_cast<uint8_t*>(screen->pixels);
        for (int y = 0; y < ScreenHeight; y++)
            display[y] = reinterpret_cast<uint16_t*>(row0 + y * screen->pitch);
    } else {
        for (int y = 0; y < ScreenHeight; y++) display[y] = &unregistered[y * ScreenWidth];
    }
    Video_FillAlphaTable();
}

void Video_SyncRate(int fps) {
    FramesPerSecond = fps;
    FrameTime = fps >= 1 ? 1000 / fps : 0;
}

// The frame last presented. An idle designer redraws the same frame 60 times a second, and under
// X the present costs most of that time; an unchanged frame is presented again only after
// RepresentMs, so that a window uncovered meanwhile is repainted soon all the same.
static std::vector<uint8_t> shownFrame;
static const SDL_Surface* shownSurface = nullptr;
static uint32_t shownTime = 0;
constexpr uint32_t RepresentMs = 250;

// True when screen holds exactly the frame last presented on it; otherwise it is kept as that.
static bool sameAsShown(SDL_Surface* screen, uint32_t now) {
    if (!screen->pixels || screen->h <= 0 || screen->pitch <= 0) return false;
    if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) < 0) return false;
    const size_t bytes = size_t(screen->h) * size_t(screen->pitch);
    const uint8_t* pixels = static_cast<const uint8_t*>(screen->pixels);
    const bool same = shownSurface == screen && shownFrame.size() == bytes &&
                      now - shownTime < RepresentMs &&
                      std::memcmp(shownFrame.data(), pixels, bytes) == 0;
    if (!same) {
        shownFrame.assign(pixels, pixels + bytes);
        shownSurface = screen;
        shownTime = now;
    }
    if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
    return same;
}

void Video_Sync(SDL_Surface* screen) {
    // Unsigned difference, so the wait stays right when the millisecond clock wraps. The wait
    // sleeps out what is left (SDL_Delay waits at least that long), so a designer that only
    // redraws its frames keeps the processor free; in the web page the sleep gives the browser
    // its turn.
    for (;;) {
        const uint32_t waited = SDL_GetTicks() - FrameLastTime;
        if (waited >= static_cast<uint32_t>(FrameTime)) break;
        SDL_Delay(static_cast<uint32_t>(FrameTime) - waited);
    }
    if (screen && !sameAsShown(screen, SDL_GetTicks())) SDL_Flip(screen);
    FrameLastTime = SDL_GetTicks();
}

static SDL_Rect rect(int x, int y, int w, int h) {
    SDL_Rect r;
    r.x = static_cast<Sint16>(x);
    r.y = static_cast<Sint16>(y);
    r.w = static_cast<Uint16>(w);
    r.h = static_cast<Uint16>(h);
    return r;
}

void Video_DrawImage(SDL_Surface* picture, SDL_Surface* target, int x, int y) {
    SDL_Rect to = rect(x, y, 0, 0);
    SDL_UpperBlit(picture, nullptr, target, &to);
}

void Video_DrawImageFromSource(SDL_Surface* picture, SDL_Surface* target, int x, int y,
                               Image& frame) {
    SDL_Rect from = rect(frame.FrameX, frame.FrameY, frame.FrameWidth, frame.FrameHeight);
    SDL_Rect to = rect(x, y, frame.FrameWidth, frame.FrameHeight);
    SDL_UpperBlit(picture, &from, target, &to);
}

void Video_DrawImageStretch(SDL_Surface* picture, SDL_Surface* target, SDL_Rect source,
                            SDL_Rect destination) {
    SDL_UpperBlit(picture, &source, target, &destination);
}

void Video_GetFrame(Image& frame, int width, int height, int row, int column) {
    frame.FrameX = width * column;
    frame.FrameY = height * row;
    frame.FrameWidth = width;
    frame.FrameHeight = height;
}

void Video_MakeTransparent(SDL_Surface* picture, unsigned char r, unsigned char g,
                           unsigned char b) {
    if (!picture) return;
    SDL_SetColorKey(picture, SDL_SRCCOLORKEY, SDL_MapRGB(picture->format, r, g, b));
}

void Video_LoadBMP16(const char* file, unsigned short* destination, int width, int height) {
    if (!file || !destination || width <= 0 || height <= 0) return;
    // SDL allocates what the header's size implies before it reads a pixel, so a few bytes
    // that declare a huge (or negative) size would cost gigabytes: the header is read first,
    // and a file that is no regular file or no picture of at most 4096x4096 is left alone.
    BmpHeader header;
    if (BmpHeader_ReadFile(file, header) != 0) return;
    SDL_Surface* picture = SDL_LoadBMP_RW(SDL_RWFromFile(file, "rb"), 1);
    if (!picture) return;
    if (picture->pixels && picture->format->BitsPerPixel == 16 && picture->w >= width &&
        picture->h >= height) {
        const uint8_t* row0 = static_cast<const uint8_t*>(picture->pixels);
        for (int i = 0; i < height; i++) {
            const uint16_t* row = reinterpret_cast<const uint16_t*>(row0 + i * picture->pitch);
            for (int j = 0; j < width; j++) destination[i * width + j] = row[j];
        }
    }
    SDL_FreeSurface(picture);
}
