// Pixel formats, surfaces, colour keys, fills, blits and conversion.
#include <SDL/SDL.h>

#include <cstdlib>
#include <cstring>

#include "internal.h"

namespace {

// The position of the lowest set bit: 0xF800 gives 11. A mask of 0 has to leave early, since the
// loop would find no bit to stop at.
int lowestBit(Uint32 mask) {
    int shift = 0;
    if (!mask) return 0;
    while (!(mask & 1u)) {
        mask >>= 1;
        shift++;
    }
    return shift;
}

int bitCount(Uint32 mask) {
    int n = 0;
    for (; mask; mask >>= 1) n += int(mask & 1u);
    return n;
}

// Splits a mask into the shift and loss that SDL_MapRGBA and SDL_GetRGB use: 0x07E0 has its lowest
// bit at 5 and six bits set, so shift 5 and loss 2. This describes the mask only if its bits are
// adjacent. A mask of 0 gets loss 8, which shifts an 8-bit value down to 0.
void setChannel(Uint32 mask, Uint32& m, Uint8& shift, Uint8& loss) {
    m = mask;
    shift = Uint8(lowestBit(mask));
    loss = Uint8(8 - (bitCount(mask) > 8 ? 8 : bitCount(mask)));
}

// An 8-bit channel from a value of 8 - loss bits, scaled so that the largest value gives 255
// (rounded down), as Debian's SDL does.
Uint8 widen(Uint32 value, int loss) {
    // A channel the format lacks has loss 8; top would then be 0 and the division below would
    // fail.
    if (loss >= 8) return 0;
    const Uint32 top = (1u << (8 - loss)) - 1;
    // For five bits top is 31, so 16 becomes 16 * 255 / 31 = 131 and 31 becomes 255.
    return Uint8(value * 255 / top);
}

} // namespace

SDL_PixelFormat* SDLLayer_NewFormat(int depth, Uint32 r, Uint32 g, Uint32 b, Uint32 a) {
    SDL_PixelFormat* f = static_cast<SDL_PixelFormat*>(std::calloc(1, sizeof(SDL_PixelFormat)));
    if (!f) return nullptr;
    f->BitsPerPixel = Uint8(depth);
    // Rounds up to whole bytes, so depth 15 takes 2.
    f->BytesPerPixel = Uint8((depth + 7) / 8);
    f->alpha = 255;
    if (depth == 8) {
        f->palette = static_cast<SDL_Palette*>(std::calloc(1, sizeof(SDL_Palette)));
        SDL_Color* colours = static_cast<SDL_Color*>(std::calloc(256, sizeof(SDL_Color)));
        if (!f->palette || !colours) {
            std::free(colours);
            std::free(f->palette);
            std::free(f);
            return nullptr;
        }
        f->palette->ncolors = 256;
        f->palette->colors = colours;
        for (int i = 0; i < 256; i++) {
            // The index holds red in its top three bits, green in the next three and blue in the
            // last two. Repeating the bits downwards makes the largest value reach 255. Index 0x92
            // has red 0x80, green 0x80 and blue 2, which spread to 0x92, 0x92 and 0xAA.
            int red = i & 0xE0, green = (i << 3) & 0xE0, blue = i & 0x3;
            colours[i].r = Uint8(red | red >> 3 | red >> 6);
            colours[i].g = Uint8(green | green >> 3 | green >> 6);
            blue |= blue << 2;
            colours[i].b = Uint8(blue | blue << 4);
        }
        // The masks stay 0 in a palette format, so code that reads masks or losses must test
        // palette first, as SDL_MapRGBA and SDL_GetRGB do.
        f->Rloss = f->Gloss = f->Bloss = f->Aloss = 8;
        return f;
    }
    if (!r && !g && !b) {
        // The standard packing: red above green above blue, green taking the odd bit.
        int bits = depth > 24 ? 24 : depth;
        // Depth 16 gives third 5 with one bit over: red 0x1F << 11 = 0xF800, green 0x3F << 5 =
        // 0x07E0, blue 0x1F. Depths 24 and 32 both give 8-8-8, the top byte of 32 left unused. An
        // alpha mask passed without colour masks is dropped.
        int third = bits / 3;
        r = (0xFFu >> (8 - third)) << (third + bits % 3 + third);
        g = (0xFFu >> (8 - third - bits % 3)) << third;
        b = 0xFFu >> (8 - third);
        a = 0;
    }
    // Sixteen bits of which only fifteen carry colour make a 15-bit format.
    if (depth == 16 && bitCount(r | g | b | a) == 15) f->BitsPerPixel = 15;
    setChannel(r, f->Rmask, f->Rshift, f->Rloss);
    setChannel(g, f->Gmask, f->Gshift, f->Gloss);
    setChannel(b, f->Bmask, f->Bshift, f->Bloss);
    setChannel(a, f->Amask, f->Ashift, f->Aloss);
    return f;
}

