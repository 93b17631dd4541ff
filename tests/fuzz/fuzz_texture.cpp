// Texture readers of the desktop build: a raw texture file, a BMP picture through
// Z3D_LoadTextureBMP, and Video_LoadBMP16 with a width and height taken from the input.
//
// Input: one byte choosing the reader and the slot, two bytes each of width and height, then
// the file. Whatever the bytes, the readers must stay inside the texture store and the
// destination, which is followed here by a guard that must stay untouched.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics2d.h"
#include "ostra3d.h"
#include "scratch_file.h"

// SDL's BMP reader asks for whatever a header's size implies and copes when the allocation
// fails; the sanitizer is told to let such an allocation fail as it would without it.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const int reader = data[0] % 3;
    const int slot = (data[0] >> 2) - 4; // -4..59: a few slots outside the store too
    const int width = (data[1] | data[2] << 8) % 400 - 8;
    const int height = (data[3] | data[4] << 8) % 400 - 8;
    const char* path = writeScratch(data + 5, size - 5, ".bmp");

    switch (reader) {
    case 0:
        Z3D_LoadTextureChecked(path, slot);
        break;
    case 1:
        Z3D_LoadTextureBMPChecked(path, slot);
        break;
    default: {
        constexpr uint16_t Guard = 0x5AA5;
        const size_t pixels = width > 0 && height > 0 ? size_t(width) * size_t(height) : 0;
        std::vector<uint16_t> destination(pixels + 64, Guard);
        Video_LoadBMP16(path, destination.data(), width, height);
        for (size_t i = pixels; i < destination.size(); i++)
            if (destination[i] != Guard) std::abort();
        break;
    }
    }
    return 0;
}
