// Real programs for the tests that run them: started in a folder with a changed environment and
// their output in files, waited for with a deadline, and a virtual X server (Xvfb) of their own.
#ifndef OSTRA_TEST_PROCESSES_H
#define OSTRA_TEST_PROCESSES_H

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace processes {

using Clock = std::chrono::steady_clock;

// How soon a program must have ended once told to, or once its display has gone. The programs
// act on it at once (they call exit within a frame or two, about 20 to 60 ms); the bound is
// wider than the 2 seconds they are held to on an ordinary machine because on a heavily loaded
// one the kernel alone was seen to take more than 2 seconds to tear an ended process down.
constexpr std::chrono::seconds PromptEnd{10};

struct Env {
    std::string name;
    const char* value; // null: removed from the environment
};

// On Xvfb, SDL draws through Mesa's software GL, which starts a thread per core for our small
// windows; a process of thirty threads then takes seconds to be torn down on a loaded machine,
// after it has ended. One thread draws these windows as fast.
const Env OneDrawingThread = {"LP_NUM_THREADS", "0"};

// Starts argv[0] (searched in PATH) in dir with the environment changed by env, standard
// output and error into files (or /dev/null when empty). extraFd stays open in the child.
inline pid_t spawn(const std::vector<std::string>& argv, const std::vector<Env>& env,
                   const std::string& dir, const std::string& out, const std::string& err,
                   int extraFd = -1) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    for (const Env& e : env) {
        if (e.value)
            setenv(e.name.c_str(), e.value, 1);
        else
            unsetenv(e.name.c_str());
    }
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
    int o = open(out.empty() ? "/dev/null" : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err.empty() ? "/dev/null" : err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(o, 1);
    dup2(e, 2);
    for (int fd = 3; fd < 1024; fd++)
        if (fd != extraFd) close(fd);
    // The test's own signal settings are not the program's.
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE}) signal(s, SIG_DFL);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// The exit status of pid (or 128 + the signal that ended it); -1 if it is still running after
// timeout, in which case it is killed.
inline int finish(pid_t pid, std::chrono::milliseconds timeout) {
    auto end = Clock::now() + timeout;
    int status = 0;
    while (true) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0) return -1;
        if (Clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline int run(const std::vector<std::string>& argv, const std::vector<Env>& env = {},
               const std::string& dir = "", const std::string& out = "",
               const std::string& err = "") {
    return finish(spawn(argv, env, dir, out, err), std::chrono::seconds(30));
}

// Waits until done() holds, checking every 20 ms; false if it still fails after timeout.
template <typename Condition> bool waitFor(Condition done, std::chrono::milliseconds timeout) {
    auto end = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Whether process pid is gone: ended, or ended and not yet reaped by whoever adopted it.
inline bool gone(pid_t pid) {
    if (kill(pid, 0) != 0) return errno == ESRCH;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t paren = text.rfind(')');
    return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] == 'Z';
}

// A fresh folder for one test, in memory where the system has a memory-backed folder: a program
// that writes its messages there is never held up by a busy disk.
inline std::string scratchFolder(const char* prefix) {
    std::string pattern =
        std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/" + prefix + "-XXXXXX";
    return mkdtemp(&pattern[0]) ? pattern : "";
}

inline bool onPath(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// Where a test that needs a real window must run: under CI (the CI variable set) and wherever
// the virtual X server is installed. Elsewhere such a test is skipped, and CTest says so.
inline bool realWindowsRequired() {
    const char* ci = std::getenv("CI");
    return (ci && *ci) || onPath("Xvfb");
}

// Ends a test that cannot run here: a failure where it must run, a skip elsewhere.
#define OSTRA_CANNOT_RUN(why)                                                                      \
    do {                                                                                           \
        if (processes::realWindowsRequired()) FAIL() << why;                                       \
        GTEST_SKIP() << why;                                                                       \
    } while (0)

// A virtual X server with one screen of the given size (such as "320x240x16"), on a display
// number of its own choosing, so that parallel tests never collide. It never resets: by default
// an X server resets when its last client leaves, and a client that connects meanwhile (the
// program under test while a screenshot tool leaves) is turned away, more often the busier the
// machine is.
class VirtualScreen {
  public:
    explicit VirtualScreen(const std::string& screen) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                      "-nolisten", "tcp", "-noreset"},
                     {}, "", "", "", fds[1]);
        close(fds[1]);
        std::string number;
        pollfd p = {fds[0], POLLIN, 0};
        auto end = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < end && number.find('\n') == std::string::npos) {
            if (poll(&p, 1, 100) <= 0) continue;
            char c[16];
            ssize_t n = read(fds[0], c, sizeof c);
            if (n <= 0) break;
            number.append(c, size_t(n));
        }
        close(fds[0]);
        if (!number.empty() && number.back() == '\n')
            display_ = ":" + number.substr(0, number.size() - 1);
    }
    ~VirtualScreen() { end(SIGTERM); }
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;
    bool ready() const { return !display_.empty(); }
    const std::string& display() const { return display_; }

    // Ends the server with the signal (SIGKILL: as when it crashes) and waits for it.
    void end(int signal) {
        if (pid_ <= 0) return;
        kill(pid_, signal);
        kill(pid_, SIGCONT); // a stopped server takes the signal too
        finish(pid_, std::chrono::seconds(10));
        pid_ = -1;
    }
    // Stops the server (SIGSTOP): it keeps its connections and answers none of them.
    void stop() {
        if (pid_ > 0) kill(pid_, SIGSTOP);
    }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

