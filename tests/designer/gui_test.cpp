// The real designer under a virtual X server, driven with xdotool through a whole session: add
// four points, move one, make two triangles and pick their corners, colour one from the
// palette, texture the other and place its texture coordinates, watch the preview turn, save,
// quit. The saved file is then checked byte by byte against what those actions must give, a
// second session loads it and must show exactly the first session's screen, and failed loads
// and saves are shown to keep the work.
//
// Nothing here waits a fixed time: after each action the test shoots the screen until it shows
// what the designer draws once it has taken that action. That is needed besides: the designer's
// pointer waits and modal commands read on until the event queue is empty, so a click sent
// before the last one was taken could be swallowed by the wait that took it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "processes.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// ---- the picture on the virtual screen ----

struct Screenshot {
    std::vector<uint16_t> pixels; // 320x240 RGB565, as the 16-bit server holds them
    uint16_t at(int x, int y) const { return pixels[size_t(y) * 320 + size_t(x)]; }
    int differencesIn(const Screenshot& other, int x1, int y1, int x2, int y2) const {
        int n = 0;
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++) n += at(x, y) != other.at(x, y);
        return n;
    }
    int differences(const Screenshot& other) const { return differencesIn(other, 0, 0, 319, 239); }
};

// A rectangle of the screen, both bounds inclusive.
struct Area {
    int x1, y1, x2, y2;
};

int differencesIn(const Screenshot& a, const Screenshot& b, Area r) {
    return a.differencesIn(b, r.x1, r.y1, r.x2, r.y2);
}

// Where the designer shows what a click did.
constexpr Area Everything{0, 0, 319, 239};
constexpr Area FrontView{4, 2, 103, 101};
constexpr Area PreviewBox{110, 108, 207, 205};
constexpr Area PaletteLeftOfTheBox{10, 10, 103, 184};
constexpr Area TriangleList{1, 209, 208, 238};
// The button column; the outline of the active mode starts 3 pixels left of it.
constexpr Area AddMode{215, 5, 248, 39};
constexpr Area TriangleMode{215, 40, 248, 74};
constexpr Area MoveMode{215, 75, 248, 109};
constexpr Area SaveButton{218, 145, 248, 178};
constexpr Area LoadButton{218, 180, 248, 213};
// Point list row r: the point's ball and the current triangle's corner markers on it.
constexpr Area PointRow(int r) {
    return {298, 5 + 10 * r, 314, 14 + 10 * r};
}
constexpr Area CornerButton(int k) {
    return {196, 199 + 10 * k, 207, 207 + 10 * k};
}

