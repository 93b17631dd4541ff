// The designer's start-up, its texture list and its main loop, run in this process on SDL's
// dummy video driver over a workspace built in code.
#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "events.h"
#include "graphics2d.h"
#include "polyvane.h"
#include "workspace.h"

namespace {

using namespace polyvane;
using polyvane::index; // not the C library's index()
using namespace workspace;

// The list of the start-up workspace: files 0 and 1 into slots 0 and 1.
constexpr const char* StartList = "textures/a.raw\ntextures/b.raw\nend\n";

// Compares byte by byte, so padding inside the structures passed in must be zero too. The scan
// stops at the first byte that is set, and a length of zero counts as all zero.
bool zeroBytes(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; i++)
        if (b[i]) return false;
    return true;
}

// Each length is an entry count times the entry's size, and cbuff is measured by MaxTriangles
// although its entries are points. startOnce calls this before StartUp, and a test calls it again
// afterwards, so it must not depend on SDL or on the workspace.
bool modelArraysZero() {
    return zeroBytes(panel, MaxPoints * sizeof(PolyPoint3D)) &&
           zeroBytes(plist, MaxTriangles * sizeof(DeltaList3D)) &&
           zeroBytes(vec, MaxTriangles * sizeof(CullVector3D)) &&
           zeroBytes(cbuff, MaxTriangles * sizeof(PolyPoint3D));
}

// The store is one flat array in which slot s starts at s * Z3D_TextureTexels. The file argument
// is the number given to writeTexture, from which texel() yields the value wanted at each
// position, so two files with different numbers can be told apart by content.
bool slotHolds(int slot, int file) {
    for (int i = 0; i < Z3D_TextureTexels; i++)
        if (Texture[slot * Z3D_TextureTexels + i] != texel(file, i)) return false;
    return true;
}

// Used for slots that hold one value throughout: 0 for a black slot, or the filler a test wrote
// beforehand, which shows that the slot was left alone.
bool slotIs(int slot, uint16_t value) {
    for (int i = 0; i < Z3D_TextureTexels; i++)
        if (Texture[slot * Z3D_TextureTexels + i] != value) return false;
    return true;
}

// The pitch counts bytes, so the row offset is added to a byte pointer before the cast to 16-bit
// pixels; adding it after the cast would move twice as far. The coordinates are not checked, so
// callers must stay inside the screen.
uint16_t shown(int x, int y) {
    return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(screen->pixels) +
                                       y * screen->pitch)[x];
}

// What the first frame of an empty model draws over the background: the five texture tiles,
// the preview box and the zoom buttons with their highlight.
bool drawnOverBackground(int x, int y) {
    // Five tiles of 32 rows, one every 34 rows: the last starts at 6 + 4 * 34 = 142 and ends at
    // 173. The two-row gaps between tiles fall inside this rectangle, so they are not compared
    // with the background here.
    bool tiles = x >= 258 && x <= 289 && y >= 6 && y <= 173;
    bool preview = x >= 110 && x <= 207 && y >= 108 && y <= 205;
    // Covers the whole block of buttons, not just the highlighted one, so the background check
    // gives the same answer whichever zoom is chosen. The main loop tests rely on this when they
    // leave xzoom at 3.
    bool zoom = x >= 288 && x <= 316 && y >= 209 && y <= 237;
    return tiles || preview || zoom;
}

// Screen pixels outside those areas that differ from the start-up background.
int backgroundMismatches() {
    // The wanted colour is computed from the coordinates, not read from the loaded background
    // surface, so a picture that was loaded wrongly shows up as well as one drawn wrongly.
    int n = 0;
    for (int y = 0; y < ScreenHeight; y++)
        for (int x = 0; x < ScreenWidth; x++) {
            if (drawnOverBackground(x, y)) continue;
            uint8_t r, g, b;
            backgroundRGB(x, y, r, g, b);
            // The comparison yields 0 or 1, so n counts pixels.
            n += shown(x, y) != to565(r, g, b);
        }
    return n;
}

