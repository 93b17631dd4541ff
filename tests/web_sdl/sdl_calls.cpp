// The SDL 1.2 calls that Ostra's programs make, on pictures built here, with what they give
// written out one line a case: formats, pixel values and hashes of whole surfaces. Built twice,
// against Debian's SDL and against the web build's own layer (web/sdl); the test compares the
// two outputs line by line (compare.cmake).
#include <SDL/SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Passing the result of one call as h for the next continues the same hash, so data hashed in
// pieces gives the value it would give in one run.
uint32_t fnv(const void* data, size_t n, uint32_t h = 0x811C9DC5u) {
    const uint8_t* b = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 0x01000193u;
    return h;
}

// The surface's pixels, row by row without the padding.
uint32_t pixelsHash(const SDL_Surface* s) {
    // Starts from fnv's own default, so the result equals one hash over the rows laid end to end.
    // Row padding is skipped because its width and contents say nothing about the picture.
    uint32_t h = 0x811C9DC5u;
    for (int y = 0; y < s->h; y++)
        h = fnv(static_cast<const uint8_t*>(s->pixels) + y * s->pitch,
                size_t(s->w) * s->format->BytesPerPixel, h);
    return h;
}

// The label is padded to 32 columns; a longer one is printed whole.
void line(const char* what, const std::string& text) {
    std::printf("%-32s %s\n", what, text.c_str());
}

// A null surface becomes the text "null", so a load that fails is an ordinary line of output to
// compare.
std::string format(const SDL_Surface* s) {
    if (!s) return "null";
    char text[160];
    std::snprintf(text, sizeof text, "%dx%d bpp %d/%d masks %08x %08x %08x %08x pixels %08x", s->w,
                  s->h, s->format->BitsPerPixel, s->format->BytesPerPixel,
                  unsigned(s->format->Rmask), unsigned(s->format->Gmask),
                  unsigned(s->format->Bmask), unsigned(s->format->Amask), unsigned(pixelsHash(s)));
    return text;
}

// Five bits of red on top, six of green, five of blue, and no alpha mask.
SDL_Surface* rgb565(int w, int h) {
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
}

// A pattern in which every pixel differs from its neighbours.
void pattern(SDL_Surface* s, uint32_t seed) {
    for (int y = 0; y < s->h; y++)
        for (int x = 0; x < s->w; x++) {
            // Unsigned arithmetic wraps, so the same x, y and seed give the same value on every
            // platform.
            uint32_t v = (uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 40503u) ^ seed;
            uint8_t* p =
                static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
            // The low byte goes first and the pixel size sets how much of v is used: two bytes at
            // 16 bits, three at 24.
            for (int b = 0; b < s->format->BytesPerPixel; b++) p[b] = uint8_t(v >> (8 * b));
        }
}

// A BMP file in memory: bits 8 (a palette of `colours` entries), 16, 24 or 32; BI_BITFIELDS
// with `masks` when given; rows bottom-up unless topDown.
std::vector<uint8_t> bmp(int w, int h, int bits, const uint32_t* masks, int colours, bool topDown,
                         uint32_t seed) {
    std::vector<uint8_t> out;
    // The file's numbers are little-endian, so they are pushed byte by byte, whatever the host's
    // own order.
    auto u16 = [&](uint32_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    // BMP rows are padded to a multiple of four bytes: 9 pixels of 24 bits are 216 bits, (216 +
    // 31) / 32 = 7 words, so 28 bytes for 27 of pixels.
    const int row = ((w * bits + 31) / 32) * 4;
    const int paletteBytes = bits == 8 ? colours * 4 : 0, maskBytes = masks ? 12 : 0;
    // The pixels follow the 14-byte file header, the 40-byte info header, the masks and the
    // palette: 54 for plain 24-bit, 66 with masks, 854 for 8-bit with 200 colours.
    const uint32_t offset = 14 + 40 + uint32_t(maskBytes + paletteBytes);
    out.push_back('B');
    out.push_back('M');
    u32(offset + uint32_t(row * h));
    u32(0);
    u32(offset);
    u32(40);
    u32(uint32_t(w));
    // A negative height is how the format marks rows stored top-down. The rows below are generated
    // in file order either way, so only this field changes.
    u32(uint32_t(topDown ? -h : h));
    u16(1);
    u16(uint32_t(bits));
    // 3 is BI_BITFIELDS, which announces the three masks after the header; 0 is plain BI_RGB.
    u32(masks ? 3 : 0);
    u32(uint32_t(row * h));
    u32(2835);
    u32(2835);
    // For 8-bit files a count of 0 would mean a full 256 entries, and a shorter palette would then
    // be read on into the pixels.
    u32(bits == 8 ? uint32_t(colours) : 0);
    u32(0);
    if (masks)
        for (int i = 0; i < 3; i++) u32(masks[i]);
    for (int i = 0; i < paletteBytes / 4; i++) {
        out.push_back(uint8_t(i * 37));       // blue
        out.push_back(uint8_t(255 - i * 11)); // green
        out.push_back(uint8_t(i * 5 + 3));    // red
        out.push_back(0);
    }
    for (int y = 0; y < h; y++)
        for (int b = 0; b < row; b++) {
            uint32_t v = (uint32_t(b) * 2246822519u) ^ (uint32_t(y) * 3266489917u) ^ seed;
            uint8_t byte = uint8_t(v >> 13);
            // Keeps each index inside the palette. Only 8-bit files get here, so colours must be
            // above 0 for them alone.
            if (bits == 8) byte = uint8_t(byte % colours);
            if (bits == 32 && b % 4 == 3) byte = 0; // no alpha: writers leave it 0
            // Bytes past the last pixel of a row are written as 0, such as the 28th byte of a
            // 9-pixel 24-bit row.
            out.push_back(b < (w * bits + 7) / 8 ? byte : 0);
        }
    return out;
}

// The final 1 has SDL close the stream it reads from. The bytes stay the vector's and need to live
// only for this call, since the loaded surface has pixels of its own.
SDL_Surface* loadBmp(const std::vector<uint8_t>& file) {
    return SDL_LoadBMP_RW(SDL_RWFromConstMem(file.data(), int(file.size())), 1);
}

std::string rect(const SDL_Rect& r) {
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d %ux%u", r.x, r.y, unsigned(r.w), unsigned(r.h));
    return text;
}

} // namespace