void SDLLayer_FreeFormat(SDL_PixelFormat* format) {
    if (!format) return;
    if (format->palette) std::free(format->palette->colors);
    std::free(format->palette);
    std::free(format);
}

Uint32 SDLLayer_ReadPixel(const SDL_Surface* s, int x, int y) {
    const Uint8* p =
        static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    // The value is built from single bytes, lowest first, so it doesn't depend on the host's byte
    // order and works for 3-byte pixels, which no integer type fits. SDLLayer_WritePixel keeps the
    // same order; the two must change together.
    switch (s->format->BytesPerPixel) {
    case 1:
        return p[0];
    case 2:
        return Uint32(p[0] | p[1] << 8);
    case 3:
        return Uint32(p[0] | p[1] << 8 | p[2] << 16);
    default:
        // The top byte is widened before its shift so that it is not shifted into the sign bit of
        // an int.
        return Uint32(p[0] | p[1] << 8 | p[2] << 16) | Uint32(p[3]) << 24;
    }
}

void SDLLayer_WritePixel(SDL_Surface* s, int x, int y, Uint32 v) {
    Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    // Each case writes its highest byte and falls through to the lower ones, so exactly
    // BytesPerPixel bytes change and the neighbouring pixel is left alone.
    switch (s->format->BytesPerPixel) {
    case 4:
        p[3] = Uint8(v >> 24);
        [[fallthrough]];
    case 3:
        p[2] = Uint8(v >> 16);
        [[fallthrough]];
    case 2:
        p[1] = Uint8(v >> 8);
        [[fallthrough]];
    default:
        p[0] = Uint8(v);
    }
}

Uint32 SDL_MapRGBA(const SDL_PixelFormat* f, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    if (f->palette) {
        // The nearest entry by squared distance; the first of equals.
        Uint32 best = 0, bestDistance = ~0u;
        for (int i = 0; i < f->palette->ncolors; i++) {
            const SDL_Color& c = f->palette->colors[i];
            // The differences are signed ints because they can be negative. The largest sum is 3 *
            // 255 * 255 = 195075, far below the starting bestDistance, so the first entry is
            // always taken as a candidate.
            int dr = c.r - r, dg = c.g - g, db = c.b - b;
            Uint32 d = Uint32(dr * dr + dg * dg + db * db);
            if (d < bestDistance) {
                best = Uint32(i);
                bestDistance = d;
                if (d == 0) break;
            }
        }
        return best;
    }
    // In 5-6-5 the colour (200, 100, 50) becomes 25 << 11 | 25 << 5 | 6 = 0xCB26.
    return Uint32(r >> f->Rloss) << f->Rshift | Uint32(g >> f->Gloss) << f->Gshift |
           Uint32(b >> f->Bloss) << f->Bshift | (Uint32(a >> f->Aloss) << f->Ashift & f->Amask);
}

Uint32 SDL_MapRGB(const SDL_PixelFormat* f, Uint8 r, Uint8 g, Uint8 b) {
    return SDL_MapRGBA(f, r, g, b, 255);
}

void SDL_GetRGB(Uint32 pixel, const SDL_PixelFormat* f, Uint8* r, Uint8* g, Uint8* b) {
    if (f->palette) {
        const SDL_Color c =
            pixel < Uint32(f->palette->ncolors) ? f->palette->colors[pixel] : SDL_Color{0, 0, 0, 0};
        *r = c.r;
        *g = c.g;
        *b = c.b;
        return;
    }
    *r = widen((pixel & f->Rmask) >> f->Rshift, f->Rloss);
    *g = widen((pixel & f->Gmask) >> f->Gshift, f->Gloss);
    *b = widen((pixel & f->Bmask) >> f->Bshift, f->Bloss);
}