// Writes straight into the surface without presenting it. Tests fill the screen with a colour the
// next frame should not leave behind, so a pixel that was not redrawn is found by the comparison
// that follows.
void paintScreen(uint16_t colour) {
    for (int y = 0; y < ScreenHeight; y++)
        for (int x = 0; x < ScreenWidth; x++)
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(screen->pixels) +
                                        y * screen->pitch)[x] = colour;
}

// SDL_PushEvent takes a non-const pointer but copies the event into its queue, so a temporary may
// be passed. It returns 0 on success; a full queue fails the test.
void push(const SDL_Event& e) {
    ASSERT_EQ(SDL_PushEvent(const_cast<SDL_Event*>(&e)), 0);
}

void pushButton(Uint8 type, int x, int y, int button) {
    push(buttonEvent(type, x, y, button));
}

void pushMotion(int x, int y) {
    push(motionEvent(x, y));
}

void pushQuit() {
    SDL_Event e = {};
    e.type = SDL_QUIT;
    push(e);
}

// Polling takes the event it finds off the queue. That is why repeating this call until it returns
// true drains the queue, and why a false answer has also consumed one event.
bool queueEmpty() {
    SDL_Event e;
    return SDL_PollEvent(&e) == 0;
}

// The state seen just before and after the one start-up of this process.
struct Started {
    // Has to be sampled before StartUp, because afterwards nothing could tell untouched arrays
    // from arrays that start-up cleared.
    bool arraysZeroBeforeMain = false;
    // Stays false when the workspace could not be built; it becomes true only after StartUp has
    // returned.
    bool ok = false;
    std::string errors;
};

// Start-up runs once per process, as in the designer; every suite that needs it shares it.
const Started& startOnce() {
    // Static, so the workspace outlives this call: a later test still reads the output.txt that
    // start-up wrote there, by its relative name.
    static Folder folder;
    static Started s;
    static bool done = false;
    if (done) return s;
    // Set before the work begins, so a failed build is not tried again: later callers get the same
    // result with ok still false.
    done = true;
    if (!folder.ready() || !writePictures() || mkdir("textures", 0755) != 0) return s;
    writeTexture("textures/a.raw", 0);
    writeTexture("textures/b.raw", 1);
    writeFile("Polyvane.txt", StartList);
    // Must come before StartUp; see the field.
    s.arraysZeroBeforeMain = modelArraysZero();
    // Settings that start-up must change, set the other way first.
    Z3D_EnableAlphaBlending(1);
    // Together with the alpha blending call above, these are the opposite of what
    // SetsTheEngineForThePreview expects (0, 0 and 6). Without them that test could pass on values
    // that start-up never wrote.
    Z3D_SetLensStatus(1);
    Z3D_SetLensFactor(0);
    // SDL reads the driver's name when its video part is initialised, so this has to precede
    // StartUp.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // Opened just before StartUp and read just after it, so the text holds only what start-up
    // itself reports.
    StderrCapture err;
    StartUp();
    s.errors = err.text();
    s.ok = true;
    return s;
}

// These tests read live globals rather than a snapshot, so they depend on running before suites
// that change that state for good. In particular, RunMainLoop leaves Quit true, while
// BeginsWithAnEmptyModelAndAnIdleEditor wants it false; googletest runs suites in the order they
// are defined unless told to shuffle.
class StartUpTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(startOnce().ok) << "could not build the workspace"; }
};

TEST_F(StartUpTest, OpensTheScreenAndPacesAtSixty) {
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->w, 320);
    EXPECT_EQ(screen->h, 240);
    EXPECT_EQ(screen->format->BitsPerPixel, 16);
    EXPECT_TRUE(screen->flags & SDL_FULLSCREEN);
    EXPECT_EQ(FramesPerSecond, 60);
    // A frame's share in whole milliseconds: 1000 / 60 is 16.67, cut to 16.
    EXPECT_EQ(FrameTime, 16);
    // The layer is registered on the screen and its blend table is filled.
    EXPECT_EQ(display[0], screen->pixels);
    // The last row is compared as a byte address because the pitch is in bytes. Checking row 239
    // as well as row 0 shows that the row table follows the surface's real pitch.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(display[239]),
              static_cast<uint8_t*>(screen->pixels) + 239 * screen->pitch);
    EXPECT_EQ(ALPHA[50][31], 15);
    EXPECT_EQ(ALPHA[4][50], 1);
    // The engine's tables are filled: cos 0 and sin 90 are 1.0.
    EXPECT_EQ(Cs[0], 65536);
    EXPECT_EQ(Sn[90], 65536);
    // SDL_QUERY returns the cursor's state without changing it; 1 means shown.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), 1);
    EXPECT_EQ(startOnce().errors, "") << "a good workspace starts without a message";
}

