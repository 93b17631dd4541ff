// The real Polyvane program: its start-up failures with their statuses, and, on a virtual X
// server of 320x240 at 16 bits, its first frame in the generated workspace compared pixel for
// pixel with the panel picture, then its end on a quit request with status 0.
//
// POLYVANE is the program, MAKE_WORKSPACE the generator's script (both set by the build). The
// screen is read back with xwd and decoded here, so the comparison sees the server's own
// 16-bit pixels.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "processes.h"
#include "workspace.h"

namespace {

using namespace processes;
using namespace workspace;

// The root window's pixels as RGB565, read with xwd; empty when the dump cannot be read.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint16_t> pixels;
    std::string problem;
    uint16_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

uint32_t big32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
           uint32_t(uint8_t(b[at + 2])) << 8 | uint32_t(uint8_t(b[at + 3]));
}

Shot screenshot(const std::string& display, const std::string& file) {
    Shot shot;
    if (run({"xwd", "-root", "-silent", "-display", display, "-out", file}) != 0) {
        shot.problem = "xwd failed";
        return shot;
    }
    std::string b = readFile(file);
    if (b.size() < 100) {
        shot.problem = "xwd wrote no dump";
        return shot;
    }
    // The dump's header: 25 big-endian 32-bit words, the window name, the colour map.
    uint32_t headerSize = big32(b, 0), format = big32(b, 8), width = big32(b, 16),
             height = big32(b, 20), byteOrder = big32(b, 28), bitsPerPixel = big32(b, 44),
             bytesPerLine = big32(b, 48), redMask = big32(b, 56), greenMask = big32(b, 60),
             blueMask = big32(b, 64), colours = big32(b, 76);
    if (format != 2 || bitsPerPixel != 16 || redMask != 0xF800 || greenMask != 0x07E0 ||
        blueMask != 0x001F) {
        shot.problem = "not a 16-bit RGB565 dump: bits " + std::to_string(bitsPerPixel);
        return shot;
    }
    size_t data = headerSize + size_t(colours) * 12;
    if (b.size() < data + size_t(bytesPerLine) * height) {
        shot.problem = "dump cut short";
        return shot;
    }
    shot.width = int(width);
    shot.height = int(height);
    for (uint32_t y = 0; y < height; y++)
        for (uint32_t x = 0; x < width; x++) {
            size_t at = data + size_t(y) * bytesPerLine + x * 2;
            uint8_t first = uint8_t(b[at]), second = uint8_t(b[at + 1]);
            // byte order 0: least significant byte first.
            shot.pixels.push_back(byteOrder == 0 ? uint16_t(first | second << 8)
                                                 : uint16_t(first << 8 | second));
        }
    return shot;
}

// ---- what the first frame must show ----

// The panel picture as the 16-bit screen holds it.
std::vector<uint16_t> panelPicture(const std::string& file, std::string& problem) {
    std::vector<uint16_t> px;
    SDL_Surface* s = SDL_LoadBMP(file.c_str());
    if (!s || s->w != 320 || s->h != 240) {
        problem = "no 320x240 picture in " + file;
        if (s) SDL_FreeSurface(s);
        return px;
    }
    int bpp = s->format->BytesPerPixel;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) {
            const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * bpp;
            Uint32 v = 0;
            std::memcpy(&v, p, size_t(bpp)); // little-endian host
            uint8_t r, g, b;
            SDL_GetRGB(v, s->format, &r, &g, &b);
            px.push_back(to565(r, g, b));
        }
    SDL_FreeSurface(s);
    return px;
}

// The first five names of the texture list, as 32x32 texel arrays.
std::vector<std::vector<uint16_t>> firstTiles(const std::string& dir, std::string& problem) {
    std::vector<std::vector<uint16_t>> tiles;
    std::string list = readFile(dir + "/Polyvane.txt");
    size_t at = 0;
    while (tiles.size() < 5) {
        at = list.find_first_not_of(" \t\r\n\v\f", at);
        if (at == std::string::npos) break;
        size_t end = list.find_first_of(" \t\r\n\v\f", at);
        std::string word = list.substr(at, end == std::string::npos ? end : end - at);
        at = end;
        // The end marker: a word that "end" begins or that begins "end".
        if (word.compare(0, std::min<size_t>(word.size(), 3), "end", 0,
                         std::min<size_t>(word.size(), 3)) == 0)
            break;
        std::string raw = readFile(dir + "/" + word);
        if (raw.size() != 2048) {
            problem = "texture " + word + " is not 2048 bytes";
            return {};
        }
        std::vector<uint16_t> t;
        for (int i = 0; i < 1024; i++)
            t.push_back(uint16_t(uint8_t(raw[2 * i]) | uint8_t(raw[2 * i + 1]) << 8));
        tiles.push_back(t);
    }
    while (tiles.size() < 5) tiles.push_back(std::vector<uint16_t>(1024, 0)); // black slots
    return tiles;
}

