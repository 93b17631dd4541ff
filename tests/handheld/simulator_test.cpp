// The simulator's life around its program, on a virtual X server: however the simulator ends
// (an ending signal, SIGKILL, its X server gone, no display at all) it ends promptly
// with its status, the program goes with it and its device folder is removed. The program here
// is a shell that says who it is and where its devices are, then sleeps.
#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

#include "processes.h"

namespace {

using namespace processes;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The entries of a folder, "." and ".." aside.
int entries(const std::string& folder) {
    int n = 0;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) n++;
        closedir(d);
    }
    return n;
}

class Simulator : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = scratchFolder("ostra-sim-test");
        ASSERT_NE(dir, "");
        tmp = dir + "/tmp"; // the simulator's TMPDIR: its device folder goes here
        ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
        runtime = dir + "/runtime";
        ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    std::vector<Env> environment(const char* display) {
        return {{"DISPLAY", display},
                {"WAYLAND_DISPLAY", nullptr},
                {"SDL_VIDEODRIVER", nullptr},
                {"TMPDIR", tmp.c_str()},
                {"XDG_RUNTIME_DIR", runtime.c_str()},
                {"LSAN_OPTIONS", "detect_leaks=0"},
                OneDrawingThread};
    }
    // The simulator running the shell program; out and err are its output files.
    pid_t start(const char* display) {
        const std::string program = "echo \"$$ $" + std::string("OSTRA_GP2X_DEVICES") +
                                    "\" > info.new && mv info.new info && exec sleep 600";
        return spawn({OSTRA_SIM, "sh", "-c", program}, environment(display), dir, dir + "/out",
                     dir + "/err");
    }
    // Waits for the program to say who it is; its process and device folder.
    bool programStarted(pid_t& program, std::string& folder) {
        if (!waitFor([&] { return !readFile(dir + "/info").empty(); }, std::chrono::seconds(30)))
            return false;
        std::string info = readFile(dir + "/info");
        program = std::stoi(info);
        folder = info.substr(info.find(' ') + 1);
        folder.erase(folder.find_last_not_of('\n') + 1);
        return true;
    }
    // The program and the device folder are gone, or go within the prompt end.
    void expectNothingLeft(pid_t program) {
        EXPECT_TRUE(waitFor([&] { return gone(program); }, PromptEnd)) << "the program lives on";
        EXPECT_TRUE(waitFor([&] { return entries(tmp) == 0; }, PromptEnd))
            << "the device folder is left in " << tmp;
    }

    std::string dir, tmp, runtime;
};

TEST_F(Simulator, HelpPrintsTheUsageAndStartsNothing) {
    EXPECT_EQ(run({OSTRA_SIM, "--help"}, environment(nullptr), dir, dir + "/out", dir + "/err"), 0);
    EXPECT_EQ(readFile(dir + "/out").rfind("usage: ostra-sim [--scale N] PROGRAM", 0), 0u)
        << readFile(dir + "/out");
    EXPECT_EQ(entries(tmp), 0);
}

TEST_F(Simulator, WithoutADisplayEndsAtOnceWithStatusOne) {
    for (const char* display : {static_cast<const char*>(nullptr), ":999"}) {
        SCOPED_TRACE(display ? display : "DISPLAY unset");
        EXPECT_EQ(finish(start(display), PromptEnd), 1);
        std::string err = readFile(dir + "/err");
        EXPECT_NE(err.find("ostra-sim: Couldn't initialize SDL: "), std::string::npos) << err;
        EXPECT_EQ(readFile(dir + "/info"), "") << "the program was started";
        EXPECT_EQ(entries(tmp), 0) << "the device folder is left";
    }
}