TEST_F(StartUpTest, SetsTheEngineForThePreview) {
    EXPECT_EQ(Z3D_AlphaBlend, 0);
    EXPECT_EQ(Z3D_Lens, 0);
    EXPECT_EQ(Z3D_GetLensFactor(), 6);
}

TEST_F(StartUpTest, LoadsEachPictureIntoItsOwnGlobal) {
    ASSERT_NE(background, nullptr);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(background->w, 320);
    EXPECT_EQ(background->h, 240);
    EXPECT_EQ(palette->w, 175);
    EXPECT_EQ(palette->h, 175);

    // Each marker blitted over grey: its colour everywhere but at its black centre, where the
    // grey must stay because black is its transparent colour.
    SDL_Surface* markerGlobals[] = {ball, bball, yball, idball1, idball2, idball3};
    // In RGB565 this is red 15, green 31, blue 15: not black, so a centre painted black can be
    // told from one left transparent.
    const Uint32 Grey = 0x7BEF;
    for (size_t i = 0; i < markers().size(); i++) {
        const Marker& m = markers()[i];
        ASSERT_NE(markerGlobals[i], nullptr) << m.file;
        // A fresh sheet for each marker, so nothing drawn by the previous one can satisfy the
        // checks. At 7x7 pixels, (0, 0) and (6, 6) are opposite corners and (3, 3) is the centre.
        SDL_Surface* paper =
            SDL_CreateRGBSurface(SDL_SWSURFACE, 7, 7, 16, 0xF800, 0x07E0, 0x001F, 0);
        SDL_FillRect(paper, nullptr, Grey);
        Video_DrawImage(markerGlobals[i], paper, 0, 0);
        auto at = [paper](int x, int y) {
            return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(paper->pixels) +
                                               y * paper->pitch)[x];
        };
        EXPECT_EQ(at(0, 0), to565(m.r, m.g, m.b)) << m.file;
        EXPECT_EQ(at(6, 6), to565(m.r, m.g, m.b)) << m.file;
        EXPECT_EQ(at(3, 3), Grey) << m.file << " keeps its black centre transparent";
        SDL_FreeSurface(paper);
    }

    // The background and the palette are drawn whole: no colour of theirs is transparent.
    EXPECT_FALSE(background->flags & SDL_SRCCOLORKEY);
    EXPECT_FALSE(palette->flags & SDL_SRCCOLORKEY);
}

TEST_F(StartUpTest, FillsTheSlotsTheListNames) {
    EXPECT_TRUE(slotHolds(0, 0));
    EXPECT_TRUE(slotHolds(1, 1));
    // The list names only two files, so the remaining slots should still hold the zeros they began
    // with.
    for (int slot = 2; slot < Z3D_TextureSlots; slot++)
        EXPECT_TRUE(slotIs(slot, 0)) << "slot " << slot << " stays black";
    // The echo is the last word read from the list, here the end marker, without the newline that
    // follows it.
    EXPECT_EQ(readFile("output.txt"), "end");
}

TEST_F(StartUpTest, BeginsWithAnEmptyModelAndAnIdleEditor) {
    // Taken from the sample made before StartUp, while the next check looks at the arrays as they
    // are now; both are needed to show that they began empty and stayed so.
    EXPECT_TRUE(startOnce().arraysZeroBeforeMain) << "256 zero-filled entries before main";
    EXPECT_TRUE(modelArraysZero());
    EXPECT_TRUE(zeroBytes(&Model, sizeof Model));
    EXPECT_EQ(pcount, 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Edit, 0);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(pindex, 0);
    EXPECT_EQ(Finish2, 1);
    EXPECT_EQ(xzoom, 2);
    EXPECT_EQ(Trace, 1);
    EXPECT_EQ(snindex, 0);
    EXPECT_EQ(spindex, 0);
    EXPECT_EQ(stindex, 0);
    EXPECT_FALSE(Quit);
}

