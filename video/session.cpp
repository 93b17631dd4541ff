#include "session.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <dlfcn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <SDL/SDL.h>

// The web page has no X display: nothing to probe before SDL starts, to watch or to shut down.
#ifdef __EMSCRIPTEN__
#define OSTRA_SESSION_X11 0
#else
#define OSTRA_SESSION_X11 1
#include <SDL/SDL_syswm.h>

#include "displayprobe.h"
#endif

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

// ---- ending while the display does not answer ----

// The status of an end by signal: a number, or Session_SignalStatus.
int signalStatus = 0;
// The last ending signal that came; unlike endSignal, never taken back.
volatile sig_atomic_t endingSignal = 0;
// While the X connection is being made nothing else is under way, so a held end just ends.
volatile sig_atomic_t connecting = 0;

int statusFor(int signal) {
    return signalStatus == Session_SignalStatus ? 128 + signal : signalStatus;
}

#if OSTRA_SESSION_X11
// The X connection once it is made, or -1.
volatile sig_atomic_t displayFd = -1;

// Fires GraceMs after an ending signal if the program is still there: it is then held in a wait
// on the display. Shutting the connection down makes that wait fail, and Xlib's lost-connection
// handler ends the process with the signal's status; work that does not wait on the display (a
// save) completes first.
constexpr long GraceMs = 200;
const int GraceSignal = SIGRTMIN + 4;
timer_t graceTimer;
bool graceTimerMade = false;

void onGraceOver(int) {
    if (displayFd >= 0)
        shutdown(displayFd, SHUT_RDWR);
    else if (connecting)
        _exit(statusFor(endingSignal));
}

// Started by the first ending signal only: one that follows cannot put the end off.
volatile sig_atomic_t graceStarted = 0;

void startGrace() {
    if (!graceTimerMade || graceStarted || (displayFd < 0 && !connecting)) return;
    graceStarted = 1;
    itimerspec once = {};
    once.it_value.tv_nsec = GraceMs * 1000000;
    timer_settime(graceTimer, 0, &once, nullptr);
}
#else
void startGrace() {}
#endif

// Xlib's handler type, with the display taken as an opaque pointer.
using IOErrorHandler = int (*)(void*);

int onLostConnection(void*) {
    // Xlib's own handler would call exit, whose handlers include SDL's shut-down, which waits on
    // this very connection for ever. An ending signal that the display held back ends the
    // process as that signal would, without a word: the connection was shut down here.
    if (endingSignal) {
        if (lostCleanUp) lostCleanUp();
        _exit(statusFor(endingSignal));
    }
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
    endingSignal = signal;
    startGrace();
}

} // namespace

int Session_InitVideo() {
    const char* wanted = std::getenv("SDL_VIDEODRIVER");
    const char* display = std::getenv("DISPLAY");
    const bool x11 = (!wanted || !*wanted || askedFor("x11")) && display && *display;
#if OSTRA_SESSION_X11
    if (x11) {
        connecting = 1;
        DisplayProbe answer = DisplayProbe_Ask(display, Session_ConnectTimeoutMs, &endingSignal);
        if (answer == DisplayProbe::Stopped) std::exit(statusFor(endingSignal));
        if (answer == DisplayProbe::Silent) {
            connecting = 0;
            SDL_SetError("the display at DISPLAY=%s did not answer within %d seconds", display,
                         Session_ConnectTimeoutMs / 1000);
            return -1;
        }
    }
#else
    (void)x11;
#endif
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        connecting = 0;
        return -1;
    }
    char name[32] = "";
    if (!SDL_VideoDriverName(name, sizeof name)) {
        connecting = 0;
        return 0;
    }
    if (std::strcmp(name, "x11") != 0) connecting = 0;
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
#if !OSTRA_SESSION_X11
    (void)message, (void)status, (void)cleanUp;
    return; // dlopen would abort in the page
#endif
    // SDL loads the X library itself when it drives X; only then is there a connection to watch.
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) {
        connecting = 0;
        return;
    }
    using SetHandler = IOErrorHandler (*)(IOErrorHandler);
    auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetIOErrorHandler"));
    lostMessage = message;
    lostStatus = status;
    lostCleanUp = cleanUp;
    if (set) set(onLostConnection);
#if OSTRA_SESSION_X11 && defined(SDL_VIDEO_DRIVER_X11)
    // The connection that an ending signal shuts down when the display holds the end back.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    using ConnectionNumber = int (*)(Display*);
    auto number = reinterpret_cast<ConnectionNumber>(dlsym(x11, "XConnectionNumber"));
    if (set && number && SDL_GetWMInfo(&info) > 0 && info.subsystem == SDL_SYSWM_X11)
        displayFd = number(info.info.x11.display);
#endif
    connecting = 0;
    // A write to a connection that the server has closed would otherwise end the process by
    // SIGPIPE, without a word, before the handler above could run.
    signal(SIGPIPE, SIG_IGN);
    dlclose(x11); // SDL still holds the library
}

void Session_CatchEndSignals(int status) {
    signalStatus = status;
#if OSTRA_SESSION_X11
    if (!graceTimerMade) {
        struct sigaction grace = {};
        grace.sa_handler = onGraceOver;
        sigemptyset(&grace.sa_mask);
        sigaction(GraceSignal, &grace, nullptr);
        sigevent event = {};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = GraceSignal;
        graceTimerMade = timer_create(CLOCK_MONOTONIC, &event, &graceTimer) == 0;
    }
#endif
    struct sigaction action = {};
    action.sa_handler = recordEndSignal;
    action.sa_flags = 0; // no restart: a call blocked on a pipe or a FIFO returns and lets go
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaction(signal, &action, nullptr);
}

int Session_TakeEndSignal() {
    return endSignal.exchange(0);
}