uint32_t bigEndianWord(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

std::vector<uint8_t> readFile(const fs::path& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An xwd dump of a 320x240, 16-bit, least-significant-byte-first root window.
bool parseDump(const std::vector<uint8_t>& d, Screenshot& shot) {
    if (d.size() < 100) return false;
    uint32_t headerSize = bigEndianWord(d, 0), width = bigEndianWord(d, 16),
             height = bigEndianWord(d, 20), byteOrder = bigEndianWord(d, 28),
             bitsPerPixel = bigEndianWord(d, 44), bytesPerLine = bigEndianWord(d, 48),
             colours = bigEndianWord(d, 76);
    if (width != 320 || height != 240 || bitsPerPixel != 16 || byteOrder != 0) return false;
    size_t start = headerSize + size_t(colours) * 12;
    if (d.size() < start + size_t(bytesPerLine) * 240) return false;
    shot.pixels.resize(320 * 240);
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) {
            size_t p = start + size_t(y) * bytesPerLine + size_t(x) * 2;
            shot.pixels[size_t(y) * 320 + size_t(x)] = uint16_t(d[p] | d[p + 1] << 8);
        }
    return true;
}

// ---- processes ----

std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

// The virtual X server of the tests that run real programs, with the tools that drive it.
class VirtualScreen {
  public:
    const std::string& display() const { return x_.display(); }

    // Runs an X client command line on this screen; true when it succeeded.
    bool run(const std::string& command) const {
        return std::system(("DISPLAY=" + display() + " " + command).c_str()) == 0;
    }

    bool shoot(Screenshot& shot, const fs::path& scratch) const {
        if (!run("xwd -root -silent -out " + quoted(scratch.string()))) return false;
        return parseDump(readFile(scratch), shot);
    }

  private:
    processes::VirtualScreen x_{"320x240x16"};
};

// One run of the designer in a working folder, with its standard error kept in a file.
class Session {
  public:
    Session(const VirtualScreen& x, const fs::path& folder, const fs::path& scratch)
        : x_(x), scratch_(scratch), errors_(scratch.parent_path() / "stderr.txt") {
        pid_ = fork();
        if (pid_ == 0) {
            if (chdir(folder.c_str()) != 0) _exit(126);
            setenv("DISPLAY", x.display().c_str(), 1);
            unsetenv("SDL_VIDEODRIVER");
            setenv(processes::OneDrawingThread.name.c_str(), processes::OneDrawingThread.value, 1);
            // Under the sanitizers the X and D-Bus libraries behind SDL report leaks of their
            // own at exit; memory errors are still caught.
            const char* asan = getenv("ASAN_OPTIONS");
            std::string options = asan && *asan ? std::string(asan) + ":" : std::string();
            setenv("ASAN_OPTIONS", (options + "detect_leaks=0").c_str(), 1);
            std::freopen(errors_.c_str(), "w", stderr);
            execl(POLYVANE_PROGRAM, "Polyvane", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Session() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // Shoots the screen until a shot shows what `wanted` asks for. The deadline only decides
    // failure, far beyond what a loaded machine needs; the steps after a failed wait would only
    // fail in its wake, so the test ends there.
    template <class Wanted> Screenshot until(Wanted wanted, const std::string& what) {
        auto deadline = std::chrono::steady_clock::now() + 60s;
        Screenshot shot;
        while (std::chrono::steady_clock::now() < deadline) {
            // Until the designer has drawn its first frame the screen is black.
            if (x_.shoot(shot, scratch_) &&
                std::count(shot.pixels.begin(), shot.pixels.end(), 0) < 320 * 200 && wanted(shot))
                return shot;
            std::this_thread::sleep_for(10ms);
        }
        throw std::runtime_error("the screen never showed " + what);
    }
    // The screen once it has stopped changing: the designer redraws the same frame over and
    // over while nothing happens.
    Screenshot settled() {
        Screenshot last;
        return until(
            [&](const Screenshot& shot) {
                bool same = !last.pixels.empty() && shot.differences(last) == 0;
                last = shot;
                return same;
            },
            "a steady frame");
    }
    Screenshot now() {
        Screenshot shot;
        if (!x_.shoot(shot, scratch_)) throw std::runtime_error("no screenshot");
        return shot;
    }
    // Until the screen differs from `from` in `where`, or equals it there.
    Screenshot untilChanged(const Screenshot& from, Area where, const std::string& what) {
        return until([&](const Screenshot& s) { return differencesIn(s, from, where) != 0; }, what);
    }
    Screenshot untilAsIn(const Screenshot& from, Area where, const std::string& what) {
        return until([&](const Screenshot& s) { return differencesIn(s, from, where) == 0; }, what);
    }

    void move(int x, int y) { act("mousemove " + std::to_string(x) + " " + std::to_string(y)); }
    void press() { act("mousedown 1"); }
    void release() { act("mouseup 1"); }
    void click(int x, int y) {
        move(x, y);
        press();
        release();
    }
    // A click, and the screen once it shows the click's effect in `where`.
    Screenshot clickChanges(int x, int y, Area where, const std::string& what) {
        Screenshot before = now();
        click(x, y);
        return untilChanged(before, where, what);
    }

    // The exit status once the process has ended, or -1 when it did not end within a deadline
    // far beyond what a loaded machine needs.
    int waitForExit() {
        auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            int status;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }

    std::string errors() const {
        std::vector<uint8_t> bytes = readFile(errors_);
        return {bytes.begin(), bytes.end()};
    }

  private:
    void act(const std::string& what) {
        if (!x_.run("xdotool " + what)) throw std::runtime_error("xdotool " + what + " failed");
    }

    const VirtualScreen& x_;
    fs::path scratch_, errors_;
    pid_t pid_ = -1;
};

// ---- the expected model file ----

void putWord(std::vector<uint8_t>& out, int64_t w) {
    uint32_t u = uint32_t(int32_t(w));
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(u >> (8 * i)));
}

// 65536 cos d and 65536 sin d as the engine's tables hold them: truncated toward zero from the
// exact value, apart from eleven listed entries.
int64_t tableValue(int d, bool sine) {
    static const std::map<int, int64_t> cosines = {{60, 32767},   {69, 23485},   {137, -47930},
                                                   {240, -32767}, {249, -23485}, {317, 47930}};
    static const std::map<int, int64_t> sines = {
        {150, 32767}, {227, -47930}, {297, -58392}, {330, -32767}, {339, -23485}};
    const auto& listed = sine ? sines : cosines;
    if (auto it = listed.find(d); it != listed.end()) return it->second;
    long double r = (long double)d * 3.14159265358979323846264338327950288L / 180;
    long double exact = 65536.0L * (sine ? std::sin(r) : std::cos(r));
    long double nearest = std::round(exact);
    // Values that are whole numbers exactly (0, 32768, 65536) must not lose one to rounding.
    if (std::fabs(exact - nearest) < 1e-9L) return int64_t(nearest);
    return int64_t(std::trunc(exact));
}

// Arithmetic shift right by 16 of an exact product.
int64_t fixedProduct(int64_t v, int64_t t) {
    int64_t p = v * t;
    return p >= 0 ? p / 65536 : -((-p + 65535) / 65536);
}

struct Vertex {
    int64_t x, y, z; // as stored: y negated
};

// The file the session must have written, for the angle at which the preview stopped.
std::vector<uint8_t> expectedFile(int angle, uint16_t pickedColour) {
    const Vertex points[] = {{20, -20, 0}, {-20, -20, 0}, {0, 20, 0}, {20, 0, 20}};
    std::vector<uint8_t> out;
    for (int64_t w : {4, 2, 0, 1, 1, angle, 0, 1, 0, 0, 0, 158, 156, 1, 0}) putWord(out, w);
    int64_t c = tableValue(angle, false), s = tableValue(angle, true);
    for (const Vertex& p : points) {
        // A turn about Y at stage 1: TX = X c - Z s, TY = Y, TZ = Z c + X s.
        for (int64_t w : {p.x, p.y, p.z, fixedProduct(p.x, c) - fixedProduct(p.z, s), p.y,
                          fixedProduct(p.z, c) + fixedProduct(p.x, s)})
            putWord(out, w);
    }
    // Triangle 0: points 1, 2, 0 in the palette's colour; triangle 1: points 2, 3, 0 with
    // texture slot 1 and its coordinates; both keep the blue of a new triangle otherwise.
    for (int64_t w : {1, 0, 0, 2, 0, 0, 0, 0, 0, 0}) putWord(out, w);
    out.push_back(uint8_t(pickedColour));
    out.push_back(uint8_t(pickedColour >> 8));
    out.push_back(0);
    out.push_back(0);
    putWord(out, 0);
    for (int64_t w : {2, 2, 2, 3, 29, 2, 0, 2, 29, 1}) putWord(out, w);
    out.push_back(0x1F);
    out.push_back(0x00);
    out.push_back(0);
    out.push_back(0);
    putWord(out, 1);
    return out;
}

class DesignerSession : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "xwd"})
            if (!processes::onPath(tool)) OSTRA_CANNOT_RUN(tool << " is not installed");
        char name[] = "/tmp/designer-gui-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        top_ = name;
        workspace_ = top_ / "workspace";
        ASSERT_EQ(std::system((quoted(MAKE_WORKSPACE) + " " + quoted(workspace_.string())).c_str()),
                  0);
        // The workspace comes with a sample model; this session builds its own.
        fs::remove(workspace_ / "Model3D.vxm");
        screen_ = std::make_unique<VirtualScreen>();
        if (screen_->display().empty()) OSTRA_CANNOT_RUN("Xvfb did not start");
    }
    void TearDown() override {
        screen_.reset();
        std::error_code ignored;
        fs::remove_all(top_, ignored);
    }

    fs::path scratch() const { return top_ / "shot.xwd"; }
    fs::path modelFile() const { return workspace_ / "Model3D.vxm"; }

    fs::path top_, workspace_;
    std::unique_ptr<VirtualScreen> screen_;
};