// ---- the main loop ----

class MainLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(startOnce().ok) << "could not build the workspace";
        // Drops events left by SDL's own start-up or by an earlier test; the tests below depend on
        // exactly what they push.
        while (!queueEmpty()) {}
    }
    void TearDown() override {
        // A zoom press changes this global for the whole process, so the start-up value is put
        // back for tests that expect to begin at 2.
        xzoom = 2;
        while (!queueEmpty()) {}
    }
};

// Zoom button 3: a left press there sets xzoom to 3 and waits for nothing.
constexpr int ZoomThreeX = 295, ZoomThreeY = 230;

TEST_F(MainLoop, OnlyLeftPressesReachThePressHandler) {
    pushButton(SDL_MOUSEBUTTONDOWN, ZoomThreeX, ZoomThreeY, SDL_BUTTON_RIGHT);
    pushButton(SDL_MOUSEBUTTONDOWN, ZoomThreeX, ZoomThreeY, SDL_BUTTON_MIDDLE);
    pushButton(SDL_MOUSEBUTTONUP, ZoomThreeX, ZoomThreeY, SDL_BUTTON_LEFT);
    pushButton(SDL_MOUSEBUTTONUP, ZoomThreeX, ZoomThreeY, SDL_BUTTON_RIGHT);
    pushMotion(ZoomThreeX, ZoomThreeY);
    // The quit request is what lets RunMainLoop return; without one the call would not come back.
    pushQuit();
    RunMainLoop();
    EXPECT_EQ(xzoom, 2) << "right and middle presses and every release are ignored";

    // The control for the first half: the same spot does change the zoom, so the earlier events
    // were ignored for their button or type, not because they missed the button.
    pushButton(SDL_MOUSEBUTTONDOWN, ZoomThreeX, ZoomThreeY, SDL_BUTTON_LEFT);
    pushQuit();
    RunMainLoop();
    EXPECT_EQ(xzoom, 3) << "the same place pressed with the left button";
}

TEST_F(MainLoop, QuitEndsAfterTheQueuedEventsAndOneMoreFrame) {
    // A colour the frame must paint over; if the loop ended without drawing, the mismatch count at
    // the end would not be zero.
    paintScreen(0xF81F);
    // Pushed first on purpose, so that the motion and the press wait behind it and the test can
    // tell whether they are still handled.
    pushQuit();
    pushMotion(10, 10);
    pushButton(SDL_MOUSEBUTTONDOWN, ZoomThreeX, ZoomThreeY, SDL_BUTTON_LEFT);
    RunMainLoop();
    EXPECT_TRUE(Quit);
    EXPECT_EQ(xzoom, 3) << "the press queued behind the quit request was still handled";
    EXPECT_TRUE(queueEmpty());
    EXPECT_EQ(backgroundMismatches(), 0) << "a frame was drawn after the quit request";
}

TEST_F(MainLoop, EachRedrawClearsThenDrawsTheBackground) {
    // A background smaller than the screen shows the clear around it.
    SDL_Surface* full = background;
    const uint16_t Small = 0x39E7;
    background = SDL_CreateRGBSurface(SDL_SWSURFACE, 100, 50, 16, 0xF800, 0x07E0, 0x001F, 0);
    SDL_FillRect(background, nullptr, Small);
    // White is neither the small picture's colour nor the black of the clear, so a pixel that
    // neither step reached counts as wrong.
    paintScreen(0xFFFF);
    Update();
    int wrong = 0;
    for (int y = 0; y < ScreenHeight; y++)
        for (int x = 0; x < ScreenWidth; x++) {
            if (drawnOverBackground(x, y)) continue;
            // Pixel (99, 49) must show the small picture, while (100, 49) and (99, 50) must be
            // black.
            wrong += shown(x, y) != (x < 100 && y < 50 ? Small : 0);
        }
    EXPECT_EQ(wrong, 0);
    SDL_FreeSurface(background);
    background = full;
    Update();
    EXPECT_EQ(backgroundMismatches(), 0);
}

