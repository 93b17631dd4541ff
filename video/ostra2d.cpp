// The handheld backend of the 2D layer: devices, frame pacing, whole-buffer operations, the
// picture blit and the 24-bit BMP reader. The platform is reached only through gp2x.h.
#include "ostra2d.h"
#include "framewords.h"
#include "gp2x.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

uint32_t* fb = nullptr;
int fbdev = -1;
int devMem = -1;
volatile uint16_t* gp2x_memregs = nullptr;
volatile uint32_t* gp2x_memregl = nullptr;
// Both are constants at program start, so other modules' start-up code may read them.
constexpr uint32_t TicksPerSecond = 1000000;
uint32_t vTPS = TicksPerSecond;
uint32_t vTickMS = TicksPerSecond / 1000;
uint16_t FramesPerSecond = 0;
uint32_t FrameTime = 0;
uint32_t FrameLastTime = 0;

namespace {

constexpr size_t RegisterBytes = 0x10000;
constexpr uint32_t RegisterAddress = 0xC0000000u;
constexpr int FramePixels = ScreenWidth * ScreenHeight;
constexpr size_t FrameBytes = FramePixels * 2;

void reportDevice(const char* what, const char* path) {
    fprintf(stderr, "Ostra2D: cannot %s %s (%s); going on without it\n", what, path,
            strerror(errno));
}

// Releases a mapping and its descriptor, so that a second set-up loses nothing.
void release(int& fd, void* mapping, size_t length) {
    if (mapping) gp2x_munmap(mapping, length);
    if (fd >= 0) gp2x_close(fd);
    fd = -1;
}

// Opens path read-write and maps length bytes at offset; null (after one line on standard
// error) when either step fails.
void* mapDevice(const char* path, int& fd, size_t length, int prot, uint32_t offset) {
    fd = gp2x_open(path, O_RDWR);
    if (fd < 0) {
        reportDevice("open", path);
        return nullptr;
    }
    void* mapping = gp2x_mmap(length, prot, MAP_SHARED, fd, offset);
    if (mapping == MAP_FAILED) {
        reportDevice("map", path);
        gp2x_close(fd);
        fd = -1;
        return nullptr;
    }
    return mapping;
}

} // namespace

void Memory_Setup() {
    release(devMem, const_cast<uint16_t*>(gp2x_memregs), RegisterBytes);
    void* block =
        mapDevice("/dev/mem", devMem, RegisterBytes, PROT_READ | PROT_WRITE, RegisterAddress);
    gp2x_memregs = static_cast<volatile uint16_t*>(block);
    gp2x_memregl = static_cast<volatile uint32_t*>(block);
}

void Video_Setup() {
    Memory_Setup();
    release(fbdev, fb, FrameBytes);
    fb = static_cast<uint32_t*>(mapDevice("/dev/fb0", fbdev, FrameBytes, PROT_WRITE, 0));
    for (int y = 0; y < ScreenHeight; y++) VScreen[y] = y * ScreenWidth;
    Video_FillAlphaTable();
}

void Video_WaitVSync() {
    if (!gp2x_memregs) return;
    const volatile uint16_t* status = gp2x_memregs + VSyncRegister / 2;
    while (gp2x_peek16(status) & VSyncBit) {}
    while (!(gp2x_peek16(status) & VSyncBit)) gp2x_idle();
}

void Video_SyncRate(int fps) {
    if (fps <= 0) {
        FramesPerSecond = 0;
        FrameTime = 0;
        return;
    }
    FramesPerSecond = static_cast<uint16_t>(fps);
    FrameTime = vTPS / static_cast<uint32_t>(fps);
}

void Video_Sync() {
    // The second reading catches a clock that went back past the last frame's time: the wait
    // would otherwise run for a whole turn of the 32-bit clock.
    while (gp2x_clock() - FrameLastTime < FrameTime && gp2x_clock() >= FrameLastTime) gp2x_idle();
    FrameLastTime = gp2x_clock();
    if (fb) copyFrameWords(fb, back);
}

void Video_Cls2(unsigned short a, unsigned short b) {
    // Little-endian: the low half is the even (left) pixel of each pair.
    fillFrameWords(back, a | static_cast<uint32_t>(b) << 16);
}