bool inTiles(int x, int y) {
    return x >= 258 && x <= 289 && y >= 6 && y <= 173;
}
bool inPreview(int x, int y) {
    return x >= 110 && x <= 207 && y >= 108 && y <= 205;
}
// The outline of zoom button 2, the zoom that the designer starts with.
bool onZoomOutline(int x, int y) {
    bool inBox = x >= 303 && x <= 316 && y >= 209 && y <= 222;
    return inBox && (x == 303 || x == 316 || y == 209 || y == 222);
}

struct Comparison {
    int background = 0, tiles = 0, zoom = 0; // pixels that differ
    std::string where;                       // the first difference, for the message
};

Comparison compare(const Shot& shot, const std::vector<uint16_t>& panel,
                   const std::vector<std::vector<uint16_t>>& tiles) {
    Comparison c;
    auto note = [&c](const char* what, int x, int y, uint16_t got, uint16_t want) {
        if (!c.where.empty()) return;
        char b[128];
        std::snprintf(b, sizeof b, "%s at (%d, %d): 0x%04X, expected 0x%04X", what, x, y, got,
                      want);
        c.where = b;
    };
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) {
            uint16_t got = shot.at(x, y);
            if (inPreview(x, y)) continue; // what it shows with no current triangle is the views'
            if (inTiles(x, y)) {
                int u = x - 258, tile = (y - 6) / 34, v = (y - 6) % 34;
                if (v >= 32) {
                    if (got != panel[y * 320 + x]) c.background++;
                    continue;
                }
                uint16_t want = tiles[tile][v * 32 + u];
                if (got != want) c.tiles++, note("texture tile", x, y, got, want);
            } else if (onZoomOutline(x, y)) {
                if (got != 0x001F) c.zoom++, note("zoom highlight", x, y, got, 0x001F);
            } else if (got != panel[y * 320 + x]) {
                c.background++;
                note("panel", x, y, got, panel[y * 320 + x]);
            }
        }
    return c;
}

class RealProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = scratchFolder("ostra-gui");
        ASSERT_NE(dir, "");
        runtime = dir + "/runtime";
        err = dir + "/stderr";
        ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    // The program on an X display. In sanitizer builds its leak report is turned off there:
    // the X11 and D-Bus libraries that SDL loads (and unloads) at run time leave allocations
    // behind that are none of the program's. The in-process tests keep the leak check.
    std::vector<Env> onDisplay(const std::string& display) {
        return {{"DISPLAY", display.c_str()},
                {"SDL_VIDEODRIVER", nullptr},
                {"XDG_RUNTIME_DIR", runtime.c_str()},
                {"LSAN_OPTIONS", "detect_leaks=0"},
                OneDrawingThread};
    }
    bool makeWorkspace(const std::string& work) {
        return access(MAKE_WORKSPACE, X_OK) == 0 &&
               run({MAKE_WORKSPACE, work}, {}, "", "", dir + "/make.err") == 0;
    }
    // The designer in work on a virtual screen of its own, once its first frame shows; its
    // standard error goes to err.
    void startShown(const std::string& work, std::unique_ptr<VirtualScreen>& x, pid_t& designer) {
        x = std::make_unique<VirtualScreen>("320x240x16");
        if (!x->ready()) OSTRA_CANNOT_RUN("Xvfb did not start");
        designer = spawn({POLYVANE}, onDisplay(x->display()), work, "", err);
        if (firstFrame(*x)) return;
        int status = finish(designer, std::chrono::milliseconds(0));
        FAIL() << "no first frame; the designer " << (status < 0 ? "still ran" : "had ended")
               << " (status " << status << "), standard error: " << readFile(err);
    }
    // Waits for the program's first frame: a full screen that is no longer all black.
    bool firstFrame(const VirtualScreen& x) {
        return waitFor(
            [&] {
                Shot shot = screenshot(x.display(), dir + "/shot.xwd");
                if (shot.width != 320 || shot.height != 240) return false;
                for (uint16_t p : shot.pixels)
                    if (p != 0) return true;
                return false;
            },
            std::chrono::seconds(30));
    }
    std::string dir, runtime, err;
};

