// The devices of a handheld in a web page: see page.h.
#include "page.h"
#include "gp2x.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <emscripten.h>

// Bits of the GP2X's button word: 0 up, 1 up-left, 2 left, 3 down-left, 4 down, 5 down-right,
// 6 right, 7 up-right, 8 START, 9 SELECT, 10 L, 11 R, 12 A, 13 B, 14 X, 15 Y, 16 volume up,
// 17 volume down, 18 the stick pressed.
const PageKey PageKeys[26] = {
    {"ArrowUp", 0}, {"ArrowDown", 4},  {"ArrowLeft", 2}, {"ArrowRight", 6}, {"Numpad8", 0},
    {"Numpad2", 4}, {"Numpad4", 2},    {"Numpad6", 6},   {"Numpad7", 1},    {"Numpad9", 7},
    {"Numpad1", 3}, {"Numpad3", 5},    {"Numpad5", 18},  {"KeyA", 12},      {"KeyB", 13},
    {"KeyX", 14},   {"KeyY", 15},      {"KeyL", 10},     {"KeyR", 11},      {"Enter", 8},
    {"Space", 9},   {"NumpadAdd", 16}, {"Equal", 16},    {"Minus", 17},     {"NumpadSubtract", 17},
    {"KeyC", 18},
};

namespace {

// These values index Paths and open_, and added to FirstDescriptor they give the descriptor, so
// the order here and in Paths must agree.
enum DeviceId { Mem, Framebuffer, Buttons, DeviceCount };
const char* const Paths[DeviceCount] = {"/dev/mem", "/dev/fb0", "/dev/GPIO"};
// "/dev/fb0", for example, is descriptor 1001.
constexpr int FirstDescriptor = 1000; // far above the program's own files
constexpr uint32_t RegisterBase = 0xC0000000u;
constexpr size_t RegisterBytes = 0x10000;
constexpr size_t FramebufferBytes = 320 * 240 * 2;
constexpr uint32_t VSyncRegister = 0x1182; // as Ostra2D reads it
constexpr uint16_t VSyncBit = 0x10;
// Rounded up, 60 frames come to 1,000,020 ticks, so a wait of one second of ticks ends after 60
// frames and not 61.
constexpr uint32_t TicksPerFrame = 16667; // 1/60 s, rounded up

alignas(16) uint16_t registers[RegisterBytes / 2];
alignas(16) uint8_t framebuffer[FramebufferBytes];
bool open_[DeviceCount] = {};
bool framebufferMapped = false;
// The second word collects presses until gp2x_read takes them, so a key let go before the read is
// not lost.
uint32_t held = 0, pressedSinceRead = 0;
std::string directory = "/";
// All ones matches no early frame number, so the first clock reading counts as a new frame and
// raises the vertical-sync bit.
uint32_t lastFrame = ~0u; // the browser frame of the last clock reading

// clang-format off
EM_JS(double, pageFrameTime, (), { return Module.ostraHost.frameTime(); });
// Suspends the C++ code until the page's promise resolves, which is what lets the browser run in
// the middle of a wait.
EM_ASYNC_JS(void, pageNextFrame, (const uint8_t* pixels), {
    await Module.ostraHost.nextFrame(pixels);
});
EM_JS(void, pageMenu, (const char* text), { Module.ostraHost.ending(UTF8ToString(text)); });
// clang-format on

// Browser frames of 1/60 s since the page started, to the nearest.
uint32_t frameNumber() {
    // Frame times jitter around multiples of 16.67 ms: 16.6 ms gives 0.996, which rounds to frame
    // 1 where cutting off would give 0.
    return uint32_t(std::llround(pageFrameTime() * 60.0 / 1000.0));
}

// Gives -1 for a number outside the range or a device that is not open.
int deviceOf(int fd) {
    int d = fd - FirstDescriptor;
    return d >= 0 && d < DeviceCount && open_[d] ? d : -1;
}

} // namespace

int gp2x_open(const char* path, int) {
    for (int d = 0; d < DeviceCount; d++)
        if (path && std::strcmp(path, Paths[d]) == 0) {
            open_[d] = true;
            return FirstDescriptor + d;
        }
    errno = ENOENT;
    return -1;
}

