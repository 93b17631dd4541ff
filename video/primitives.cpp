// Pixels, colours, lines, boxes and clearing for both builds. The builds differ only in the
// target argument, the pixel store, where a line stops, the x order of a filled box and what
// Video_Cls clears; each difference is marked with OSTRA_DESKTOP.
#include "primitives.h"

#include <algorithm>
#include <cstdlib>

#if !OSTRA_DESKTOP
#include "framewords.h"
#endif

#if OSTRA_DESKTOP
uint16_t* display[ScreenHeight];
#else
alignas(4) uint16_t bb[ScreenWidth * ScreenHeight];
uint16_t* back = bb;
int32_t VScreen[ScreenHeight];
uint16_t LoLimitX = 4, LoLimitY = 4, HiLimitX = 319, HiLimitY = 239;
#endif

int32_t ALPHA[101][64];
uint16_t cKey;

uint16_t sColor, gc, dColor, rColor;
uint16_t sRed, sGreen, sBlue, dRed, dGreen, dBlue, red, green, blue;

namespace {

bool onScreen(int x, int y) {
    return static_cast<unsigned>(x) < ScreenWidth && static_cast<unsigned>(y) < ScreenHeight;
}

// The line walk of both builds. It runs in 64 bits so that spans between any two ints (up to
// 2^32 - 1) neither overflow nor have to be walked point by point: only the major coordinates
// that can show are visited, the walk entering at the first of them with the minor coordinate
// and error it would have reached by then.
void walkLine(int x1, int y1, int x2, int y2, uint16_t colour) {
    int64_t major1 = x1, minor1 = y1, major2 = x2, minor2 = y2;
    const bool steep = std::abs(int64_t{y2} - y1) > std::abs(int64_t{x2} - x1);
    if (steep) {
        std::swap(major1, minor1);
        std::swap(major2, minor2);
    }
    if (major1 > major2) {
        std::swap(major1, major2);
        std::swap(minor1, minor2);
    }
    const int64_t majorSpan = major2 - major1;
    const int64_t minorSpan = std::abs(minor2 - minor1);
    const int64_t minorStep = minor1 < minor2 ? 1 : -1;
    const int64_t majorLast = (steep ? ScreenHeight : ScreenWidth) - 1;
    const int64_t minorLast = (steep ? ScreenWidth : ScreenHeight) - 1;

    // Points k = first..last of the walk (point k lies at major1 + k) have an on-screen major.
    const int64_t first = std::max<int64_t>(0, -major1);
    const int64_t last = std::min(majorSpan, majorLast - major1);
    if (first > last) return;

    int64_t minor = minor1;
    int64_t error = 0;
    if (first > 0) {
        // After k error updates, floor((2 k minorSpan + majorSpan) / (2 majorSpan)) minor steps
        // have been taken. k * minorSpan < 2^64, so it is split into quotient and remainder
        // first.
        const uint64_t added = static_cast<uint64_t>(first) * static_cast<uint64_t>(minorSpan);
        int64_t steps = static_cast<int64_t>(added / static_cast<uint64_t>(majorSpan));
        error = static_cast<int64_t>(added % static_cast<uint64_t>(majorSpan));
        if (2 * error >= majorSpan) {
            steps++;
            error -= majorSpan;
        }
        minor = minor1 + minorStep * steps;
#if !OSTRA_DESKTOP
        // The minor coordinate moves one way only, so the skipped steps all stayed on the
        // screen exactly when the first and the last of them did.
        auto off = [minorLast](int64_t m) { return m < 0 || m > minorLast; };
        if (steps > 0 && (off(minor1 + minorStep) || off(minor))) return;
#endif
    }

    for (int64_t major = major1 + first; major <= major1 + last; major++) {
        // The minor coordinate may be off the screen: anywhere along a desktop line, but on the
        // handheld only before the first minor step.
        if (minor >= 0 && minor <= minorLast) {
            if (steep)
                Video_RowStart(static_cast<int>(major))[minor] = colour;
            else
                Video_RowStart(static_cast<int>(minor))[major] = colour;
        }
        error += minorSpan;
        if (2 * error >= majorSpan) {
            minor += minorStep;
            error -= majorSpan;
#if !OSTRA_DESKTOP
            // The handheld line ends at its first step off the screen.
            if (minor < 0 || minor > minorLast) return;
#endif
        }
    }
}

} // namespace

void Video_FillAlphaTable() {
    for (uint32_t a = 1; a <= 100; a++) {
        const uint32_t scale = 65536 * a / 100;
        for (uint32_t v = 0; v < 64; v++) ALPHA[a][v] = static_cast<int32_t>((v * scale) >> 16);
    }
}

unsigned short Video_GetColor(int r, int g, int b) {
    // Unsigned so that out-of-range components wrap into the low 16 bits instead of overflowing.
    return static_cast<unsigned short>(static_cast<unsigned>(r) * 2048 +
                                       static_cast<unsigned>(g) * 64 + static_cast<unsigned>(b));
}

unsigned short Video_GetRed(unsigned short colour) {
    return (colour & 0xF800) >> 11;
}
unsigned short Video_GetGreen(unsigned short colour) {
    return (colour & 0x07E0) >> 6;
}
unsigned short Video_GetBlue(unsigned short colour) {
    return colour & 0x001F;
}

void Video_SetColorKey(unsigned short key) {
    cKey = key;
}
unsigned short Video_GetColorKey() {
    return cKey;
}

void Video_DrawPixel(OSTRA_TARGET int x, int y, unsigned short colour) {
    if (onScreen(x, y)) Video_RowStart(y)[x] = colour;
}

