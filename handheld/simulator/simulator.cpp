// ostra-sim - runs a handheld program, built against the device stand-in, on the desktop.
//
//   ostra-sim [--scale N] PROGRAM [ARGUMENTS...]
//
// It makes a folder of shared device files (the register block, the framebuffer and the button
// word, see standin.h), starts PROGRAM in the current directory with the folder named in its
// environment, and then, 60 times a second: raises the vertical-sync bit (bit 4 of the register
// at 0x1182) for the length of a vertical blank, shows the framebuffer in its window scaled by
// N (2 unless given), and turns the keys held into the button word. It stands in for the menu
// program too: when PROGRAM hands over to "/usr/gp2x/gp2xmenu", the simulator says so and ends.
// Closing the window or Escape ends PROGRAM and the simulator.
//
// Exit status: 0 when the program handed over to the menu or ended with 0; otherwise the
// program's own status, 128 + the signal that ended it, or 1 when the simulator itself failed.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL/SDL.h>

#include "ostra2d.h"
#include "ostrajoy.h"
#include "standin.h"

namespace {

// The keys of the button word (the layout is in the README).
struct Key {
    SDLKey key;
    uint32_t button;
};
const Key Keys[] = {
    {SDLK_UP, JoyUp},         {SDLK_DOWN, JoyDown},
    {SDLK_LEFT, JoyLeft},     {SDLK_RIGHT, JoyRight},
    {SDLK_KP8, JoyUp},        {SDLK_KP2, JoyDown},
    {SDLK_KP4, JoyLeft},      {SDLK_KP6, JoyRight},
    {SDLK_KP7, JoyUpLeft},    {SDLK_KP9, JoyUpRight},
    {SDLK_KP1, JoyDownLeft},  {SDLK_KP3, JoyDownRight},
    {SDLK_KP5, JoyClick},     {SDLK_a, JoyA},
    {SDLK_b, JoyB},           {SDLK_x, JoyX},
    {SDLK_y, JoyY},           {SDLK_l, JoyL},
    {SDLK_r, JoyR},           {SDLK_RETURN, JoyStart},
    {SDLK_SPACE, JoySelect},  {SDLK_PLUS, JoyVolUp},
    {SDLK_KP_PLUS, JoyVolUp}, {SDLK_EQUALS, JoyVolUp},
    {SDLK_MINUS, JoyVolDown}, {SDLK_KP_MINUS, JoyVolDown},
    {SDLK_c, JoyClick},
};

// The button word. A key tapped and let go between two frames still shows for TapFrames frames,
// so that a program reading the buttons once a frame sees it.
struct Buttons {
    static constexpr Uint32 TapFrames = 3;
    uint32_t word = 0;
    uint32_t letGo = 0; // released keys still shown
    Uint32 downAt[32] = {};

    void press(uint32_t button, Uint32 frame) {
        word |= button;
        letGo &= ~button;
        for (int b = 0; b < 32; b++)
            if (button & 1u << b) downAt[b] = frame;
    }
    void release(uint32_t button) { letGo |= button & word; }
    void settle(Uint32 frame) {
        for (int b = 0; b < 32; b++)
            if ((letGo & 1u << b) && frame - downAt[b] >= TapFrames) {
                word &= ~(1u << b);
                letGo &= ~(1u << b);
            }
    }
};

constexpr int Width = 320, Height = 240;
constexpr Uint32 BlankMs = 1; // the vertical blank: about 1.4 ms of each 16.7 ms frame

// The folder of device files and their shared mappings.
class Devices {
  public:
    ~Devices() {
        unmap(registers_, StandinRegisterBytes);
        unmap(framebuffer_, StandinFramebufferBytes);
        unmap(buttons_, 4);
        if (!folder_.empty()) {
            for (const char* f :
                 {StandinMemFile, StandinFramebufferFile, StandinButtonsFile, StandinMenuFile})
                unlink(path(f).c_str());
            rmdir(folder_.c_str());
        }
    }

    bool create() {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ostra-gp2x-XXXXXX";
        if (!mkdtemp(&pattern[0])) return fail("cannot make a folder for the devices", pattern);
        folder_ = pattern;
        return make(StandinMemFile, StandinRegisterBytes, registers_) &&
               make(StandinFramebufferFile, StandinFramebufferBytes, framebuffer_) &&
               make(StandinButtonsFile, 4, buttons_);
    }

    const std::string& folder() const { return folder_; }
    std::string path(const char* file) const { return folder_ + "/" + file; }

    void setVSync(bool on) {
        volatile uint16_t* status = static_cast<volatile uint16_t*>(registers_) + VSyncRegister / 2;
        *status = on ? (*status | VSyncBit) : (*status & ~VSyncBit);
    }
    void setButtons(uint32_t word) { *static_cast<volatile uint32_t*>(buttons_) = word; }
    const uint16_t* framebuffer() const { return static_cast<const uint16_t*>(framebuffer_); }

    // What the program left when it started the menu program, or "" when it did not.
    std::string menuRecord() const {
        std::string text;
        if (FILE* f = fopen(path(StandinMenuFile).c_str(), "r")) {
            char buffer[512];
            size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
            fclose(f);
        }
        return text;
    }