// Every way the simulator can be ended while its program runs: the ending signals, also while
// its X server is stopped (a display that answers nothing holds no end back), SIGKILL (where
// only the watcher can clean up), and its X server killed under it.
TEST_F(Simulator, HoweverItEndsItsProgramAndDevicesGoWithIt) {
    constexpr int LoseTheDisplay = 0;
    struct Case {
        int signal; // sent to the simulator, or LoseTheDisplay
        int status;
        const char* message;  // what it says on standard error
        bool stopped = false; // the X server is stopped (SIGSTOP) before the signal
    };
    const Case cases[] = {
        {SIGTERM, 128 + SIGTERM, ""},
        {SIGINT, 128 + SIGINT, ""},
        {SIGHUP, 128 + SIGHUP, ""},
        {SIGQUIT, 128 + SIGQUIT, ""},
        {SIGTERM, 128 + SIGTERM, "", true},
        {SIGINT, 128 + SIGINT, "", true},
        {SIGHUP, 128 + SIGHUP, "", true},
        {SIGKILL, 128 + SIGKILL, ""},
        {LoseTheDisplay, 1, "ostra-sim: lost the connection to the display; sh was ended\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal == LoseTheDisplay ? "display lost" : strsignal(c.signal));
        SCOPED_TRACE(c.stopped ? "its X server stopped" : "");
        VirtualScreen x("640x480x24");
        if (!x.ready()) OSTRA_CANNOT_RUN("Xvfb did not start");
        unlink((dir + "/info").c_str());
        pid_t simulator = start(x.display().c_str());
        pid_t program;
        std::string folder;
        ASSERT_TRUE(programStarted(program, folder)) << readFile(dir + "/err");
        EXPECT_EQ(folder.rfind(tmp + "/ostra-gp2x-", 0), 0u) << folder;
        if (c.stopped) x.stop();
        if (c.signal == LoseTheDisplay)
            x.end(SIGKILL);
        else
            kill(simulator, c.signal);
        EXPECT_EQ(finish(simulator, PromptEnd), c.status);
        EXPECT_EQ(readFile(dir + "/err"), c.message);
        expectNothingLeft(program);
    }
}

// A display that takes the connection and never answers holds no ending signal back, nor one
// that answers the simulator's question and then hangs on the X library's own connection: each
// signal ends the simulator with 128 + the signal, silently, before the program is started, and
// nothing is left; with no signal, a display that never answers is given up after 5 seconds
// with status 1.
TEST_F(Simulator, ADisplayThatNeverAnswersHoldsNoEndingSignalBack) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        for (bool firstAnswered : {false, true}) {
            // firstAnswered: the server answered the first connection, the simulator's question,
            // and hangs on the next, that of the X library.
            SCOPED_TRACE(strsignal(signal));
            SCOPED_TRACE(firstAnswered ? "hung after the first connection" : "never answers");
            SilentDisplay silent;
            ASSERT_TRUE(silent.ready());
            pid_t simulator = start(silent.display().c_str());
            const auto Patience = std::chrono::seconds(30);
            if (firstAnswered) {
                ASSERT_TRUE(silent.connected(Patience, true)) << readFile(dir + "/err");
            }
            ASSERT_TRUE(silent.connected(Patience)) << readFile(dir + "/err");
            kill(simulator, signal);
            EXPECT_EQ(finish(simulator, PromptEnd), 128 + signal);
            EXPECT_EQ(readFile(dir + "/err"), "");
            EXPECT_EQ(readFile(dir + "/info"), "") << "the program was started";
            EXPECT_TRUE(waitFor([&] { return entries(tmp) == 0; }, PromptEnd))
                << "the device folder is left in " << tmp;
        }
    }
    // The request carries the user's cookie for that display from the authority file, as the
    // X library's own would: a server that checks it (ssh's forwarding) has nothing to report.
    SilentDisplay silent;
    ASSERT_TRUE(silent.ready());
    const std::string cookie = "0123456789abcdef", number = silent.display().substr(1);
    const std::string authority = dir + "/Xauthority";
    char host[256] = "";
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    auto counted = [](const std::string& field) {
        return std::string{char(field.size() >> 8), char(field.size() & 0xFF)} + field;
    };
    std::ofstream(authority, std::ios::binary)
        << std::string{char(1), char(0)} << counted(host) << counted(number)
        << counted("MIT-MAGIC-COOKIE-1") << counted(cookie);
    std::vector<Env> env = environment(silent.display().c_str());
    env.push_back({"XAUTHORITY", authority.c_str()});
    pid_t simulator =
        spawn({OSTRA_SIM, "sh", "-c", "exec sleep 600"}, env, dir, dir + "/out", dir + "/err");
    ASSERT_TRUE(silent.connected(std::chrono::seconds(30)));
    // 12 bytes of set-up, the protocol's name in 20 (18 and two of padding), the cookie in 16.
    const std::string request = silent.received(48, std::chrono::seconds(10));
    ASSERT_EQ(request.size(), 48u);
    EXPECT_EQ(request.substr(0, 12), std::string("l\0\x0b\0\0\0\x12\0\x10\0\0\0", 12));
    EXPECT_EQ(request.substr(12, 18), "MIT-MAGIC-COOKIE-1");
    EXPECT_EQ(request.substr(32), cookie);
    EXPECT_EQ(finish(simulator, PromptEnd), 1);
    EXPECT_EQ(readFile(dir + "/err"),
              "ostra-sim: Couldn't initialize SDL: the display at DISPLAY=" + silent.display() +
                  " did not answer within 5 seconds\n");
    EXPECT_EQ(entries(tmp), 0);
}

// The device folder on a full file system (a tmpfs of 64 KiB, mounted in a mount namespace of the
// simulator's own): every device file is given its blocks before it is mapped, so the simulator
// says which one had no room and ends with status 1, where a mapping with holes would have
// killed it with SIGBUS at its first write. No window is needed to get that far.
TEST_F(Simulator, OnAFullFileSystemEndsWithStatusOneAndTheReason) {
    const std::string full = dir + "/full";
    ASSERT_EQ(mkdir(full.c_str(), 0700), 0);
    const std::vector<std::string> mounted = {
        "unshare", "-r", "-m",
        "sh",      "-c", "mount -t tmpfs -o size=64k ostra-full \"$0\" && exec \"$@\"",
        full};
    std::vector<std::string> probe = mounted;
    probe.push_back("true");
    if (run(probe) != 0) GTEST_SKIP() << "no tmpfs can be mounted here (unshare -r -m)";

    std::vector<std::string> simulator = mounted;
    for (const char* a : {OSTRA_SIM, "sh", "-c", "echo started > info; exec sleep 600"})
        simulator.push_back(a);
    std::vector<Env> env = environment(nullptr);
    env.push_back({"SDL_VIDEODRIVER", "dummy"});
    env.push_back({"TMPDIR", full.c_str()});
    EXPECT_EQ(finish(spawn(simulator, env, dir, dir + "/out", dir + "/err"), PromptEnd), 1);
    const std::string err = readFile(dir + "/err");
    EXPECT_EQ(err.rfind("ostra-sim: cannot make room for " + full + "/ostra-gp2x-", 0), 0u) << err;
    EXPECT_NE(err.find("(No space left on device)\n"), std::string::npos) << err;
    EXPECT_EQ(readFile(dir + "/info"), "") << "the program was started";
}

} // namespace