SDL_Surface* SDL_CreateRGBSurface(Uint32 flags, int w, int h, int depth, Uint32 r, Uint32 g,
                                  Uint32 b, Uint32 a) {
    if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32) {
        SDL_SetError("Unsupported surface depth %d", depth);
        return nullptr;
    }
    if (w < 0 || h < 0 || w > 16384 || h > 16384) {
        SDL_SetError("Unsupported surface size %dx%d", w, h);
        return nullptr;
    }
    SDL_Surface* s = static_cast<SDL_Surface*>(std::calloc(1, sizeof(SDL_Surface)));
    if (!s) {
        SDL_SetError("Out of memory");
        return nullptr;
    }
    s->format = SDLLayer_NewFormat(depth, r, g, b, a);
    s->w = w;
    s->h = h;
    // Rounds the row up to a multiple of 4: 5 pixels of 24 bits take 15 bytes and get a pitch of
    // 16. Rows must therefore be stepped by pitch, not by width.
    s->pitch = Uint16((w * ((depth + 7) / 8) + 3) & ~3);
    // The 4 extra bytes keep the request above zero for an empty surface, so a null result can
    // only mean that memory ran out.
    s->pixels = std::calloc(size_t(s->pitch) * size_t(h) + 4, 1);
    if (!s->format || !s->pixels) {
        SDLLayer_FreeFormat(s->format);
        std::free(s->pixels);
        std::free(s);
        SDL_SetError("Out of memory");
        return nullptr;
    }
    // Other requested flags are dropped; a colour key comes only through SDL_SetColorKey, which
    // also stores the key.
    s->flags = flags & SDL_SRCALPHA ? SDL_SRCALPHA : 0;
    s->clip_rect = {0, 0, Uint16(w), Uint16(h)};
    s->refcount = 1;
    return s;
}

void SDL_FreeSurface(SDL_Surface* s) {
    if (!s || s == SDLLayer_Screen()) return; // the screen goes with SDL_Quit
    // A holder that raised refcount keeps the surface alive; only the last call frees it.
    if (--s->refcount > 0) return;
    SDLLayer_FreeFormat(s->format);
    std::free(s->pixels);
    std::free(s);
}

// Frees at once, without the reference count or the screen test that makes SDL_FreeSurface leave
// the screen alone.
void SDLLayer_FreeScreen(SDL_Surface* s) {
    if (!s) return;
    SDLLayer_FreeFormat(s->format);
    std::free(s->pixels);
    std::free(s);
}

int SDL_LockSurface(SDL_Surface* s) {
    if (!s) return -1;
    s->locked++;
    return 0;
}

void SDL_UnlockSurface(SDL_Surface* s) {
    // The test for 0 keeps an extra unlock from wrapping the unsigned count.
    if (s && s->locked) s->locked--;
}

int SDL_SetColorKey(SDL_Surface* s, Uint32 flag, Uint32 key) {
    if (!s) return -1;
    if (flag & SDL_SRCCOLORKEY) {
        s->flags |= SDL_SRCCOLORKEY;
        // The key is kept as a raw pixel, so it must already be in this surface's own format, for
        // example from SDL_MapRGB with s->format.
        s->format->colorkey = key;
    } else {
        s->flags &= ~SDL_SRCCOLORKEY;
        s->format->colorkey = 0;
    }
    return 0;
}

