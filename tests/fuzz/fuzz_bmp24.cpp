// The handheld's 24-bit BMP reader with any width and height. The destination holds width x
// height values followed by a guard that must stay untouched, whatever the file's header says.
//
// Input: two bytes each of width and height, then the file.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ostra2d.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const int width = (data[0] | data[1] << 8) % 600 - 16;
    const int height = (data[2] | data[3] << 8) % 600 - 16;
    const char* path = writeScratch(data + 4, size - 4, ".bmp");

    constexpr uint16_t Guard = 0x5AA5;
    const size_t pixels = width > 0 && height > 0 ? size_t(width) * size_t(height) : 0;
    std::vector<uint16_t> destination(pixels + 64, Guard);
    Video_LoadBMP24(path, width, height, destination.data());
    for (size_t i = pixels; i < destination.size(); i++)
        if (destination[i] != Guard) std::abort();
    return 0;
}
