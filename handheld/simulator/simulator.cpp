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
// Closing the window or Escape ends PROGRAM and the simulator; so do SIGTERM, SIGINT, SIGHUP and
// SIGQUIT, and the loss of the display. PROGRAM runs in a process group of its own and never
// outlives the simulator, and the device folder goes with them, however the simulator ends: a
// watcher process cleans up after a simulator killed with SIGKILL.
//
// Exit status: 0 when the program handed over to the menu or ended with 0, or the window was
// closed; otherwise the program's own status, 128 + the signal that ended it, 128 + the ending
// signal that the simulator took, or 1 when the simulator itself failed (no display, a lost
// display, bad arguments).
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL/SDL.h>

#include "ostra2d.h"
#include "ostrajoy.h"
#include "session.h"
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

// The button word. A key let go stays in the word until the program has read the word twice
// since the press was published: the second of those reads began after the publication, so
// the program saw the press whatever its frame rate. A program whose stand-in does not count
// its reads gets each tap shown for TapFrames frames instead.
struct Buttons {
    static constexpr Uint32 TapFrames = 3;
    uint32_t word = 0;
    uint32_t letGo = 0;  // released keys still shown
    uint32_t unsent = 0; // pressed since the word was last published
    Uint32 downAt[32] = {};
    uint32_t readsAt[32] = {}; // the program's reads when the press was published

    void press(uint32_t button, Uint32 frame) {
        word |= button;
        letGo &= ~button;
        unsent |= button;
        for (int b = 0; b < 32; b++)
            if (button & 1u << b) downAt[b] = frame;
    }
    void release(uint32_t button) { letGo |= button & word; }
    void settle(Uint32 frame, uint32_t reads) {
        for (int b = 0; b < 32; b++) {
            const uint32_t bit = 1u << b;
            if (!(letGo & bit) || (unsent & bit)) continue;
            bool seen = reads != 0 ? reads - readsAt[b] >= 2 : frame - downAt[b] >= TapFrames;
            if (seen) {
                word &= ~bit;
                letGo &= ~bit;
            }
        }
    }
    void published(uint32_t reads) {
        for (int b = 0; b < 32; b++)
            if (unsent & 1u << b) readsAt[b] = reads;
        unsent = 0;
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
        unmap(buttons_, StandinButtonsBytes);
        remove();
    }

    bool create() {
        // The devices are shared memory: in memory (/dev/shm) they never cost a disk write,
        // unless the user names a temporary folder of their own.
        const char* tmp = getenv("TMPDIR");
        const char* base = tmp && *tmp ? tmp : access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/ostra-gp2x-XXXXXX";
        if (!mkdtemp(&pattern[0])) return fail("cannot make a folder for the devices", pattern);
        folder_ = pattern;
        return make(StandinMemFile, StandinRegisterBytes, registers_) &&
               make(StandinFramebufferFile, StandinFramebufferBytes, framebuffer_) &&
               make(StandinButtonsFile, StandinButtonsBytes, buttons_);
    }

    // Removes the folder and its files; the mappings stay usable. Uses only system calls, so it
    // may run where the process is about to end without its exit handlers.
    void remove() {
        if (folder_.empty()) return;
        for (const char* f :
             {StandinMemFile, StandinFramebufferFile, StandinButtonsFile, StandinMenuFile})
            unlink(path(f).c_str());
        rmdir(folder_.c_str());
    }

    const std::string& folder() const { return folder_; }
    std::string path(const char* file) const { return folder_ + "/" + file; }

    void setVSync(bool on) {
        volatile uint16_t* status = static_cast<volatile uint16_t*>(registers_) + VSyncRegister / 2;
        *status = on ? (*status | VSyncBit) : (*status & ~VSyncBit);
    }
    void setButtons(uint32_t word) { static_cast<volatile uint32_t*>(buttons_)[0] = word; }
    // How many times the program has read the button word, as its stand-in counts them.
    uint32_t buttonReads() const { return static_cast<volatile uint32_t*>(buttons_)[1]; }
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
        // Every block is taken now: a shared mapping of a file with holes gets its pages only
        // when they are first written, and on a full file system that write kills the writer
        // with SIGBUS, the simulator and the program alike.
        if (int reason = posix_fallocate(fd, 0, static_cast<off_t>(length))) {
            close(fd);
            errno = reason;
            return fail("cannot make room for", p);
        }
        void* at = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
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

// A process of its own session (so that no signal to the simulator's group reaches it) that
// waits for the simulator's end, however it comes: the pipe from the simulator then closes. If
// the simulator did not clean up (it was killed with SIGKILL), the watcher ends the program's
// process group and removes the device folder. The simulator tells it through the pipe: a
// process group to end, 0 once the program is reaped, -1 once everything is cleaned up.
class Watcher {
  public:
    bool start(Devices& devices) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        fflush(nullptr);
        pid_t pid = fork();
        if (pid < 0) {
            close(fds[0]);
            close(fds[1]);
            return false;
        }
        if (pid == 0) {
            close(fds[1]);
            watch(fds[0], devices);
        }
        close(fds[0]);
        to_ = fds[1];
        return true;
    }
    void tell(int32_t message) {
        if (to_ >= 0 && write(to_, &message, sizeof message) != sizeof message) {}
    }