TEST_F(RealProgram, WithoutVideoEndsWithStatusOne) {
    int status = run({POLYVANE}, {{"SDL_VIDEODRIVER", "nosuchdriver"}}, dir, "", err);
    EXPECT_EQ(status, 1);
    std::string text = readFile(err);
    EXPECT_EQ(text.rfind("Couldn't initialize SDL: ", 0), 0u) << text;
    EXPECT_EQ(lineCount(text), 1) << text;
}

TEST_F(RealProgram, WithoutTheVideoModeEndsWithStatusTwo) {
    // An 8-bit screen: SDL starts, but finds no way to show a 16-bit mode on it.
    VirtualScreen x("320x240x8");
    if (!x.ready()) OSTRA_CANNOT_RUN("Xvfb did not start");
    int status = run({POLYVANE}, onDisplay(x.display()), dir, "", err);
    EXPECT_EQ(status, 2);
    std::string text = readFile(err);
    EXPECT_EQ(text.rfind("Couldn't set 320x240x16 video mode: ", 0), 0u) << text;
    EXPECT_EQ(lineCount(text), 1) << text;
}

TEST_F(RealProgram, FirstFrameShowsThePanelAndAQuitRequestEndsWithStatusZero) {
    std::string work = dir + "/work";
    if (!makeWorkspace(work)) OSTRA_CANNOT_RUN("no generated workspace (" MAKE_WORKSPACE ")");
    std::string problem;
    std::vector<uint16_t> panel = panelPicture(work + "/graphics/Polyvane.bmp", problem);
    std::vector<std::vector<uint16_t>> tiles = firstTiles(work, problem);
    ASSERT_TRUE(problem.empty()) << problem;

    VirtualScreen x("320x240x16");
    if (!x.ready()) OSTRA_CANNOT_RUN("Xvfb did not start");
    pid_t designer = spawn({POLYVANE}, onDisplay(x.display()), work, "", err);

    // Start-up ends with the first frame; wait for it, then compare.
    Shot shot;
    Comparison c;
    waitFor(
        [&] {
            shot = screenshot(x.display(), dir + "/shot.xwd");
            if (shot.width != 320 || shot.height != 240) return false;
            c = compare(shot, panel, tiles);
            return c.background + c.tiles + c.zoom == 0;
        },
        std::chrono::seconds(30));
    ASSERT_TRUE(shot.problem.empty()) << shot.problem;
    ASSERT_EQ(shot.width, 320);
    ASSERT_EQ(shot.height, 240);
    EXPECT_EQ(c.background, 0) << c.where;
    EXPECT_EQ(c.tiles, 0) << c.where;
    EXPECT_EQ(c.zoom, 0) << c.where;

    // Full screen on a 320x240 server: one window covering it from (0, 0).
    std::string tree = dir + "/tree";
    run({"xwininfo", "-root", "-tree", "-display", x.display()}, {}, "", tree);
    EXPECT_NE(readFile(tree).find("320x240+0+0"), std::string::npos) << readFile(tree);

    // SDL turns SIGTERM into a quit request, as it does a window close.
    kill(designer, SIGTERM);
    EXPECT_EQ(finish(designer, std::chrono::seconds(20)), 0);
    EXPECT_EQ(readFile(err), "") << "a good workspace starts and ends without a message";
}

// With no display at all (a remote shell, a machine without one) SDL would fall back to a
// driver that shows nothing, and the designer would run unseen for ever.
TEST_F(RealProgram, WithoutADisplayEndsAtOnceWithStatusOne) {
    std::string work = dir + "/work";
    if (!makeWorkspace(work)) OSTRA_CANNOT_RUN("no generated workspace (" MAKE_WORKSPACE ")");
    for (const char* display : {static_cast<const char*>(nullptr), ":999"}) {
        SCOPED_TRACE(display ? display : "DISPLAY unset");
        pid_t designer = spawn({POLYVANE},
                               {{"DISPLAY", display},
                                {"WAYLAND_DISPLAY", nullptr},
                                {"SDL_VIDEODRIVER", nullptr},
                                {"XDG_RUNTIME_DIR", runtime.c_str()}},
                               work, "", err);
        EXPECT_EQ(finish(designer, PromptEnd), 1);
        EXPECT_EQ(readFile(err).rfind("Couldn't initialize SDL: ", 0), 0u) << readFile(err);
    }
}

