#include "bounds.h"
#include "messages.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace ostra {

int parseLimitOptions(const Arguments& args, const std::string& command, ReadLimits& limits) {
    const uint64_t KiB = 1024, TiB = uint64_t(1) << 40;
    if (const std::string* v = args.value("max-memory"))
        if (!parseSize(*v, 16 * KiB * KiB, TiB, limits.maxMemory))
            return fail(StatusUsage, command,
                        "--max-memory needs a size from 16M to 1024G (bytes, or with K, M or G), "
                        "not " +
                            shown(*v));
    if (const std::string* v = args.value("max-file-size"))
        if (!parseSize(*v, 1, TiB, limits.maxFileSize))
            return fail(StatusUsage, command,
                        "--max-file-size needs a size from 1 byte to 1024G (bytes, or with K, M "
                        "or G), not " +
                            shown(*v));
    if (const std::string* v = args.value("max-cpu-seconds")) {
        long seconds;
        if (!parseInt(*v, 1, 86400, seconds))
            return fail(StatusUsage, command,
                        "--max-cpu-seconds needs whole seconds in 1..86400, not " + shown(*v));
        limits.maxCpuSeconds = uint32_t(seconds);
    }
    return StatusOK;
}

namespace {

// The messages, made before they are needed: a signal handler or a failed allocation cannot
// make them then.
char overMemoryText[640] = "";
char overCpuText[640] = "";
bool bounded = false;
bool neverBound = false;
void (*otherOverMemoryEnd)() = nullptr; // set in a forked process with limits of its own

void writeAll(const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t n = write(STDERR_FILENO, text, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n, left -= size_t(n);
    }
}

[[noreturn]] void endOverMemory() {
    writeAll(overMemoryText);
    endProcessNow(StatusDoesNotFit);
}

void onCpuLimit(int) {
    writeAll(overCpuText);
    endProcessNow(StatusDoesNotFit);
}

int holds = 0; // HoldCpuLimit objects alive

std::atomic<uint64_t> residentLimit{0}; // bytes of resident size allowed in all, 0: no watch
std::atomic<void (*)()> residentOver{nullptr};

} // namespace

uint64_t statmBytes(int field) {
    char text[128];
    const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return 0;
    text[n] = '\0';
    unsigned long long values[2] = {0, 0};
    if (std::sscanf(text, "%llu %llu", &values[0], &values[1]) != 2) return 0;
    return values[field] * uint64_t(sysconf(_SC_PAGESIZE));
}

void setSoftLimit(int resource, uint64_t value) {
    rlimit limit;
    if (getrlimit(resource, &limit) != 0) return;
    rlim_t wanted = rlim_t(value);
    if (limit.rlim_max != RLIM_INFINITY && wanted > limit.rlim_max) wanted = limit.rlim_max;
    limit.rlim_cur = wanted;
    setrlimit(resource, &limit);
}

void leaveWorkUnbounded() {
    neverBound = true;
}

void boundWork(const std::string& command, const std::string& what, const ReadLimits& limits) {
    if (neverBound) return;
    std::snprintf(overMemoryText, sizeof overMemoryText,
                  "ostra %s: %s: the work on it took more than the memory limit of %llu MiB "
                  "(--max-memory)\n",
                  command.c_str(), shown(what).c_str(),
                  (unsigned long long)(limits.maxMemory >> 20));
    std::snprintf(overCpuText, sizeof overCpuText,
                  "ostra %s: %s: the work on it took more than the CPU-time limit of %u s "
                  "(--max-cpu-seconds)\n",
                  command.c_str(), shown(what).c_str(), limits.maxCpuSeconds);
    bounded = true;
    // The thread (and its stack) comes before the address space is measured.
    watchResidentSize(limits.maxMemory, endOverMemory);
    std::set_new_handler(endOverMemory);
    struct sigaction action = {};
    action.sa_handler = onCpuLimit;
    sigemptyset(&action.sa_mask);
    sigaction(SIGXCPU, &action, nullptr);
    rusage used;
    getrusage(RUSAGE_SELF, &used);
    // The limit counts whole seconds and the time used so far is rounded down: one more second
    // makes sure the work gets at least maxCpuSeconds.
    setSoftLimit(RLIMIT_CPU,
                 uint64_t(used.ru_utime.tv_sec + used.ru_stime.tv_sec) + 1 + limits.maxCpuSeconds);
    setSoftLimit(RLIMIT_AS, statmBytes(0) + limits.maxMemory);
}

void chargeCpuSeconds(double seconds) {
    if (!bounded || !(seconds >= 1)) return;
    rlimit limit;
    if (getrlimit(RLIMIT_CPU, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
    rusage used;
    getrusage(RUSAGE_SELF, &used);
    const uint64_t floor = uint64_t(used.ru_utime.tv_sec + used.ru_stime.tv_sec) + 2;
    const uint64_t charged =
        uint64_t(limit.rlim_cur) - std::min<uint64_t>(limit.rlim_cur, uint64_t(seconds));
    setSoftLimit(RLIMIT_CPU, std::max(floor, charged));
}

void overMemoryIfBounded() {
    if (otherOverMemoryEnd) otherOverMemoryEnd();
    if (bounded) endOverMemory();
}

void endOverMemoryWith(void (*end)()) {
    otherOverMemoryEnd = end;
}

HoldCpuLimit::HoldCpuLimit() {
    if (holds++ > 0) return;
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGXCPU);
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

HoldCpuLimit::~HoldCpuLimit() {
    if (--holds > 0) return;
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGXCPU);
    sigset_t pending;
    // The work held is done: a limit passed during it is no reason to fail it now.
    if (sigpending(&pending) == 0 && sigismember(&pending, SIGXCPU)) {
        const timespec now = {0, 0};
        sigtimedwait(&set, nullptr, &now);
    }
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void endProcessNow(int status) {
    syscall(SYS_exit_group, status);
    for (;;) _exit(status); // not reached
}

void watchResidentSize(uint64_t limit, void (*over)()) {
#ifdef OSTRA_TOOL_ASAN
    residentOver.store(over);
    residentLimit.store(statmBytes(1) + limit);
    // One thread a process: a forked child has none of its parent's.
    static pid_t watching = 0;
    if (watching == getpid()) return;
    watching = getpid();
    // The sanitizer sets a new thread up with the allocator's locks; the caller goes on only
    // once that is done, so that a fork of the caller (the reading process) never inherits a
    // lock the thread held. From then on the thread allocates nothing.
    static std::atomic<bool> started{false};
    started.store(false);
    std::thread([] {
        started.store(true);
        for (;;) {
            const timespec pause = {0, 10 * 1000 * 1000};
            nanosleep(&pause, nullptr);
            const uint64_t allowed = residentLimit.load();
            if (allowed > 0 && statmBytes(1) > allowed) residentOver.load()();
        }
    }).detach();
    while (!started.load()) sched_yield();
#else
    (void)limit;
    (void)over;
#endif
}

} // namespace ostra