void Video_CopyFullImage(const unsigned short* picture) {
    if (reinterpret_cast<uintptr_t>(picture) % alignof(uint32_t) != 0) {
        // A picture that does not start on a word cannot be read in words on the handheld.
        memcpy(back, picture, FrameBytes);
        return;
    }
    copyFrameWords(back, picture);
}

int Video_DrawBitmap(const unsigned short* picture, int x, int y, int width, int height) {
    // 64-bit bounds, so that no sum or negation of the arguments can overflow.
    const long long px = x, py = y, w = width, h = height;
    long long firstColumn, firstRow;
    if (px < -w) return -1;
    if (px < 0)
        firstColumn = -px;
    else if (px >= ScreenWidth)
        return -2;
    else
        firstColumn = 0;
    const long long lastColumn = px > ScreenWidth - w ? ScreenWidth - 1 - px : w - 1;
    if (py < -h) return -3;
    if (py < 0)
        firstRow = -py;
    else if (py > ScreenHeight - 1)
        return -4;
    else
        firstRow = 0;
    const long long lastRow = py > ScreenHeight - h ? ScreenHeight - 1 - py : h - 1;
    if (lastRow < firstRow) return 0;
    for (long long row = firstRow; row <= lastRow; row++) {
        const unsigned short* source = picture + row * w;
        unsigned short* target = back + VScreen[py + row] + px;
        for (long long column = firstColumn; column <= lastColumn; column++)
            target[column] = source[column];
    }
    return 0;
}

namespace {

uint32_t readLE32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// An 8-bit channel scaled to bits bits: floor(2^bits * value / 255), at most 2^bits - 1.
unsigned scaleChannel(unsigned value, unsigned bits) {
    unsigned scaled = (value << bits) / 255;
    unsigned top = (1u << bits) - 1;
    return scaled < top ? scaled : top;
}

} // namespace

int Video_LoadBMP24(const char* file, int width, int height, unsigned short* destination) {
    if (width <= 0 || height <= 0) return -1;
    FILE* in = fopen(file, "rb");
    if (!in) return -1;

    // signature 2, file size 4, reserved 2 + 2, pixel offset 4, info size 4, width 4, height 4
    unsigned char header[26];
    if (fread(header, 1, sizeof header, in) != sizeof header) {
        fclose(in);
        return -1;
    }
    const uint32_t pixelOffset = readLE32(header + 10);
    const long long pictureWidth = static_cast<int32_t>(readLE32(header + 18));
    const long long pictureHeight = static_cast<int32_t>(readLE32(header + 22));
    for (uint32_t at = sizeof header; at < pixelOffset; at++)
        if (fgetc(in) == EOF) {
            fclose(in);
            return -1;
        }

    const long long capacity = static_cast<long long>(width) * height;
    int result = 1;
    if (pictureWidth > 0 && pictureHeight > 0) {
        // Each row is padded to a multiple of 4 bytes: 3 * width + width % 4.
        const long long padding = pictureWidth % 4;
        for (long long row = pictureHeight - 1; row >= 0 && result == 1; row--) {
            for (long long column = 0; column < pictureWidth; column++) {
                unsigned char bgr[3];
                if (fread(bgr, 1, 3, in) != 3) {
                    result = -1;
                    break;
                }
                const long long at = row * pictureWidth + column;
                if (at < capacity)
                    destination[at] = static_cast<unsigned short>(scaleChannel(bgr[2], 5) << 11 |
                                                                  scaleChannel(bgr[1], 6) << 5 |
                                                                  scaleChannel(bgr[0], 5));
            }
            // The last row's padding is not needed, and some writers leave it out.
            if (result == 1 && row > 0)
                for (long long p = 0; p < padding; p++)
                    if (fgetc(in) == EOF) {
                        result = -1;
                        break;
                    }
        }
    }
    fclose(in);
    return result;
}

void System_Close() {
    const char* menu = "/usr/gp2x/gp2xmenu";
    gp2x_chdir("/usr/gp2x");
    gp2x_execl(menu, menu, static_cast<char*>(nullptr));
    fprintf(stderr, "Ostra2D: cannot start the menu program %s (%s)\n", menu, strerror(errno));
}