  private:
    [[noreturn]] static void watch(int from, Devices& devices) {
        setsid();
        for (int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) signal(s, SIG_DFL);
        int null = open("/dev/null", O_RDWR);
        for (int fd = 0; fd < 3; fd++) dup2(null, fd);
        for (int fd = 3; fd < 1024; fd++)
            if (fd != from) close(fd);
        int32_t group = 0, message;
        bool cleaned = false;
        ssize_t n;
        while ((n = read(from, &message, sizeof message)) == sizeof message ||
               (n < 0 && errno == EINTR)) {
            if (n < 0) continue;
            if (message < 0)
                cleaned = true;
            else
                group = message;
        }
        if (!cleaned) {
            if (group > 0) kill(-group, SIGKILL);
            devices.remove();
        }
        _exit(0);
    }
    int to_ = -1;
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

constexpr const char* Usage = "usage: ostra-sim [--scale N] PROGRAM [ARGUMENTS...]\n";
constexpr const char* Help =
    "Runs PROGRAM, a handheld program built against the device stand-in, in a window: its\n"
    "framebuffer scaled by N (1 to 8, default 2), the keys as its buttons (arrows, A, B, X, Y,\n"
    "L, R, Return for START, Space for SELECT, ...), 60 vertical syncs a second.\n"
    "Escape, closing the window or SIGTERM ends the program and the simulator.\n"
    "Exit status: 0 when the program handed over to the menu, ended with 0 or the window was\n"
    "closed; the program's own status; 128 + a signal; 1 when the simulator failed.\n";

// ---- the stages ----

struct Options {
    int scale = 2;
    char** program = nullptr; // the program and its arguments, ended by a null pointer
};

enum class Parsed { Run, Help, Bad };

Parsed parseArguments(int argc, char** argv, Options& options) {
    int first = 1;
    if (first < argc && (strcmp(argv[first], "--help") == 0 || strcmp(argv[first], "-h") == 0))
        return Parsed::Help;
    if (first < argc && strcmp(argv[first], "--scale") == 0) {
        if (first + 1 >= argc) return Parsed::Bad;
        char* end;
        long s = strtol(argv[first + 1], &end, 10);
        if (*end || s < 1 || s > 8) {
            fprintf(stderr, "ostra-sim: the scale is a whole number from 1 to 8\n");
            return Parsed::Bad;
        }
        options.scale = static_cast<int>(s);
        first += 2;
    }
    if (first < argc && strcmp(argv[first], "--") == 0) {
        first++;
    } else if (first < argc && argv[first][0] == '-') {
        fprintf(stderr, "ostra-sim: unknown option %s\n", argv[first]);
        return Parsed::Bad;
    }
    if (first >= argc) return Parsed::Bad;
    options.program = argv + first;
    return Parsed::Run;
}

struct Window {
    SDL_Surface* screen = nullptr;
    SDL_Surface* scaled = nullptr;
};

bool openWindow(int scale, const char* program, Window& window) {
    if (Session_InitVideo() < 0) {
        fprintf(stderr, "ostra-sim: Couldn't initialize SDL: %s\n", SDL_GetError());
        return false;
    }
    window.screen = SDL_SetVideoMode(Width * scale, Height * scale, 16, SDL_SWSURFACE);
    window.scaled = window.screen
                        ? SDL_CreateRGBSurface(SDL_SWSURFACE, Width * scale, Height * scale, 16,
                                               0xF800, 0x07E0, 0x001F, 0)
                        : nullptr;
    if (!window.screen || !window.scaled) {
        fprintf(stderr, "ostra-sim: cannot open a %dx%d window: %s\n", Width * scale,
                Height * scale, SDL_GetError());
        return false;
    }
    const std::string caption = std::string("Ostra handheld simulator - ") + program;
    SDL_WM_SetCaption(caption.c_str(), "ostra-sim");
    return true;
}

// Starts the program in a process group of its own, which dies with the simulator; -1 when it
// cannot be started.
pid_t startProgram(char** program, const Devices& devices) {
    const pid_t parent = getpid();
    fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        fprintf(stderr, "ostra-sim: cannot start %s (%s)\n", program[0], strerror(errno));
        return -1;
    }
    if (child == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127); // the simulator ended before the line above
        // The simulator's own signal settings are not the program's.
        for (int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE}) signal(s, SIG_DFL);
        setenv(StandinDevicesVariable, devices.folder().c_str(), 1);
        execvp(program[0], program);
        fprintf(stderr, "ostra-sim: cannot run %s (%s)\n", program[0], strerror(errno));
        _exit(127);
    }
    setpgid(child, child); // also here, so that the group exists before anyone signals it
    return child;
}