void Video_DrawTexel(OSTRA_TARGET int x, int y, unsigned short colour) {
    if (onScreen(x, y)) Video_RowStart(y)[x] = colour;
}

unsigned short Video_GetPixel(OSTRA_TARGET int x, int y) {
    x = std::clamp(x, 0, ScreenWidth - 1);
    y = std::clamp(y, 0, ScreenHeight - 1);
#if OSTRA_DESKTOP
    if (target == nullptr || target->pixels == nullptr) return 0;
    // A surface smaller than the screen, or of another depth, is read only inside itself.
    if (target->format->BytesPerPixel != 2 || target->w < 1 || target->h < 1) return 0;
    x = std::min(x, target->w - 1);
    y = std::min(y, target->h - 1);
    const auto* row = static_cast<const uint8_t*>(target->pixels) + y * target->pitch;
    return reinterpret_cast<const uint16_t*>(row)[x];
#else
    return bb[y * ScreenWidth + x];
#endif
}

const uint16_t* Video_GetBlendRow(OSTRA_TARGET int y) {
#if OSTRA_DESKTOP
    if (target == nullptr || target->pixels == nullptr || target->format->BytesPerPixel != 2 ||
        target->w < ScreenWidth || target->h <= y)
        return nullptr;
    const auto* row = static_cast<const uint8_t*>(target->pixels) + y * target->pitch;
    return reinterpret_cast<const uint16_t*>(row);
#else
    return bb + y * ScreenWidth;
#endif
}

void Video_SetBlendGlobals(uint16_t colour, uint16_t under, int alpha) {
    // ALPHA has rows 0..100 only.
    alpha = std::clamp(alpha, 0, 100);
    sColor = colour;
    dColor = 0;
    gc = under;
    const int32_t* in = ALPHA[alpha];
    const int32_t* out = ALPHA[100 - alpha];
    sRed = Video_GetRed(sColor);
    dRed = Video_GetRed(gc);
    red = static_cast<uint16_t>(in[sRed] + out[dRed]);
    sGreen = Video_GetGreen(sColor);
    dGreen = Video_GetGreen(gc);
    green = static_cast<uint16_t>(in[sGreen] + out[dGreen]);
    sBlue = Video_GetBlue(sColor);
    dBlue = Video_GetBlue(gc);
    blue = static_cast<uint16_t>(in[sBlue] + out[dBlue]);
    rColor = static_cast<uint16_t>(red * 2048 + green * 64 + blue + dColor);
}

void Video_DrawAlphaPixel(OSTRA_TARGET int x, int y, unsigned short colour, int alpha) {
    if (colour == cKey) return;
#if OSTRA_DESKTOP
    Video_SetBlendGlobals(colour, Video_GetPixel(target, x, y), alpha);
#else
    Video_SetBlendGlobals(colour, Video_GetPixel(x, y), alpha);
#endif
    if (onScreen(x, y)) Video_RowStart(y)[x] = rColor;
}

void Video_DrawLine(OSTRA_TARGET int x1, int y1, int x2, int y2, unsigned short colour) {
    walkLine(x1, y1, x2, y2, colour);
}

#if !OSTRA_DESKTOP
void Video_DrawPolyLine(int x1, int y1, int x2, int y2, unsigned short colour) {
    walkLine(x1, y1, x2, y2, colour);
}
#endif

void Video_DrawBox(OSTRA_TARGET int x1, int y1, int x2, int y2, unsigned short colour) {
    walkLine(x1, y1, x2, y1, colour);
    walkLine(x1, y1, x1, y2, colour);
    walkLine(x2, y1, x2, y2, colour);
    walkLine(x1, y2, x2, y2, colour);
}

void Video_DrawBoxFilled(OSTRA_TARGET int x1, int y1, int x2, int y2, unsigned short colour) {
#if OSTRA_DESKTOP
    // Each desktop row is the line (x1, y)-(x2, y), whose ends may come in either order.
    if (x1 > x2) std::swap(x1, x2);
#endif
    // Clipped once for the whole box. Ends in reverse order stay reversed after clipping
    // (x1 > x2 gives max(x1, 0) > min(x2, 319)), so they draw nothing: rows when y1 > y2,
    // and columns on the handheld when x1 > x2.
    const int left = std::max(x1, 0);
    const int right = std::min(x2, ScreenWidth - 1);
    const int top = std::max(y1, 0);
    const int bottom = std::min(y2, ScreenHeight - 1);
    if (left > right) return;
    for (int y = top; y <= bottom; y++)
        std::fill(Video_RowStart(y) + left, Video_RowStart(y) + right + 1, colour);
}

#if OSTRA_DESKTOP
void Video_Cls(SDL_Surface*) {
    // Eight pixels to a store, a row in 40 stores with no loop inside it: about 46 instructions a
    // row on x86-64, where std::fill_n's loop with its alignment steps took 91. The rows need
    // only the 16-bit alignment of their pixels (the vector type asks no more).
    typedef uint16_t EightPixels __attribute__((vector_size(16), aligned(2)));
    const EightPixels black = {};
    for (int y = 0; y < ScreenHeight; y++) {
        EightPixels* const row = reinterpret_cast<EightPixels*>(display[y]);
#pragma GCC unroll 40
        for (int i = 0; i < ScreenWidth / 8; i++) row[i] = black;
    }
}
#else
void Video_Cls(unsigned short colour) {
    fillFrameWords(back, colour * 65537u); // two pixels per 32-bit store
}
#endif
