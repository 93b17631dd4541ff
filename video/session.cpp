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
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <SDL/SDL.h>
#include <SDL/SDL_syswm.h>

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
// The X connection once it is made, or -1.
volatile sig_atomic_t displayFd = -1;

int statusFor(int signal) {
    return signalStatus == Session_SignalStatus ? 128 + signal : signalStatus;
}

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

void startGrace() {
    if (!graceTimerMade || (displayFd < 0 && !connecting)) return;
    itimerspec once = {};
    once.it_value.tv_nsec = GraceMs * 1000000;
    timer_settime(graceTimer, 0, &once, nullptr);
}

// ---- the connection made with a timeout ----

// Asks the X server that DISPLAY names to start a connection and waits for the first byte of
// its answer (any answer: accepted, refused, authentication wanted), or its close. 1 when it
// answered or cannot be reached here (SDL then says why), 0 when it did not answer within
// timeoutMs, -1 when an ending signal came meanwhile.
int displayAnswers(const char* display, int timeoutMs) {
    // [protocol/][host]:number[.screen]; a path (the socket itself) is left to SDL.
    if (!display || display[0] == '/' || std::strchr(display, '/')) return 1;
    const char* colon = std::strrchr(display, ':');
    if (!colon || !std::isdigit(static_cast<unsigned char>(colon[1]))) return 1;
    const int number = std::atoi(colon + 1);
    const std::string host(display, colon);
    int fd = -1;
    if (host.empty() || host == "unix") {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        for (bool abstract : {true, false}) {
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path + (abstract ? 1 : 0), path.c_str(), path.size());
            socklen_t length =
                socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + (abstract ? 1 : 0));
            fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) break;
            if (fd >= 0) close(fd);
            fd = -1;
        }
    } else {
        addrinfo hints = {}, *found = nullptr;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICSERV;
        std::string name = host;
        if (name.size() > 2 && name.front() == '[' && name.back() == ']')
            name = name.substr(1, name.size() - 2);
        if (getaddrinfo(name.c_str(), std::to_string(6000 + number).c_str(), &hints, &found) != 0)
            return 1;
        for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
            fd =
                socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
            if (fd < 0) continue;
            if (connect(fd, a->ai_addr, a->ai_addrlen) == 0 || errno == EINPROGRESS) break;
            close(fd);
            fd = -1;
        }
        freeaddrinfo(found);
    }
    if (fd < 0) return 1;
    // The connection set-up, least significant byte first, protocol 11.0, no authorisation.
    const unsigned char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    bool sent = false;
    int answered = 0;
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (true) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        long left = timeoutMs -
                    ((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000);
        if (endingSignal) {
            answered = -1;
            break;
        }
        if (left <= 0) break;
        pollfd wait = {fd, short(sent ? POLLIN : POLLOUT), 0};
        int ready = poll(&wait, 1, int(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0 || (wait.revents & (POLLERR | POLLHUP | POLLNVAL))) {
            answered = 1; // closed or refused: SDL will say so
            break;
        }
        if (ready == 0) continue;
        if (!sent) {
            sent = send(fd, setup, sizeof setup, MSG_NOSIGNAL) == ssize_t(sizeof setup);
            if (!sent) {
                answered = 1;
                break;
            }
            continue;
        }
        answered = 1;
        break;
    }
    close(fd);
    return answered;
}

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
    if (x11) {
        connecting = 1;
        int answers = displayAnswers(display, Session_ConnectTimeoutMs);
        if (answers < 0) std::exit(statusFor(endingSignal));
        if (answers == 0) {
            connecting = 0;
            SDL_SetError("the display at DISPLAY=%s did not answer within %d seconds", display,
                         Session_ConnectTimeoutMs / 1000);
            return -1;
        }
    }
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
#if defined(SDL_VIDEO_DRIVER_X11)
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
    struct sigaction action = {};
    action.sa_handler = recordEndSignal;
    action.sa_flags = 0; // no restart: a call blocked on a pipe or a FIFO returns and lets go
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaction(signal, &action, nullptr);
}

int Session_TakeEndSignal() {
    return endSignal.exchange(0);
}