struct Outcome {
    bool ended = false; // the program ended by itself, with status
    int status = 0;
    int signal = 0; // the ending signal that the simulator took
};

// Frames at 60 Hz until the program ends, the window is closed or an ending signal comes.
Outcome runFrames(pid_t child, Devices& devices, const Window& window, int scale) {
    Outcome outcome;
    Buttons buttons;
    bool running = true;
    const Uint32 start = SDL_GetTicks();
    for (Uint32 frame = 0; running; frame++) {
        // Frame k starts at k * 1000 / 60 ms, so the rate stays 60 Hz on average.
        const Uint32 due = start + frame * 50 / 3;
        const Uint32 now = SDL_GetTicks();
        if (static_cast<int32_t>(due - now) > 0) SDL_Delay(due - now);

        devices.setVSync(true);
        present(devices.framebuffer(), window.scaled, window.screen, scale);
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
        buttons.settle(frame, devices.buttonReads());
        devices.setButtons(buttons.word);
        buttons.published(devices.buttonReads());
        const Uint32 blankEnd = SDL_GetTicks();
        if (blankEnd - due < BlankMs) SDL_Delay(BlankMs - (blankEnd - due));
        devices.setVSync(false);

        if (waitpid(child, &outcome.status, WNOHANG) == child) {
            outcome.ended = true;
            running = false;
        }
        if (int signal = Session_TakeEndSignal()) {
            outcome.signal = signal;
            running = false;
        }
    }
    return outcome;
}

// Ends the program's process group: SIGTERM, then SIGKILL for what is left after a second.
// A program that ended by itself is reaped already; only what it started may be left.
void endProgram(pid_t child, bool ended) {
    if (ended) {
        kill(-child, SIGKILL);
        return;
    }
    kill(-child, SIGTERM);
    for (int waited = 0; waited < 100; waited++) {
        if (waitpid(child, nullptr, WNOHANG) == child) {
            kill(-child, SIGKILL); // anything the program started
            return;
        }
        usleep(10000);
    }
    kill(-child, SIGKILL);
    waitpid(child, nullptr, 0);
}

// Exit status for the way the child ended.
int statusOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

int report(const Outcome& outcome, const char* program, const Devices& devices) {
    const std::string menu = devices.menuRecord();
    if (!menu.empty()) {
        printf("ostra-sim: %s handed over to the menu program:\n%s", program, menu.c_str());
        return 0;
    }
    if (outcome.ended) {
        const int code = statusOf(outcome.status);
        if (code != 0) fprintf(stderr, "ostra-sim: %s ended with status %d\n", program, code);
        return code;
    }
    if (outcome.signal != 0) return 128 + outcome.signal;
    return 0; // closed by the user
}

int cleanUp(int status);

// What the simulator holds while it runs; the lost-display handler cleans it up in place of
// every exit handler.
struct Running {
    Devices devices;
    Watcher watcher;
    Window window;
    pid_t child = -1;
    std::string lostMessage;
} running;

// The device folder and the watcher, then the window and the display's watch; false (with the
// reason said) when any of them cannot be had.
bool setUp(const Options& options) {
    if (!running.devices.create()) return false;
    if (!running.watcher.start(running.devices)) {
        fprintf(stderr, "ostra-sim: cannot start the clean-up watcher (%s)\n", strerror(errno));
        return false;
    }
    atexit(SDL_Quit);
    if (!openWindow(options.scale, options.program[0], running.window)) return false;
    running.lostMessage = std::string("ostra-sim: lost the connection to the display; ") +
                          options.program[0] + " was ended";
    Session_EndOnLostDisplay(running.lostMessage.c_str(), 1, [] {
        if (running.child > 0) {
            kill(-running.child, SIGKILL);
            waitpid(running.child, nullptr, 0);
        }
        cleanUp(0);
    });
    return true;
}

// Removes the device folder, tells the watcher that nothing is left to do, and gives status.
int cleanUp(int status) {
    running.devices.remove();
    running.watcher.tell(-1);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    Parsed parsed = parseArguments(argc, argv, options);
    if (parsed == Parsed::Help) {
        printf("%s%s", Usage, Help);
        return 0;
    }
    if (parsed == Parsed::Bad) {
        fputs(Usage, stderr);
        return 1;
    }
    Session_CatchEndSignals(Session_SignalStatus);
    if (!setUp(options)) return cleanUp(1);

    running.child = startProgram(options.program, running.devices);
    if (running.child < 0) return cleanUp(1);
    running.watcher.tell(running.child);
    const Outcome outcome =
        runFrames(running.child, running.devices, running.window, options.scale);
    endProgram(running.child, outcome.ended);
    running.watcher.tell(0);

    SDL_FreeSurface(running.window.scaled);
    return cleanUp(report(outcome, options.program[0], running.devices));
}
