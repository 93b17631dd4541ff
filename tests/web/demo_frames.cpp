// demo-frames WORKSPACE N: the handheld demo's first N frames natively, on the device stand-in
// as the simulator runs it (shared device files), one FNV-1a hash of each frame's 153,600
// framebuffer bytes a line. No button is held; after N frames START hands over to the menu.
//
// The stand-in's scripted clock moves 20 ms a reading, so no frame waits, and every clock
// reading shows this program what the framebuffer holds: each new picture there is the next
// frame (the frame counter the demo draws makes every frame differ from the one before).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "standin.h"

// The demo itself, its entry under another name.
#define main ostraDemoMain
#include "demo.cpp"
#undef main

namespace {

std::string devices;
int buttons = -1; // the button file, for START
const uint8_t* framebuffer = nullptr;
long wanted = 0, seen = 0;
uint32_t last = 0;

uint32_t fnv1a(const uint8_t* bytes, size_t n) {
    uint32_t h = 0x811C9DC5u;
    for (size_t i = 0; i < n; i++) h = (h ^ bytes[i]) * 0x01000193u;
    return h;
}

void onClockRead(uint32_t) {
    if (!framebuffer || seen >= wanted) return;
    bool blank = true; // the framebuffer before the first frame
    for (size_t i = 0; i < StandinFramebufferBytes && blank; i++) blank = framebuffer[i] == 0;
    if (blank) return;
    const uint32_t h = fnv1a(framebuffer, StandinFramebufferBytes);
    if (seen > 0 && h == last) return;
    last = h;
    if (seen == 0) {
        // Every device is open by the first frame, and open files outlive their names: the
        // folder goes now, since the menu hand-over ends the process from inside the stand-in.
        for (const char* name : {StandinMemFile, StandinFramebufferFile, StandinButtonsFile})
            unlink((devices + "/" + name).c_str());
        rmdir(devices.c_str());
    }
    std::printf("%08x\n", h);
    std::fflush(stdout);
    if (++seen == wanted) {
        const uint32_t start = JoyStart; // the button word, little-endian like the device's
        if (pwrite(buttons, &start, sizeof start, 0) != sizeof start) std::abort();
    }
}

bool makeFile(const std::string& name, size_t bytes) {
    int fd = open((devices + "/" + name).c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    bool ok = fd >= 0 && ftruncate(fd, off_t(bytes)) == 0;
    if (fd >= 0) close(fd);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::atol(argv[2]) <= 0) {
        std::fprintf(stderr, "usage: demo-frames WORKSPACE N\n");
        return 2;
    }
    wanted = std::atol(argv[2]);
    char folder[] = "/tmp/ostra-demo-frames-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    devices = folder;
    if (!makeFile(StandinMemFile, StandinRegisterBytes) ||
        !makeFile(StandinFramebufferFile, StandinFramebufferBytes) ||
        !makeFile(StandinButtonsFile, StandinButtonsBytes))
        return 1;
    int fd = open((devices + "/" + StandinFramebufferFile).c_str(), O_RDONLY);
    void* map = mmap(nullptr, StandinFramebufferBytes, PROT_READ, MAP_SHARED, fd, 0);
    if (fd < 0 || map == MAP_FAILED) return 1;
    framebuffer = static_cast<const uint8_t*>(map);
    buttons = open((devices + "/" + StandinButtonsFile).c_str(), O_WRONLY);
    if (buttons < 0) return 1;
    setenv(StandinDevicesVariable, folder, 1);
    if (chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    standin_setClock(0, 20000);
    standin_onClockRead(onClockRead);
    // The demo looks for its files beside itself first: as if started from the workspace.
    char self[] = "./ostra-demo";
    char* demoArgs[] = {self, nullptr};
    return ostraDemoMain(1, demoArgs);
}