TEST_F(MainLoop, FramesArePacedAtLeastSixteenMillisecondsApart) {
    Update();
    uint32_t first = FrameLastTime;
    Update();
    // Only a lower bound is checked, so a slow machine cannot fail it. The subtraction is unsigned
    // and stays right even if the millisecond counter wraps between the frames.
    EXPECT_GE(FrameLastTime - first, 16u);
}

// ---- the texture list ----

struct ListCase {
    const char* what;
    bool listExists;
    std::string list;
    // The entry "unused" writes nothing but keeps its number, so the files after it stay in step
    // with their places in the list.
    std::vector<std::string> files; // texture files written, file k numbered k
    // Slots past the end of this vector are expected to be left as they were.
    std::vector<int> slots;         // per slot: file number, -1 black, -2 left as it was
    bool echoExists;
    std::string echo;                // what "output.txt" holds
    std::vector<std::string> errors; // one line on standard error for each, containing it
};

// Both ends are included and each name is followed by a space, so the marker can be appended
// directly: namesFrom(0, 1) + "end" is "t0.raw t1.raw end".
std::string namesFrom(int first, int last) {
    std::string s;
    for (int k = first; k <= last; k++) s += "t" + std::to_string(k) + ".raw ";
    return s;
}
std::vector<std::string> filesFrom(int first, int last) {
    std::vector<std::string> v;
    for (int k = first; k <= last; k++) v.push_back("t" + std::to_string(k) + ".raw");
    return v;
}

// Two outcomes for a slot are kept apart. With "a.raw gone.raw b.raw end", slot 0 gets file 0,
// slot 1 turns black because its name cannot be loaded, slot 2 gets file 2, and slot 3 is not
// touched. A list that is missing or refused touches no slot and writes no output.txt, whereas an
// empty list still writes an empty one.
std::vector<ListCase> listCases() {
    const std::string longName = "t" + std::string(195, 'x') + ".raw"; // 200 characters
    const std::string longMarker = "end" + std::string(197, 'q');      // 200 characters
    // For the 70-name case: slot k holds file k for the first 64, which leaves 70 - 64 = 6 names
    // for the message.
    std::vector<int> first64;
    for (int k = 0; k < 64; k++) first64.push_back(k);
    return {
        {"one line", true, "a.raw b.raw end", {"a.raw", "b.raw"}, {0, 1, -2}, true, "end", {}},
        {"over lines, tabs and blank lines",
         true,
         "\n\n  a.raw\t\t\n\n\n   b.raw \t\n\t\tend\n\n",
         {"a.raw", "b.raw"},
         {0, 1, -2},
         true,
         "end",
         {}},
        {"endcap.raw first is the end marker",
         true,
         "endcap.raw a.raw end",
         {"endcap.raw", "a.raw"},
         {-2, -2},
         true,
         "endcap.raw",
         {}},
        {"short forms e and en end it too",
         true,
         "a.raw en b.raw",
         {"a.raw", "b.raw"},
         {0, -2},
         true,
         "en",
         {}},
        {"a 200-character name is read whole",
         true,
         longName + " b.raw end",
         {longName, "b.raw"},
         {0, 1, -2},
         true,
         "end",
         {}},
        {"a 200-character end marker",
         true,
         longMarker + " a.raw end",
         {"a.raw"},
         {-2},
         true,
         longMarker,
         {}},
        {"70 names: the first 64 fill the store",
         true,
         namesFrom(0, 69) + "end",
         filesFrom(0, 69),
         first64,
         true,
         "end",
         {"6 textures beyond"}},
        {"no end marker: the end of the file ends it",
         true,
         "a.raw\nb.raw\n",
         {"a.raw", "b.raw"},
         {0, 1, -2},
         true,
         "b.raw",
         {}},
        {"nothing after the marker is read",
         true,
         "a.raw end b.raw",
         {"a.raw", "b.raw"},
         {0, -2},
         true,
         "end",
         {}},
        {"an unloadable name keeps the later slots",
         true,
         "a.raw gone.raw b.raw end",
         {"a.raw", "unused", "b.raw"},
         {0, -1, 2, -2},
         true,
         "end",
         {"gone.raw"}},
        {"the longest name a path can have takes its slot",
         true,
         "a.raw " + std::string(4095, 'n') + " b.raw end",
         {"a.raw", "unused", "b.raw"},
         {0, -1, 2, -2},
         true,
         "end",
         {"into slot 1"}},
        {"a word longer than any path refuses the list",
         true,
         "a.raw " + std::string(4096, 'n') + " end",
         {"a.raw"},
         {-2, -2},
         false,
         "",
         {"Couldn't read Polyvane.txt: it holds a word longer than any path (4095 bytes); the "
          "texture slots stay empty"}},
        {"empty list", true, "", {}, {-2, -2}, true, "", {}},
        {"no list", false, "", {"a.raw"}, {-2, -2}, false, "", {"Polyvane.txt"}},
    };
}