// A display that takes connections and never answers them, as a hung X server does: a socket
// listening where X clients look for display :N (the abstract name "/tmp/.X11-unix/XN", tried
// before the file of that name), on a number of its own.
class SilentDisplay {
  public:
    SilentDisplay() {
        for (int n = 700; n < 800 && fd_ < 0; n++) {
            int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            const std::string name = "/tmp/.X11-unix/X" + std::to_string(n);
            std::memcpy(address.sun_path + 1, name.c_str(), name.size());
            const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
            if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                listen(fd, 16) == 0 && ::access(name.c_str(), F_OK) != 0) {
                fd_ = fd;
                display_ = ":" + std::to_string(n);
            } else if (fd >= 0) {
                close(fd);
            }
        }
    }
    ~SilentDisplay() {
        for (int c : taken_) close(c);
        if (fd_ >= 0) close(fd_);
    }
    SilentDisplay(const SilentDisplay&) = delete;
    SilentDisplay& operator=(const SilentDisplay&) = delete;
    bool ready() const { return fd_ >= 0; }
    const std::string& display() const { return display_; }

    // Waits for a client to connect and keeps the connection open, unanswered; false when none
    // came within timeout. With answer, this one connection gets a byte (a refusal's first) and
    // is closed instead, so that only the next one finds the server hung.
    bool connected(std::chrono::milliseconds timeout, bool answer = false) {
        pollfd p = {fd_, POLLIN, 0};
        if (poll(&p, 1, int(timeout.count())) != 1) return false;
        int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) return false;
        if (answer) {
            const char refused = 0;
            bool sent = send(c, &refused, 1, MSG_NOSIGNAL) == 1;
            close(c);
            return sent;
        }
        taken_.push_back(c);
        return true;
    }

    // What the last client connected has sent, read until it has sent size bytes or timeout.
    std::string received(size_t size, std::chrono::milliseconds timeout) {
        std::string got;
        if (taken_.empty()) return got;
        auto end = Clock::now() + timeout;
        while (got.size() < size && Clock::now() < end) {
            pollfd p = {taken_.back(), POLLIN, 0};
            if (poll(&p, 1, 50) != 1) continue;
            char buffer[256];
            ssize_t n = recv(taken_.back(), buffer, sizeof buffer, 0);
            if (n <= 0) break;
            got.append(buffer, size_t(n));
        }
        return got;
    }

  private:
    int fd_ = -1;
    std::string display_;
    std::vector<int> taken_;
};

} // namespace processes

#endif