namespace {

// The intersection of a and b; false when it is empty.
bool intersect(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& out) {
    // All edges are worked out before out is written, because SDL_FillRect passes the same
    // rectangle as a and out. They are ints since x + w can pass the range of Sint16.
    int x1 = a.x > b.x ? a.x : b.x, y1 = a.y > b.y ? a.y : b.y;
    int ax2 = a.x + a.w, bx2 = b.x + b.w, ay2 = a.y + a.h, by2 = b.y + b.h;
    int x2 = ax2 < bx2 ? ax2 : bx2, y2 = ay2 < by2 ? ay2 : by2;
    out.x = Sint16(x1);
    out.y = Sint16(y1);
    out.w = Uint16(x2 > x1 ? x2 - x1 : 0);
    out.h = Uint16(y2 > y1 ? y2 - y1 : 0);
    return x2 > x1 && y2 > y1;
}

bool sameFormat(const SDL_PixelFormat* a, const SDL_PixelFormat* b) {
    if (a->BitsPerPixel != b->BitsPerPixel) return false;
    if (a->palette || b->palette) {
        if (!a->palette || !b->palette || a->palette->ncolors != b->palette->ncolors) return false;
        // The comparison takes in the unused byte of each colour too, so palettes that differ only
        // there count as different.
        return std::memcmp(a->palette->colors, b->palette->colors,
                           sizeof(SDL_Color) * size_t(a->palette->ncolors)) == 0;
    }
    return a->Rmask == b->Rmask && a->Gmask == b->Gmask && a->Bmask == b->Bmask &&
           a->Amask == b->Amask;
}

// The source pixel as a destination pixel, channel by channel.
Uint32 convert(Uint32 pixel, const SDL_PixelFormat* from, const SDL_PixelFormat* to) {
    Uint8 r, g, b;
    SDL_GetRGB(pixel, from, &r, &g, &b);
    return SDL_MapRGB(to, r, g, b);
}

// A blit of w x h pixels, both rectangles already clipped.
void lowerBlit(SDL_Surface* src, int sx, int sy, SDL_Surface* dst, int dx, int dy, int w, int h) {
    const bool keyed = (src->flags & SDL_SRCCOLORKEY) != 0;
    const Uint32 key = src->format->colorkey;
    const bool same = sameFormat(src->format, dst->format);
    // With equal formats and no key, rows are copied as bytes. memmove allows for a row shifted
    // sideways within one surface, where the two runs overlap.
    if (same && !keyed) {
        const int bpp = src->format->BytesPerPixel;
        for (int y = 0; y < h; y++)
            std::memmove(static_cast<Uint8*>(dst->pixels) + (dy + y) * dst->pitch + dx * bpp,
                         static_cast<const Uint8*>(src->pixels) + (sy + y) * src->pitch + sx * bpp,
                         size_t(w) * size_t(bpp));
        return;
    }
    // A palette maps through one table of its 256 entries.
    Uint32 table[256];
    const bool paletted = src->format->palette != nullptr;
    // The table does each nearest-colour search once per entry instead of once per pixel. Equal
    // palettes keep the index itself, as a search would turn a repeated colour into its first
    // index.
    if (paletted)
        for (Uint32 i = 0; i < 256; i++) table[i] = same ? i : convert(i, src->format, dst->format);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            Uint32 p = SDLLayer_ReadPixel(src, sx + x, sy + y);
            // The key is compared with the raw source pixel before conversion, as different source
            // colours can become equal in the destination's format. Bits outside the colour masks
            // take part in the comparison too.
            if (keyed && p == key) continue;
            Uint32 out = paletted ? table[p & 0xFF]
                         : same   ? p
                                  : convert(p, src->format, dst->format);
            SDLLayer_WritePixel(dst, dx + x, dy + y, out);
        }
}

} // namespace

bool SDL_SetClipRect(SDL_Surface* s, const SDL_Rect* rect) {
    if (!s) return false;
    SDL_Rect whole = {0, 0, Uint16(s->w), Uint16(s->h)};
    if (!rect) {
        s->clip_rect = whole;
        return true;
    }
    // An empty result is stored as well, with w or h 0, so later fills and blits draw nothing
    // until the clip is set again.
    return intersect(*rect, whole, s->clip_rect);
}

int SDL_FillRect(SDL_Surface* dst, SDL_Rect* rect, Uint32 colour) {
    if (!dst) return -1;
    SDL_Rect area = dst->clip_rect;
    if (rect) {
        // The caller's rectangle is overwritten even when nothing is left of it; an empty area is
        // a success, not an error.
        if (!intersect(*rect, dst->clip_rect, *rect)) return 0;
        area = *rect;
    }
    for (int y = area.y; y < area.y + area.h; y++)
        for (int x = area.x; x < area.x + area.w; x++) SDLLayer_WritePixel(dst, x, y, colour);
    return 0;
}

