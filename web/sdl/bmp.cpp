// Windows BMP pictures into surfaces.
#include <SDL/SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr Uint32 BI_RGB = 0, BI_BITFIELDS = 3;

// A short read clears ok and nothing sets it back, so the header fields can be read in one run and
// checked once after the last. Values are put together low byte first, whatever the host's byte
// order.
struct Reader {
    SDL_RWops* in;
    bool ok = true;
    Uint32 u32() {
        Uint8 b[4] = {};
        if (SDL_RWread(in, b, 1, 4) != 4) ok = false;
        // The top byte is widened before its shift: as an int, a byte of 128 or more would run
        // into the sign bit.
        return Uint32(b[0] | b[1] << 8 | b[2] << 16) | Uint32(b[3]) << 24;
    }
    Uint16 u16() {
        Uint8 b[2] = {};
        if (SDL_RWread(in, b, 1, 2) != 2) ok = false;
        return Uint16(b[0] | b[1] << 8);
    }
};

// Returns a surface the caller must free, or null; a failure after the surface is created frees it
// first. The stream stays open either way, as closing it is left to SDL_LoadBMP_RW.
SDL_Surface* load(SDL_RWops* in) {
    // The file's offsets count from here, so a picture that begins partway through a stream loads
    // too.
    const int start = SDL_RWtell(in);
    char magic[2] = {};
    if (SDL_RWread(in, magic, 1, 2) != 2 || magic[0] != 'B' || magic[1] != 'M') {
        SDL_SetError("File is not a Windows BMP file");
        return nullptr;
    }
    Reader r{in};
    r.u32(); // file size
    r.u16(); // reserved
    r.u16();
    const Uint32 pixelOffset = r.u32();
    const Uint32 infoSize = r.u32();
    Sint32 width, height;
    Uint16 bits;
    Uint32 compression = BI_RGB, coloursUsed = 0;
    // The old header has 16-bit sizes and no compression or colour count, so those two keep their
    // defaults.
    if (infoSize == 12) {
        width = Sint16(r.u16());
        height = Sint16(r.u16());
        r.u16(); // planes
        bits = r.u16();
    } else {
        width = Sint32(r.u32());
        height = Sint32(r.u32());
        r.u16(); // planes
        bits = r.u16();
        compression = r.u32();
        r.u32(); // image size
        r.u32(); // pixels per metre
        r.u32();
        coloursUsed = r.u32();
        r.u32(); // important colours
    }
    if (!r.ok) {
        SDL_SetError("Error reading from datastream");
        return nullptr;
    }
    Uint32 rmask = 0, gmask = 0, bmask = 0, amask = 0;
    switch (bits) {
    case 16:
        rmask = 0x7C00;
        gmask = 0x03E0;
        bmask = 0x001F;
        break;
    case 24:
        rmask = 0x00FF0000;
        gmask = 0x0000FF00;
        bmask = 0x000000FF;
        break;
    case 32:
        rmask = 0x00FF0000;
        gmask = 0x0000FF00;
        bmask = 0x000000FF;
        amask = 0xFF000000;
        break;
    case 1:
    case 4:
    case 8:
        break;
    default:
        SDL_SetError("Unsupported BMP depth of %d bits", bits);
        return nullptr;
    }
    if (compression == BI_BITFIELDS && (bits == 16 || bits == 32)) {
        // The masks follow the 40-byte header, inside a longer one.
        rmask = r.u32();
        gmask = r.u32();
        bmask = r.u32();
    } else if (compression != BI_RGB) {
        SDL_SetError("Compressed BMP files not supported");
        return nullptr;
    }
    // A negative height marks rows stored top first.
    bool topDown = height < 0;
    if (topDown) height = -height;
    // At 16384 a side and 4 bytes a pixel the picture takes 2^30 bytes, so the int sums for row
    // size and offset below cannot overflow.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        SDL_SetError("Unsupported BMP size %dx%d", int(width), int(height));
        return nullptr;
    }
    // Only three masks were read, so the fourth byte is not taken as alpha and the alpha pass at
    // the end is skipped.
    if (compression == BI_BITFIELDS) amask = 0;
    // Depths 1 and 4 get an 8-bit surface, one index a byte.
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, bits < 8 ? 8 : bits, rmask,
                                          gmask, bmask, amask);
    if (!s) return nullptr;

    if (bits <= 8) {
        // The palette right after the info header: 4 bytes an entry (3 in the old header).
        int entries = coloursUsed ? int(coloursUsed) : 1 << bits;
        if (entries > 256) entries = 256;
        // 14 is the file header read above: 2 + 4 + 2 + 2 + 4 bytes.
        SDL_RWseek(in, start + 14 + int(infoSize), SEEK_SET);
        const int entryBytes = infoSize == 12 ? 3 : 4;
        for (int i = 0; i < entries; i++) {
            Uint8 bgr[4] = {};
            if (SDL_RWread(in, bgr, 1, entryBytes) != entryBytes) {
                SDL_FreeSurface(s);
                SDL_SetError("Error reading from datastream");
                return nullptr;
            }
            s->format->palette->colors[i] = {bgr[2], bgr[1], bgr[0], 0};
        }
        s->format->palette->ncolors = entries;
    }

    if (SDL_RWseek(in, start + int(pixelOffset), SEEK_SET) < 0) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so
    // 16 bytes with 1 of padding.
    const int rowBytes = ((width * bits + 31) / 32) * 4;
    std::vector<Uint8> row(size_t(rowBytes), 0);
    for (int i = 0; i < height; i++) {
        if (SDL_RWread(in, row.data(), 1, rowBytes) != rowBytes) {
            SDL_FreeSurface(s);
            SDL_SetError("Error reading from datastream");
            return nullptr;
        }
        // Bottom-up files start with the last row: with height 3, row 0 read goes to y = 2.
        const int y = topDown ? i : height - 1 - i;
        Uint8* out = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        if (bits >= 8) {
            std::memcpy(out, row.data(), size_t(width) * (bits / 8));
        } else {
            // Packed indices, the leftmost pixel in the top bits.
            const int perByte = 8 / bits, mask = (1 << bits) - 1;
            for (int x = 0; x < width; x++) {
                // At 4 bits, x = 0 gives shift 4 and x = 1 gives shift 0.
                int shift = 8 - bits * (x % perByte + 1);
                out[x] = Uint8(row[size_t(x / perByte)] >> shift & mask);
            }
        }
    }
    if (amask) {
        // Writers mostly leave the fourth byte 0: a picture whose every alpha is 0 is opaque.
        bool transparent = true;
        for (int y = 0; y < height && transparent; y++)
            for (int x = 0; x < width && transparent; x++)
                transparent = static_cast<const Uint8*>(s->pixels)[y * s->pitch + x * 4 + 3] == 0;
        // Runs only if the scan met no alpha other than 0; one such pixel keeps the file's alpha
        // as it is.
        for (int y = 0; y < height && transparent; y++)
            for (int x = 0; x < width; x++)
                static_cast<Uint8*>(s->pixels)[y * s->pitch + x * 4 + 3] = 0xFF;
    }
    return s;
}

} // namespace

SDL_Surface* SDL_LoadBMP_RW(SDL_RWops* source, int freeSource) {
    if (!source) {
        SDL_SetError("Couldn't read BMP: no stream");
        return nullptr;
    }
    SDL_Surface* s = load(source);
    if (freeSource) SDL_RWclose(source);
    return s;
}