void* gp2x_mmap(size_t length, int, int flags, int fd, uint32_t offset) {
    const int d = deviceOf(fd);
    if (d < 0) {
        errno = EBADF;
        return MAP_FAILED;
    }
    // A private mapping is refused, as its writes would not reach a real device.
    if (!(flags & MAP_SHARED) || length == 0) {
        errno = ENODEV;
        return MAP_FAILED;
    }
    if (d == Mem && offset == RegisterBase && length <= RegisterBytes) return registers;
    if (d == Framebuffer && offset == 0 && length <= FramebufferBytes) {
        framebufferMapped = true;
        return framebuffer;
    }
    errno = ENODEV;
    return MAP_FAILED;
}

// The buffers are static, so there is nothing to release; only the framebuffer's flag changes,
// which stops gp2x_idle from handing its pixels to the page.
int gp2x_munmap(void* address, size_t) {
    if (address == framebuffer) framebufferMapped = false;
    return 0;
}

ssize_t gp2x_read(int fd, void* buffer, size_t count) {
    if (deviceOf(fd) != Buttons) {
        errno = EBADF;
        return -1;
    }
    // If A (bit 12) goes down and up between two reads, held is 0 but this read still gives
    // 0x1000; the next gives 0.
    const uint32_t word = held | pressedSinceRead;
    pressedSinceRead = 0;
    // Low byte first whatever the host's order, so a read of 2 bytes gets bits 0 to 15.
    const uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16),
                              uint8_t(word >> 24)};
    const size_t n = count < 4 ? count : 4;
    std::memcpy(buffer, bytes, n);
    return ssize_t(n);
}

int gp2x_close(int fd) {
    const int d = deviceOf(fd);
    if (d < 0) {
        errno = EBADF;
        return -1;
    }
    open_[d] = false;
    return 0;
}

uint32_t gp2x_clock() {
    const uint32_t frame = frameNumber();
    // Registers are 16 bits wide, so the byte offset is halved to an index. The bit is raised once
    // per frame, even if the clock is read many times in it.
    if (frame != lastFrame) registers[VSyncRegister / 2] |= VSyncBit;
    lastFrame = frame;
    // Wraps at 32 bits after 257,692 frames, about 71 minutes, so callers should compare readings
    // by unsigned difference.
    return frame * TicksPerFrame;
}

int gp2x_chdir(const char* path) {
    directory = path ? path : "";
    return 0;
}

int gp2x_execl(const char* path, const char* arg, ...) {
    std::string call = "chdir " + directory + ", execl " + (path ? path : "");
    va_list ap;
    va_start(ap, arg);
    // The list ends at the null pointer; without one the loop would run past the arguments.
    for (const char* a = arg; a; a = va_arg(ap, const char*)) call += std::string(" ") + a;
    va_end(ap);
    pageMenu(call.c_str());
    std::fflush(nullptr);
    std::exit(0); // the menu takes over: the program's own code runs no further
}

uint16_t gp2x_peek16(const volatile uint16_t* reg) {
    const uint16_t value = *reg;
    // The caller still gets the value with the bit set; only the next read sees it lowered, so one
    // frame ends one wait.
    if (reg == registers + VSyncRegister / 2 && (value & VSyncBit))
        registers[VSyncRegister / 2] = uint16_t(value & ~VSyncBit);
    return value;
}

void gp2x_idle() {
    // A null pointer tells the page that no framebuffer is mapped yet.
    pageNextFrame(framebufferMapped ? framebuffer : nullptr);
    gp2x_clock(); // the new frame raises the vertical-sync bit
}

extern "C" {

EMSCRIPTEN_KEEPALIVE void ostra_page_buttons(uint32_t now) {
    // Must come before held is replaced: only keys that were up until now count as new presses.
    pressedSinceRead |= now & ~held;
    held = now;
}

EMSCRIPTEN_KEEPALIVE uint32_t ostra_page_framebuffer() {
    return framebufferMapped ? uint32_t(reinterpret_cast<uintptr_t>(framebuffer)) : 0;
}

EMSCRIPTEN_KEEPALIVE const char* ostra_page_keys() {
    static std::string table;
    // Built on the first call and never changed after, so the returned pointer stays valid. It
    // begins "ArrowUp=0 ArrowDown=4".
    if (table.empty())
        for (const PageKey& k : PageKeys) {
            char pair[48];
            std::snprintf(pair, sizeof pair, "%s%s=%u", table.empty() ? "" : " ", k.code, k.bit);
            table += pair;
        }
    return table.c_str();
}
}
