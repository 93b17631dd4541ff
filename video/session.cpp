#include "session.h"

#include <atomic>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

#include <SDL/SDL.h>

namespace {

// True when SDL_VIDEODRIVER (one name, or several separated by commas) names driver.
bool askedFor(const char* driver) {
    const char* wanted = std::getenv("SDL_VIDEODRIVER");
    if (!wanted) return false;
    std::string list = wanted, lower;
    for (char c : list) lower.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    size_t at = 0;
    while (at <= lower.size()) {
        size_t comma = lower.find(',', at);
        if (comma == std::string::npos) comma = lower.size();
        if (lower.compare(at, comma - at, driver) == 0) return true;
        at = comma + 1;
    }
    return false;
}

const char* const Unseen[] = {"offscreen", "dummy", "evdev"};

const char* lostMessage = nullptr;
int lostStatus = 1;
void (*lostCleanUp)() = nullptr;

// Xlib's handler type, with the display taken as an opaque pointer.
using IOErrorHandler = int (*)(void*);

int onLostConnection(void*) {
    // Xlib's own handler would call exit, whose handlers include SDL's shut-down, which waits on
    // this very connection for ever.
    if (lostMessage) {
        ssize_t ignored = write(2, lostMessage, std::strlen(lostMessage));
        ignored = write(2, "\n", 1);
        (void)ignored;
    }
    if (lostCleanUp) lostCleanUp();
    _exit(lostStatus);
}

// Lock-free, so the handler may store into it; taken with an exchange so none is lost.
std::atomic<int> endSignal{0};

void recordEndSignal(int signal) {
    endSignal = signal;
}

} // namespace

int Session_InitVideo() {
    if (SDL_Init(SDL_INIT_VIDEO) < 0) return -1;
    char name[32] = "";
    if (!SDL_VideoDriverName(name, sizeof name)) return 0;
    for (const char* unseen : Unseen) {
        if (std::strcmp(name, unseen) != 0 || askedFor(unseen)) continue;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        const char* display = std::getenv("DISPLAY");
        if (display && *display)
            SDL_SetError("no usable display at DISPLAY=%s (SDL found only its \"%s\" driver, "
                         "which shows nothing)",
                         display, name);
        else
            SDL_SetError("no display to show a window on: DISPLAY is not set (SDL found only "
                         "its \"%s\" driver, which shows nothing)",
                         name);
        return -1;
    }
    return 0;
}

void Session_EndOnLostDisplay(const char* message, int status, void (*cleanUp)()) {
#ifdef __EMSCRIPTEN__
    return; // the web page: no X connection, and dlopen would abort there
#endif
    // SDL loads the X library itself when it drives X; only then is there a connection to watch.
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) return;
    using SetHandler = IOErrorHandler (*)(IOErrorHandler);
    auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetIOErrorHandler"));
    lostMessage = message;
    lostStatus = status;
    lostCleanUp = cleanUp;
    if (set) set(onLostConnection);
    // A write to a connection that the server has closed would otherwise end the process by
    // SIGPIPE, without a word, before the handler above could run.
    signal(SIGPIPE, SIG_IGN);
    dlclose(x11); // SDL still holds the library
}

void Session_CatchEndSignals() {
    struct sigaction action = {};
    action.sa_handler = recordEndSignal;
    action.sa_flags = 0; // no restart: a call blocked on a pipe or a FIFO returns and lets go
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaction(signal, &action, nullptr);
}

int Session_TakeEndSignal() {
    return endSignal.exchange(0);
}