// The X server goes away under the running designer: it says so and ends with status 4, instead
// of spinning for ever in SDL's shut-down on the dead connection.
TEST_F(RealProgram, EndsWithStatusFourWhenItsDisplayGoesAway) {
    std::string work = dir + "/work";
    if (!makeWorkspace(work)) OSTRA_CANNOT_RUN("no generated workspace (" MAKE_WORKSPACE ")");
    for (int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        std::unique_ptr<VirtualScreen> x;
        pid_t designer;
        ASSERT_NO_FATAL_FAILURE(startShown(work, x, designer));
        if (IsSkipped()) return;
        x->end(signal);
        EXPECT_EQ(finish(designer, PromptEnd), 4);
        EXPECT_EQ(readFile(err),
                  "Polyvane: lost the connection to the display; ending without saving\n");
    }
}

// A display that does not answer holds no ending signal back: one that takes the connection and
// never answers, and the designer's own X server stopped under it. Each signal ends it with
// status 0, silently; with no signal, a display that never answers is given up after 5 seconds.
TEST_F(RealProgram, AStuckDisplayHoldsNoEndingSignalBack) {
    std::string work = dir + "/work";
    if (!makeWorkspace(work)) OSTRA_CANNOT_RUN("no generated workspace (" MAKE_WORKSPACE ")");
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        {
            SCOPED_TRACE("a display that never answers");
            SilentDisplay silent;
            ASSERT_TRUE(silent.ready());
            pid_t designer = spawn({POLYVANE}, onDisplay(silent.display()), work, "", err);
            ASSERT_TRUE(silent.connected(std::chrono::seconds(30))) << readFile(err);
            kill(designer, signal);
            EXPECT_EQ(finish(designer, PromptEnd), 0);
            EXPECT_EQ(readFile(err), "");
        }
        {
            SCOPED_TRACE("its X server stopped");
            std::unique_ptr<VirtualScreen> x;
            pid_t designer;
            ASSERT_NO_FATAL_FAILURE(startShown(work, x, designer));
            if (IsSkipped()) return;
            x->stop();
            kill(designer, signal);
            EXPECT_EQ(finish(designer, PromptEnd), 0);
            EXPECT_EQ(readFile(err), "");
        }
    }
    SilentDisplay silent;
    ASSERT_TRUE(silent.ready());
    pid_t designer = spawn({POLYVANE}, onDisplay(silent.display()), work, "", err);
    ASSERT_TRUE(silent.connected(std::chrono::seconds(30))) << readFile(err);
    EXPECT_EQ(finish(designer, PromptEnd), 1);
    EXPECT_EQ(readFile(err), "Couldn't initialize SDL: the display at DISPLAY=" + silent.display() +
                                 " did not answer within 5 seconds\n");
}

// An ending signal during the turning preview, a modal command that used to swallow the quit
// request, ends the designer as a window close does: at once and with status 0.
TEST_F(RealProgram, EndingSignalsEndTheTurningPreviewAndTheProgram) {
    std::string work = dir + "/work";
    if (!makeWorkspace(work)) OSTRA_CANNOT_RUN("no generated workspace (" MAKE_WORKSPACE ")");
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        std::unique_ptr<VirtualScreen> x;
        pid_t designer;
        ASSERT_NO_FATAL_FAILURE(startShown(work, x, designer));
        if (IsSkipped()) return;
        // Load the workspace's model, then start the preview.
        ASSERT_EQ(run({"xdotool", "mousemove", "230", "190", "click", "1", "mousemove", "270",
                       "220", "click", "1"},
                      {{"DISPLAY", x->display().c_str()}}),
                  0);
        // The preview runs once the model turns in its box. Nothing else draws there while no
        // triangle is current (the load leaves none current), so the box has changed twice,
        // black and then turned, when the preview runs. The changes are counted over any
        // number of screenshots: on a loaded machine one frame may show in several of them.
        std::vector<uint16_t> before;
        int changes = 0;
        bool turning = waitFor(
            [&] {
                Shot shot = screenshot(x->display(), dir + "/shot.xwd");
                if (shot.width != 320 || shot.height != 240) return false;
                std::vector<uint16_t> box;
                for (int y = 108; y <= 205; y++)
                    for (int px = 110; px <= 207; px++) box.push_back(shot.at(px, y));
                changes += !before.empty() && box != before;
                before = box;
                return changes >= 2;
            },
            std::chrono::seconds(30));
        ASSERT_TRUE(turning) << "the preview did not start";
        kill(designer, signal);
        EXPECT_EQ(finish(designer, PromptEnd), 0);
        EXPECT_EQ(readFile(err), "");
    }
}

} // namespace