class TextureList : public ::testing::Test {
  protected:
    // Copies the whole store, because these tests overwrite it and the start-up tests check what
    // start-up loaded there. The suite itself does not start SDL; it calls ReadTexList directly.
    void SetUp() override { saved.assign(Texture, Texture + Z3D_TextureSlots * Z3D_TextureTexels); }
    void TearDown() override { std::copy(saved.begin(), saved.end(), Texture); }
    std::vector<uint16_t> saved;
};

TEST_F(TextureList, Cases) {
    // Differs from 0, so a slot left alone cannot be mistaken for one that was blackened.
    const uint16_t Before = 0xDEAD; // every slot before the list is read
    for (const ListCase& c : listCases()) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so an output.txt or texture from the case before cannot
        // affect this one.
        Folder folder;
        ASSERT_TRUE(folder.ready());
        for (size_t k = 0; k < c.files.size(); k++)
            if (c.files[k] != "unused") writeTexture(c.files[k], int(k));
        if (c.listExists) writeFile("Polyvane.txt", c.list);
        std::fill(Texture, Texture + Z3D_TextureSlots * Z3D_TextureTexels, Before);

        StderrCapture err;
        ReadTexList();
        std::string errors = err.text();

        for (size_t slot = 0; slot < c.slots.size(); slot++) {
            // A value of 0 or more is a file number; -1 asks for black and -2 for the filler.
            int want = c.slots[slot];
            if (want >= 0)
                EXPECT_TRUE(slotHolds(int(slot), want)) << "slot " << slot << " file " << want;
            else
                EXPECT_TRUE(slotIs(int(slot), want == -1 ? 0 : Before)) << "slot " << slot;
        }
        // For the slots {0, 1, -2}, the loop above checks slots 0 to 2 and this one checks from
        // slot 3 to the end of the store.
        for (int slot = int(c.slots.size()); slot < Z3D_TextureSlots; slot++)
            EXPECT_TRUE(slotIs(slot, Before)) << "slot " << slot << " left as it was";

        bool echoExists = false;
        std::string echo = readFile("output.txt", &echoExists);
        // Existence is checked apart from content, since an empty echo and a missing file would
        // both read as an empty string.
        EXPECT_EQ(echoExists, c.echoExists);
        EXPECT_EQ(echo, c.echo);

        // The exact count catches extra messages; the search below then finds each expected text,
        // in whatever order the lines came.
        EXPECT_EQ(lineCount(errors), int(c.errors.size())) << errors;
        for (const std::string& e : c.errors)
            EXPECT_NE(errors.find(e), std::string::npos) << "'" << e << "' in: " << errors;
    }
}