  private:
    static bool fail(const char* what, const std::string& path) {
        fprintf(stderr, "ostra-sim: %s %s (%s)\n", what, path.c_str(), strerror(errno));
        return false;
    }
    static void unmap(void* at, size_t length) {
        if (at) munmap(at, length);
    }
    bool make(const char* file, size_t length, void*& mapping) {
        const std::string p = path(file);
        int fd = open(p.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) return fail("cannot create", p);
        void* at = ftruncate(fd, static_cast<off_t>(length)) == 0
                       ? mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                       : MAP_FAILED;
        close(fd);
        if (at == MAP_FAILED) return fail("cannot map", p);
        mapping = at;
        return true;
    }

    std::string folder_;
    void* registers_ = nullptr;
    void* framebuffer_ = nullptr;
    void* buttons_ = nullptr;
};

// Copies the RGB565 framebuffer into a surface scale times its size.
void present(const uint16_t* frame, SDL_Surface* scaled, SDL_Surface* screen, int scale) {
    SDL_LockSurface(scaled);
    for (int y = 0; y < Height; y++) {
        const uint16_t* from = frame + y * Width;
        for (int r = 0; r < scale; r++) {
            uint16_t* to = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(scaled->pixels) +
                                                       (y * scale + r) * scaled->pitch);
            for (int x = 0; x < Width; x++)
                for (int c = 0; c < scale; c++) *to++ = from[x];
        }
    }
    SDL_UnlockSurface(scaled);
    SDL_BlitSurface(scaled, nullptr, screen, nullptr);
    SDL_Flip(screen);
}

int usage() {
    fprintf(stderr, "usage: ostra-sim [--scale N] PROGRAM [ARGUMENTS...]\n");
    return 1;
}

// Exit status for the way the child ended.
int statusOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    int scale = 2;
    int first = 1;
    if (first < argc && strcmp(argv[first], "--scale") == 0) {
        if (first + 1 >= argc) return usage();
        char* end;
        long s = strtol(argv[first + 1], &end, 10);
        if (*end || s < 1 || s > 8) {
            fprintf(stderr, "ostra-sim: the scale is a whole number from 1 to 8\n");
            return 1;
        }
        scale = static_cast<int>(s);
        first += 2;
    }
    if (first < argc && strcmp(argv[first], "--") == 0) first++;
    if (first >= argc) return usage();

    Devices devices;
    if (!devices.create()) return 1;

    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        fprintf(stderr, "ostra-sim: cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    atexit(SDL_Quit);
    SDL_Surface* screen = SDL_SetVideoMode(Width * scale, Height * scale, 16, SDL_SWSURFACE);
    SDL_Surface* scaled = screen
                              ? SDL_CreateRGBSurface(SDL_SWSURFACE, Width * scale, Height * scale,
                                                     16, 0xF800, 0x07E0, 0x001F, 0)
                              : nullptr;
    if (!screen || !scaled) {
        fprintf(stderr, "ostra-sim: cannot open a %dx%d window: %s\n", Width * scale,
                Height * scale, SDL_GetError());
        return 1;
    }
    const std::string caption = std::string("Ostra handheld simulator - ") + argv[first];
    SDL_WM_SetCaption(caption.c_str(), "ostra-sim");

    fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        fprintf(stderr, "ostra-sim: cannot start %s (%s)\n", argv[first], strerror(errno));
        return 1;
    }
    if (child == 0) {
        setenv(StandinDevicesVariable, devices.folder().c_str(), 1);
        execvp(argv[first], argv + first);
        fprintf(stderr, "ostra-sim: cannot run %s (%s)\n", argv[first], strerror(errno));
        _exit(127);
    }

    Buttons buttons;
    int status = 0;
    bool running = true, ended = false;
    const Uint32 start = SDL_GetTicks();
    for (Uint32 frame = 0; running; frame++) {
        // Frame k starts at k * 1000 / 60 ms, so the rate stays 60 Hz on average.
        const Uint32 due = start + frame * 50 / 3;
        const Uint32 now = SDL_GetTicks();
        if (static_cast<int32_t>(due - now) > 0) SDL_Delay(due - now);

        devices.setVSync(true);
        present(devices.framebuffer(), scaled, screen, scale);
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT ||
                (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE)) {
                running = false;
            } else if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
                for (const Key& k : Keys)
                    if (k.key == event.key.keysym.sym) {
                        if (event.type == SDL_KEYDOWN)
                            buttons.press(k.button, frame);
                        else
                            buttons.release(k.button);
                    }
            }
        }
        buttons.settle(frame);
        devices.setButtons(buttons.word);
        const Uint32 blankEnd = SDL_GetTicks();
        if (blankEnd - due < BlankMs) SDL_Delay(BlankMs - (blankEnd - due));
        devices.setVSync(false);

        if (waitpid(child, &status, WNOHANG) == child) {
            ended = true;
            running = false;
        }
    }
    if (!ended) {
        kill(child, SIGTERM);
        waitpid(child, &status, 0);
    }

    SDL_FreeSurface(scaled);

    const std::string menu = devices.menuRecord();
    if (!menu.empty()) {
        printf("ostra-sim: %s handed over to the menu program:\n%s", argv[first], menu.c_str());
        return 0;
    }
    if (ended) {
        const int code = statusOf(status);
        if (code != 0) fprintf(stderr, "ostra-sim: %s ended with status %d\n", argv[first], code);
        return code;
    }
    return 0; // closed by the user
}