namespace {

// One axis of a blit: the run of `length` pixels from `from` in the source and at `to` in the
// target, cut to the source's `size` pixels and to the target's clip run [clip, clip + span).
void clipAxis(int& from, int& length, int& to, int size, int clip, int span) {
    // A start before the source moves the target along by the part cut off: from -3, length 10, to
    // 5 becomes from 0, length 7, to 8.
    if (from < 0) {
        length += from;
        to -= from;
        from = 0;
    }
    // This can make length zero or negative when from lies past the source; the caller must test
    // for that before drawing.
    if (size - from < length) length = size - from;
    // The part left of the clip is skipped in the source as well: with clip 0 and to -4, four
    // pixels go and from advances by 4, so the rest of the picture stays in place.
    const int before = clip - to;
    if (before > 0) {
        length -= before;
        to += before;
        from += before;
    }
    // The far end only shortens the run: to 90, length 20 and a clip run of 0 to 100 give after
    // 10, leaving 10 pixels.
    const int after = to + length - clip - span;
    if (after > 0) length -= after;
}

} // namespace

int SDL_UpperBlit(SDL_Surface* src, SDL_Rect* srcRect, SDL_Surface* dst, SDL_Rect* dstRect) {
    if (!src || !dst) {
        SDL_SetError("SDL_UpperBlit: passed a NULL surface");
        return -1;
    }
    SDL_Rect whole = {0, 0, 0, 0};
    // Without a destRect the local rectangle supplies position 0, 0 and takes the result, so the
    // code below needs no null tests.
    SDL_Rect* to = dstRect ? dstRect : &whole;
    const SDL_Rect all = {0, 0, Uint16(src->w), Uint16(src->h)};
    const SDL_Rect& from = srcRect ? *srcRect : all;
    // Copies in int give clipAxis room for negative lengths, and leave the caller's source
    // rectangle unchanged.
    int toX = to->x, toY = to->y, sx = from.x, sy = from.y, w = from.w, h = from.h;
    const SDL_Rect& clip = dst->clip_rect;
    clipAxis(sx, w, toX, src->w, clip.x, clip.w);
    clipAxis(sy, h, toY, src->h, clip.y, clip.h);
    to->x = Sint16(toX);
    to->y = Sint16(toY);
    if (w > 0 && h > 0) {
        to->w = Uint16(w);
        to->h = Uint16(h);
        lowerBlit(src, sx, sy, dst, toX, toY, w, h);
    } else {
        to->w = to->h = 0;
    }
    return 0;
}

SDL_Surface* SDL_ConvertSurface(SDL_Surface* src, const SDL_PixelFormat* f, Uint32 flags) {
    if (!src || !f) {
        SDL_SetError("SDL_ConvertSurface: passed a NULL surface or format");
        return nullptr;
    }
    SDL_Surface* out = SDL_CreateRGBSurface(flags, src->w, src->h, f->BitsPerPixel, f->Rmask,
                                            f->Gmask, f->Bmask, f->Amask);
    if (!out) return nullptr;
    // The palette must be in place before the blit, which compares formats and picks indices by
    // it.
    if (f->palette && out->format->palette) {
        int n = f->palette->ncolors < 256 ? f->palette->ncolors : 256;
        std::memcpy(out->format->palette->colors, f->palette->colors,
                    sizeof(SDL_Color) * size_t(n));
    }
    // The whole picture, its colour key not applied: the key goes on to the copy.
    const Uint32 keyed = src->flags & SDL_SRCCOLORKEY;
    // With the key on, lowerBlit would skip those pixels and leave them 0 in the new surface. The
    // flag is put back right after, so the source ends as it was.
    src->flags &= ~SDL_SRCCOLORKEY;
    lowerBlit(src, 0, 0, out, 0, 0, src->w, src->h);
    src->flags |= keyed;
    // When the formats differ, the key goes through the same conversion as the pixels, so keyed
    // pixels still match it. Lost bits can add matches: 24-bit 0xFF00FF and 0xF800F8 both become
    // 0xF81F in 5-6-5.
    if (keyed)
        SDL_SetColorKey(out, SDL_SRCCOLORKEY,
                        convert(src->format->colorkey, src->format, out->format));
    return out;
}