// What the list may meet in a workspace that is not as it should be: each is one line on
// standard error, and start-up goes on at once.
TEST_F(TextureList, FoldersFifosAndPaddedFilesAreToldNeverWaitedOn) {
    {
        SCOPED_TRACE("a folder named like the list is reported like a missing list");
        Folder folder;
        ASSERT_TRUE(folder.ready());
        ASSERT_EQ(mkdir("Polyvane.txt", 0755), 0);
        StderrCapture err;
        ReadTexList();
        std::string errors = err.text();
        EXPECT_EQ(lineCount(errors), 1) << errors;
        EXPECT_NE(errors.find("Couldn't open Polyvane.txt: Is a directory"), std::string::npos)
            << errors;
        // Starts as true, so the check passes only if readFile reports the file as missing.
        bool echoExists = true;
        readFile("output.txt", &echoExists);
        EXPECT_FALSE(echoExists);
    }
    {
        SCOPED_TRACE("a FIFO as the list, or named in it, is refused without waiting");
        Folder folder;
        ASSERT_TRUE(folder.ready());
        writeTexture("a.raw", 0);
        // Opening a FIFO for reading normally blocks until a writer appears, and none ever does
        // here, so a reader that waited would hang the test instead of failing it.
        ASSERT_EQ(mkfifo("pipe.raw", 0644), 0);
        writeFile("Polyvane.txt", "pipe.raw a.raw end");
        std::fill(Texture, Texture + 2 * Z3D_TextureTexels, uint16_t(0xDEAD));
        StderrCapture err;
        ReadTexList();
        std::string errors = err.text();
        EXPECT_TRUE(slotIs(0, 0)) << "the FIFO's slot is black";
        // The refused FIFO still uses up slot 0, so a.raw, file 0, lands in slot 1.
        EXPECT_TRUE(slotHolds(1, 0));
        EXPECT_EQ(lineCount(errors), 1) << errors;
        EXPECT_NE(errors.find("pipe.raw into slot 0: cannot open: not a regular file"),
                  std::string::npos)
            << errors;

        // mkfifo fails when the name exists, so the ordinary list has to go first.
        ASSERT_EQ(remove("Polyvane.txt"), 0);
        ASSERT_EQ(mkfifo("Polyvane.txt", 0644), 0);
        StderrCapture again;
        ReadTexList();
        EXPECT_NE(again.text().find("Couldn't open Polyvane.txt: not a regular file"),
                  std::string::npos)
            << again.text();
    }
    {
        SCOPED_TRACE("a texture longer than 2048 bytes loads its first 1024 texels");
        Folder folder;
        ASSERT_TRUE(folder.ready());
        writeTexture("a.raw", 3);
        // 2048 bytes of texels plus 10 more; the message must give that excess of 10.
        std::string padded = readFile("a.raw") + std::string(10, '\x77');
        writeFile("a.raw", padded);
        writeFile("Polyvane.txt", "a.raw end");
        StderrCapture err;
        ReadTexList();
        std::string errors = err.text();
        EXPECT_TRUE(slotHolds(0, 3));
        EXPECT_EQ(lineCount(errors), 1) << errors;
        EXPECT_NE(errors.find("the 10 bytes after its 1024 texels are ignored"), std::string::npos)
            << errors;
    }
}

// "output.txt" is replaced, never written through: a link planted under its name leaves the
// file it points to alone.
TEST_F(TextureList, OutputIsNeverWrittenThroughALink) {
    Folder folder;
    ASSERT_TRUE(folder.ready());
    writeFile("victim.txt", "precious");
    ASSERT_EQ(symlink("victim.txt", "output.txt"), 0);
    writeFile("Polyvane.txt", "end");
    ReadTexList();
    EXPECT_EQ(readFile("victim.txt"), "precious");
    struct stat info;
    // lstat looks at the name itself. stat would follow a surviving link to victim.txt, also a
    // regular file, and the check would pass without proving anything.
    ASSERT_EQ(lstat("output.txt", &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode)) << "the link itself is replaced";
    EXPECT_EQ(readFile("output.txt"), "end");
}

TEST_F(TextureList, OutputReplacesAnEarlierOne) {
    Folder folder;
    ASSERT_TRUE(folder.ready());
    // Longer than the new content, so any tail left over from the old file would show in the
    // comparison.
    writeFile("output.txt", "a much longer earlier content\n");
    writeFile("Polyvane.txt", "end");
    ReadTexList();
    EXPECT_EQ(readFile("output.txt"), "end");
}

} // namespace
