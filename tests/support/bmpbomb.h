// A BMP file of 80 bytes that declares side x side pixels of 8-bit run-length data: a decoder
// that trusts the header allocates side * side bytes or more (900 MB for 30000) before it finds
// that the runs end at once.
#ifndef OSTRA_TEST_BMPBOMB_H
#define OSTRA_TEST_BMPBOMB_H

#include <cstdint>
#include <vector>

inline std::vector<uint8_t> runLengthBomb(int32_t side) {
    std::vector<uint8_t> b;
    auto u16 = [&](uint32_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    b.push_back('B');
    b.push_back('M');
    u32(80);             // file size
    u32(0);              // reserved
    u32(54);             // pixel data offset
    u32(40);             // info header size
    u32(uint32_t(side)); // width
    u32(uint32_t(side)); // height
    u16(1);              // planes
    u16(8);              // bits per pixel
    u32(1);              // run-length, 8 bits
    u32(26);             // data size
    u32(2835);           // 72 dpi
    u32(2835);
    u32(0); // palette: all 256
    u32(0);
    b.push_back(0); // end of the picture
    b.push_back(1);
    b.resize(80, 0);
    return b;
}

#endif