// Each section draws, then prints what came of it. Status 1 means there was no video or no screen;
// 0 says only that the run reached its end, as the results are judged from the output.
int main() {
    // Must come before SDL_Init, which picks the video driver.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Surface* screen = SDL_SetVideoMode(320, 240, 16, SDL_SWSURFACE);
    if (screen) SDL_FillRect(screen, nullptr, 0); // what a new screen holds is not promised
    line("screen", format(screen) + " pitch " + std::to_string(screen ? screen->pitch : 0));
    if (!screen) return 1;

    // Colours into formats and back.
    SDL_Surface* s24 = SDL_CreateRGBSurface(SDL_SWSURFACE, 3, 3, 24, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_Surface* s555 = SDL_CreateRGBSurface(SDL_SWSURFACE, 3, 3, 16, 0x7C00, 0x03E0, 0x1F, 0);
    // The third and fourth colours lie either side of the first step in 5-6-5: 7,3,7 drops to 0,
    // while 8,4,8 becomes 0x0821. In 5-5-5 green 4 still drops to 0, giving 0x0401.
    const uint8_t channels[][3] = {{0, 0, 0}, {255, 255, 255}, {7, 3, 7},
                                   {8, 4, 8}, {200, 100, 50},  {1, 254, 129}};
    for (const SDL_Surface* s : {screen, s24, s555}) {
        std::string text;
        for (const auto& c : channels) {
            Uint32 p = SDL_MapRGB(s->format, c[0], c[1], c[2]);
            Uint8 r, g, b;
            SDL_GetRGB(p, s->format, &r, &g, &b);
            char one[40];
            std::snprintf(one, sizeof one, "%x=%d,%d,%d ", unsigned(p), r, g, b);
            text += one;
        }
        line(("map " + std::to_string(s->format->BitsPerPixel) + "-bit").c_str(), text);
    }

    // Fills, clipped to the surface, the rectangle written back.
    SDL_Surface* target = rgb565(40, 30);
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 10, 20, 30));
    // One rectangle inside, one over the left and bottom edges (-4,20 12x30 leaves 0,20 8x10), one
    // over the right and bottom, one wholly outside.
    SDL_Rect fills[] = {{5, 5, 10, 10}, {-4, 20, 12, 30}, {35, 25, 100, 100}, {50, 50, 5, 5}};
    std::string written;
    for (SDL_Rect& r : fills) {
        // The colour is worked out before the call changes r, so it comes from the unclipped x: -4
        // * 9 wraps to 220 as a byte.
        SDL_FillRect(target, &r, SDL_MapRGB(target->format, uint8_t(r.x * 9), 200, 77));
        written += rect(r) + "  ";
    }
    line("fills", format(target));
    line("fill rectangles", written);

    // Colour-keyed blits, clipped on every side, 16 to 16 and 24 to 16.
    SDL_Surface* picture = rgb565(24, 18);
    pattern(picture, 1);
    SDL_FillRect(picture, nullptr, 0);
    pattern(picture, 7);
    // A block in the key's colour, so the blits have a hole through which the background must
    // show.
    SDL_Rect black = {3, 3, 8, 6};
    SDL_FillRect(picture, &black, 0);
    SDL_SetColorKey(picture, SDL_SRCCOLORKEY, SDL_MapRGB(picture->format, 0, 0, 0));
    SDL_Surface* picture24 =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 24, 18, 24, 0xFF0000, 0xFF00, 0xFF, 0);
    pattern(picture24, 3);
    SDL_Rect magenta = {10, 2, 5, 12};
    SDL_FillRect(picture24, &magenta, SDL_MapRGB(picture24->format, 255, 0, 255));
    SDL_SetColorKey(picture24, SDL_SRCCOLORKEY, SDL_MapRGB(picture24->format, 255, 0, 255));
    // For a 24x18 picture: whole, cut at the top left to 14x11, cut at the bottom right to 20x10,
    // a single row left, a single column left, and wholly off the right side.
    const int places[][2] = {{0, 0}, {-10, -7}, {300, 230}, {150, -17}, {-23, 100}, {330, 5}};
    for (SDL_Surface* from : {picture, picture24}) {
        // Repainted for each source, so pixels the key leaves out show a known background and
        // nothing of the previous source remains.
        pattern(screen, 11);
        std::string drawn;
        for (const auto& p : places) {
            SDL_Rect to = {Sint16(p[0]), Sint16(p[1]), 0, 0};
            SDL_UpperBlit(from, nullptr, screen, &to);
            drawn += rect(to) + "  ";
        }
        // The destination's 100x100 is ignored on input; the source part sets the size, and the
        // size written back is printed.
        SDL_Rect part = {5, 4, 10, 9}, to = {100, 100, 100, 100};
        SDL_UpperBlit(from, &part, screen, &to);
        // Starts outside the picture: clipping leaves 6x9 of the source and moves the destination
        // by the same amount, from 200,50 to 206,53.
        SDL_Rect outside = {-6, -3, 12, 12}, to2 = {200, 50, 0, 0};
        SDL_UpperBlit(from, &outside, screen, &to2);
        drawn += rect(to) + "  " + rect(to2);
        const std::string name = "keyed blit from " + std::to_string(from->format->BitsPerPixel);
        line(name.c_str(), format(screen));
        line((name + " rectangles").c_str(), drawn);
    }

    // BMP files of each depth, loaded, blitted onto the screen and converted to RGB565.
    const uint32_t masks565[] = {0xF800, 0x07E0, 0x001F};
    struct Picture {
        const char* name;
        std::vector<uint8_t> file;
    } pictures[] = {
        {"bmp 8-bit", bmp(13, 7, 8, nullptr, 200, false, 5)},
        {"bmp 8-bit top-down", bmp(5, 4, 8, nullptr, 16, true, 6)},
        {"bmp 16-bit 5-5-5", bmp(11, 6, 16, nullptr, 0, false, 7)},
        {"bmp 16-bit 5-6-5", bmp(11, 6, 16, masks565, 0, false, 8)},
        {"bmp 24-bit", bmp(9, 5, 24, nullptr, 0, false, 9)},
        {"bmp 32-bit", bmp(7, 5, 32, nullptr, 0, false, 10)},
    };
    for (const Picture& p : pictures) {
        SDL_Surface* loaded = loadBmp(p.file);
        line(p.name, format(loaded));
        if (!loaded) continue;
        pattern(screen, 12);
        SDL_Rect to = {17, 9, 0, 0};
        SDL_UpperBlit(loaded, nullptr, screen, &to);
        line((std::string(p.name) + " on the screen").c_str(), format(screen));
        // The conversion makes a new surface and leaves the loaded one alone, so both are freed.
        SDL_Surface* converted = SDL_ConvertSurface(loaded, screen->format, SDL_SWSURFACE);
        line((std::string(p.name) + " converted").c_str(), format(converted));
        SDL_FreeSurface(converted);
        SDL_FreeSurface(loaded);
    }
    const char* notBmp = "GIF89a....";
    line("not a bmp", format(loadBmp(std::vector<uint8_t>(notBmp, notBmp + 10))));
    std::vector<uint8_t> cut = bmp(9, 5, 24, nullptr, 0, false, 9);
    // The full file is 54 + 5 * 28 = 194 bytes. The header still promises five rows, but the last
    // has only 8 of its 28 bytes.
    cut.resize(cut.size() - 20);
    line("a cut bmp", format(loadBmp(cut)));

    // The same picture through a file stream.
    std::FILE* f = std::tmpfile();
    std::fwrite(pictures[4].file.data(), 1, pictures[4].file.size(), f);
    // The loader reads from the current position, so the stream must go back to the start after
    // writing.
    std::rewind(f);
    // Both closing flags are set: the load closes the SDL stream, which closes f, so f must not be
    // used afterwards.
    SDL_Surface* fromFile = SDL_LoadBMP_RW(SDL_RWFromFP(f, 1), 1);
    line("bmp 24-bit from a file", format(fromFile));

    // The event queue keeps its order.
    SDL_Event e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 17;
    e.button.y = 230;
    SDL_PushEvent(&e);
    // The queue holds its own copy of the pushed event, so e can be cleared and used again.
    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 5;
    e.motion.y = 6;
    SDL_PushEvent(&e);
    std::string events;
    // Runs until the queue is empty; events of other types are passed over and leave no trace in
    // the output.
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_MOUSEBUTTONDOWN)
            events += "down " + std::to_string(e.button.x) + "," + std::to_string(e.button.y) + " ";
        else if (e.type == SDL_MOUSEMOTION)
            events +=
                "motion " + std::to_string(e.motion.x) + "," + std::to_string(e.motion.y) + " ";
    }
    line("events", events);
    // The screen is not in the list: it belongs to SDL and goes with SDL_Quit.
    for (SDL_Surface* made : {s24, s555, target, picture, picture24, fromFile})
        SDL_FreeSurface(made);
    SDL_Quit();
    return 0;
}