TEST_F(DesignerSession, BuildPreviewSaveQuitThenLoadTheSameModel) {
    Screenshot saved;
    uint16_t picked = 0;
    {
        Session s(*screen_, workspace_, scratch());
        Screenshot start = s.settled();

        // Each click waits for what only the finished action draws: the new point on its row
        // of the point list, a moved point in another view, a mode's outline.
        s.clickChanges(230, 20, AddMode, "the add mode"); // at zoom 2
        s.clickChanges(93, 10, PointRow(0), "point 0");   // front view: (20, 20, 0)
        s.clickChanges(13, 10, PointRow(1), "point 1");   // (-20, 20, 0)
        s.clickChanges(53, 90, PointRow(2), "point 2");   // (0, -20, 0)
        s.clickChanges(198, 50, PointRow(3), "point 3");  // side view: (0, 0, 20)
        s.clickChanges(305, 38, PointRow(3), "point 3 selected");
        s.clickChanges(230, 90, MoveMode, "the move mode");
        s.clickChanges(93, 115, FrontView, "point 3 moved"); // top view: to x 20, z 20

        // Two triangles and their corners from the point list. A new triangle names point 0
        // three times, so a first corner on point 0 would show nothing new: each triangle
        // takes point 0 last, when the end of the picking takes the mode's outline away.
        const int corners[2][3] = {{1, 2, 0}, {2, 3, 0}};
        for (const auto& triangle : corners) {
            s.clickChanges(230, 125, TriangleList, "a new triangle");
            s.clickChanges(230, 55, TriangleMode, "the corner picking");
            for (int k = 0; k < 3; k++) {
                int p = triangle[k];
                s.clickChanges(305, 8 + 10 * p, k < 2 ? PointRow(p) : TriangleMode,
                               "corner " + std::to_string(k + 1) + " on point " +
                                   std::to_string(p));
            }
        }

        // Colour triangle 0 from the palette: the pointer over it, then a press at x 160,
        // right of the list columns, so that its release chooses no triangle. The press is
        // held until the palette is gone: the release would otherwise go to the picker or to
        // the triangle choice around the colour button, as the two happen to run.
        Screenshot chosen = s.clickChanges(20, 220, TriangleList, "triangle 0 chosen");
        s.clickChanges(190, 220, PaletteLeftOfTheBox, "the palette");
        s.move(158, 60);
        s.move(160, 60);
        Screenshot picking =
            s.until([](const Screenshot& shot) { return shot.at(200, 50) == shot.at(160, 60); },
                    "the sample box taking the colour under the pointer");
        picked = picking.at(160, 60);
        EXPECT_NE(picking.differencesIn(start, 10, 10, 184, 184), 0) << "the palette is shown";
        s.press();
        s.untilAsIn(chosen, PaletteLeftOfTheBox, "the palette gone");
        s.release();

        // Texture triangle 1 with the strip's second tile and place its three coordinates: a
        // corner button is outlined while its command waits for the press in the box.
        s.clickChanges(50, 220, TriangleList, "triangle 1 chosen");
        s.clickChanges(270, 50, PreviewBox, "the texture");
        const int texel[3][2] = {{116, 114}, {197, 114}, {116, 195}};
        for (int k = 1; k <= 3; k++) {
            std::string corner = "corner " + std::to_string(k);
            Screenshot before = s.clickChanges(200, 202 + 10 * k, CornerButton(k), corner);
            s.click(texel[k - 1][0], texel[k - 1][1]);
            s.untilChanged(before, PreviewBox, corner + " placed");
            s.untilAsIn(chosen, CornerButton(k), corner + "'s button no longer outlined");
        }

        // The preview turns the model in the box until a press in it.
        Screenshot still = s.now();
        s.click(270, 220);
        Screenshot turning1 = s.untilChanged(still, PreviewBox, "the preview started");
        Screenshot turning2 = s.until(
            [&](const Screenshot& shot) { return differencesIn(shot, turning1, PreviewBox) > 50; },
            "the model turned");
        EXPECT_EQ(turning1.differencesIn(turning2, 0, 0, 319, 107), 0)
            << "nothing above the box moves";
        s.click(150, 150);
        saved = s.untilAsIn(still, Everything, "the screen from before the preview");

        // The main loop takes both buttons in their order, and the save's redraw shows nothing
        // new; the file is read once the designer has ended.
        s.click(230, 160); // save
        s.click(230, 225); // quit
        EXPECT_EQ(s.waitForExit(), 0);
        EXPECT_EQ(s.errors(), "");
    }

    std::vector<uint8_t> file = readFile(modelFile());
    ASSERT_EQ(file.size(), 60u + 4 * 24 + 2 * 48);
    int angle = int(file[20] | file[21] << 8 | file[22] << 16 | file[23] << 24);
    ASSERT_GE(angle, 0);
    ASSERT_LT(angle, 360);
    EXPECT_EQ(file, expectedFile(angle, picked)) << "preview stopped at " << angle << " degrees";

    {
        Session s(*screen_, workspace_, scratch());
        Screenshot fresh = s.settled();

        // A load of a missing file changes nothing but says so on the load button.
        fs::rename(modelFile(), workspace_ / "kept.vxm");
        Screenshot refused = s.clickChanges(230, 190, LoadButton, "the failed load");
        EXPECT_NE(refused.at(218, 180), fresh.at(218, 180)) << "the load button shows the failure";
        EXPECT_EQ(refused.differencesIn(fresh, 0, 0, 215, 239), 0) << "the model is unchanged";
        EXPECT_NE(s.errors().find("Model3D.vxm"), std::string::npos) << s.errors();

        fs::rename(workspace_ / "kept.vxm", modelFile());
        s.clickChanges(230, 190, PointRow(3), "the loaded points");
        // The same point and triangle as at the save.
        s.clickChanges(305, 38, PointRow(3), "point 3 selected");
        s.click(50, 220);
        Screenshot loaded = s.untilAsIn(saved, Everything, "the screen of the save");

        // A save that cannot replace the file keeps the model, the old file and says so; the
        // next save writes the same bytes.
        std::vector<uint8_t> before = readFile(modelFile());
        fs::rename(modelFile(), workspace_ / "kept.vxm");
        fs::create_directory(modelFile());
        Screenshot failed = s.clickChanges(230, 160, SaveButton, "the failed save");
        EXPECT_NE(failed.at(218, 145), loaded.at(218, 145)) << "the save button shows the failure";
        EXPECT_EQ(failed.differencesIn(loaded, 0, 0, 215, 239), 0) << "the model is unchanged";
        EXPECT_TRUE(fs::is_directory(modelFile()));
        fs::remove(modelFile());
        // The save redraws once the file is written, without the failure's outline.
        s.click(230, 160);
        Screenshot resaved = s.untilAsIn(loaded, SaveButton, "the save");
        EXPECT_EQ(readFile(modelFile()), before);
        EXPECT_EQ(resaved.differences(loaded), 0);

        s.click(230, 225);
        EXPECT_EQ(s.waitForExit(), 0);
    }
}

} // namespace
