// Streams over files and memory.
#include <SDL/SDL.h>

#include <cstdlib>
#include <cstring>

// One record serves both kinds of stream. With file set, calls go to the C library and size and at
// stay 0; with file null, memory, size and at describe a buffer that the stream only points to, so
// the buffer must outlive it.
struct SDL_RWops {
    FILE* file;     // null for memory
    bool autoclose; // the file is closed with the stream
    const Uint8* memory;
    Uint8* writable; // unused here: the layer only reads
    int size, at;
};

namespace {

SDL_RWops* newStream() {
    // Zeroed memory means file null, autoclose false and at 0, so each maker sets only the fields
    // it needs.
    SDL_RWops* s = static_cast<SDL_RWops*>(std::calloc(1, sizeof(SDL_RWops)));
    if (!s) SDL_SetError("Out of memory");
    return s;
}

} // namespace

SDL_RWops* SDL_RWFromFile(const char* file, const char* mode) {
    if (!file || !*file || !mode || !*mode) {
        SDL_SetError("SDL_RWFromFile(): No file or no mode specified");
        return nullptr;
    }
    FILE* f = std::fopen(file, mode);
    if (!f) {
        SDL_SetError("Couldn't open %s", file);
        return nullptr;
    }
    SDL_RWops* s = SDL_RWFromFP(f, 1);
    // No stream exists to own the file, so it would leak if it were not closed here.
    if (!s) std::fclose(f);
    return s;
}

SDL_RWops* SDL_RWFromFP(FILE* file, int autoclose) {
    if (!file) {
        SDL_SetError("SDL_RWFromFP(): no file");
        return nullptr;
    }
    SDL_RWops* s = newStream();
    if (!s) return nullptr;
    s->file = file;
    s->autoclose = autoclose != 0;
    return s;
}

SDL_RWops* SDL_RWFromConstMem(const void* memory, int size) {
    if (!memory || size < 0) {
        SDL_SetError("SDL_RWFromConstMem(): no memory");
        return nullptr;
    }
    SDL_RWops* s = newStream();
    if (!s) return nullptr;
    s->memory = static_cast<const Uint8*>(memory);
    s->size = size;
    return s;
}

SDL_RWops* SDL_RWFromMem(void* memory, int size) {
    SDL_RWops* s = SDL_RWFromConstMem(memory, size);
    if (s) s->writable = static_cast<Uint8*>(memory);
    return s;
}

int SDL_RWseek(SDL_RWops* s, int offset, int whence) {
    if (!s) return -1;
    if (s->file) {
        if (std::fseek(s->file, offset, whence) != 0) {
            SDL_SetError("Error seeking in datastream");
            return -1;
        }
        return int(std::ftell(s->file));
    }
    long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->at : s->size;
    // The target is held to 0 .. size: at 90 of 100 bytes, a step of 20 from SEEK_CUR gives 110
    // and lands on 100.
    long to = base + offset;
    if (to < 0) to = 0;
    if (to > s->size) to = s->size;
    s->at = int(to);
    return s->at;
}

int SDL_RWtell(SDL_RWops* s) {
    return SDL_RWseek(s, 0, SEEK_CUR);
}

int SDL_RWread(SDL_RWops* s, void* buffer, int size, int count) {
    if (!s || size <= 0 || count <= 0) return 0;
    if (s->file) {
        size_t n = std::fread(buffer, size_t(size), size_t(count), s->file);
        if (n == 0 && std::ferror(s->file)) SDL_SetError("Error reading from datastream");
        return int(n);
    }
    // Only whole objects count: with 10 bytes left and size 4, whole is 2, at moves by 8 and 2
    // bytes stay unread.
    int whole = (s->size - s->at) / size;
    if (whole > count) whole = count;
    std::memcpy(buffer, s->memory + s->at, size_t(whole) * size_t(size));
    s->at += whole * size;
    return whole;
}

int SDL_RWclose(SDL_RWops* s) {
    if (!s) return -1;
    int result = 0;
    // The record is freed even when fclose fails, so the stream is gone whatever the result.
    if (s->file && s->autoclose) result = std::fclose(s->file) == 0 ? 0 : -1;
    std::free(s);
    return result;
}

void SDL_FreeRW(SDL_RWops* s) {
    // Frees the record alone; a file under it stays open, whatever autoclose says.
    std::free(s);
}
