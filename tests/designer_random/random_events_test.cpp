// Random input through the whole designer. SDL_PollEvent is interposed: every poll of the main
// loop and of the modal commands first checks the designer's invariants (what the previous
// event left), then hands over the next event of a seeded generator, with an empty queue after
// each event so that the main loop redraws and the waits that end on an empty queue can end.
// Events land anywhere on the screen, half of them inside one of the press regions; now and
// then the model file on disk is damaged, removed or replaced by a folder. Between batches the
// run asks for a quit, and once the main loop has ended a save followed by a load must give the
// same model back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "designer_fixture.h"

namespace {

using namespace designer_test;

struct Rect {
    int x1, x2, y1, y2;
};

// Every press region of the panel and the views, so that half the events reach a command.
const Rect Regions[] = {
    {298, 314, 187, 196}, {298, 314, 197, 206}, {159, 169, 211, 235}, {171, 181, 211, 235},
    {257, 274, 184, 201}, {276, 293, 184, 201}, {288, 301, 209, 222}, {303, 316, 209, 222},
    {288, 301, 224, 237}, {303, 316, 224, 237}, {185, 194, 209, 237}, {256, 284, 209, 237},
    {255, 295, 5, 214},   {1, 208, 209, 238},   {298, 314, 3, 214},   {196, 207, 209, 217},
    {196, 207, 219, 227}, {196, 207, 229, 237}, {218, 248, 5, 39},    {218, 248, 40, 74},
    {218, 248, 75, 109},  {218, 248, 110, 143}, {218, 248, 145, 178}, {218, 248, 180, 213},
    {4, 103, 2, 101},     {109, 208, 2, 101},   {5, 104, 107, 206},   {110, 207, 108, 205},
};
constexpr int QuitButtonY = 215; // y 215..236 of the button column: never pressed here

struct Run {
    std::mt19937 rng;
    long eventsLeft = 0;    // random events still to give in this batch
    long eventsGiven = 0;   // over the whole run
    bool emptyNext = false; // every event is followed by one empty poll
    int violations = 0;
    std::vector<uint8_t> goodFile; // a sound model file to restore now and then
};
Run run;

int uniform(int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(run.rng);
}

bool invariantsHold() {
    const bool ok = pcount >= 0 && pcount <= MaxPoints && count >= 0 && count <= MaxTriangles &&
                    polyvane::index >= -1 && polyvane::index <= 255 && pindex >= 0 &&
                    pindex <= 255 && snindex >= 0 && snindex <= 238 && spindex >= 0 &&
                    spindex <= 251 && stindex >= 0 && stindex <= 59 && Edit >= 0 && Edit <= 3 &&
                    (Finish2 == 0 || Finish2 == 1) &&
                    (xzoom == 1 || xzoom == 2 || xzoom == 3 || xzoom == 5);
    if (!ok && run.violations++ < 5)
        ADD_FAILURE() << "after event " << run.eventsGiven << ": pcount " << pcount << " count "
                      << count << " index " << polyvane::index << " pindex " << pindex
                      << " snindex " << snindex << " spindex " << spindex << " stindex " << stindex
                      << " Edit " << Edit << " Finish2 " << Finish2 << " xzoom " << xzoom;
    return ok;
}

void writeFile(const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(ModelFile, "wb");
    if (f == nullptr) return; // the name may be a folder just now
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Damages, removes or restores the model file, or puts a folder in its place.
void disturbModelFile() {
    std::error_code ignored;
    switch (uniform(0, 5)) {
    case 0:
        std::filesystem::remove_all(ModelFile, ignored);
        break;
    case 1:
        std::filesystem::remove_all(ModelFile, ignored);
        std::filesystem::create_directory(ModelFile, ignored);
        break;
    case 2: { // random bytes of a random length, often just a header's worth
        std::vector<uint8_t> bytes(size_t(uniform(0, 1) ? uniform(0, 200) : 60));
        for (auto& b : bytes) b = uint8_t(uniform(0, 255));
        std::filesystem::remove_all(ModelFile, ignored);
        writeFile(bytes);
        break;
    }
    case 3: { // the sound file with a few bytes changed or cut short
        std::vector<uint8_t> bytes = run.goodFile;
        for (int i = uniform(1, 4); i > 0 && !bytes.empty(); i--)
            bytes[size_t(uniform(0, int(bytes.size()) - 1))] = uint8_t(uniform(0, 255));
        if (uniform(0, 1) && !bytes.empty()) bytes.resize(size_t(uniform(0, int(bytes.size()))));
        std::filesystem::remove_all(ModelFile, ignored);
        writeFile(bytes);
        break;
    }
    default:
        std::filesystem::remove_all(ModelFile, ignored);
        writeFile(run.goodFile);
        break;
    }
}

SDL_Event randomEvent() {
    int x, y;
    if (uniform(0, 1)) {
        const Rect& r = Regions[uniform(0, int(std::size(Regions)) - 1)];
        x = uniform(r.x1, r.x2), y = uniform(r.y1, r.y2);
    } else {
        x = uniform(0, 319), y = uniform(0, 239);
    }
    // The quit button ends the batch early; the run asks for quits itself.
    if (x >= 218 && x <= 248 && y >= QuitButtonY) y = uniform(0, QuitButtonY - 2);
    const int kind = uniform(0, 99);
    if (kind < 40 || kind >= 95)
        return buttonEvent(kind < 40 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, x, y,
                           uniform(0, 9) == 0 ? uniform(2, 3) : SDL_BUTTON_LEFT);
    if (kind < 80) return buttonEvent(SDL_MOUSEBUTTONUP, x, y);
    if (kind < 92) return motionEvent(x, y);
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.type = e.type;
    e.key.keysym.sym = SDLK_SPACE;
    return e;
}

} // namespace

// This run never queues events on SDL's own queue: the generator below is the only source, so
// the fixture's queue helpers have nothing to do.
namespace designer_test {
void later(Batch) {}
int batchesLeft() {
    return 0;
}
void dropBatches() {}
int drain() {
    return 0;
}
} // namespace designer_test

// Every poll of the designer comes here (the executable's definition is found before SDL's).
extern "C" int SDL_PollEvent(SDL_Event* event) {
    invariantsHold();
    if (run.emptyNext) {
        run.emptyNext = false;
        return 0;
    }
    run.emptyNext = true;
    if (uniform(0, 199) == 0) disturbModelFile();
    SDL_Event e;
    if (run.eventsLeft > 0) {
        run.eventsLeft--;
        e = randomEvent();
    } else {
        // The batch is over: quits, with random events between them to finish any command
        // that waits, until the main loop takes one.
        e = uniform(0, 1) ? randomEvent() : SDL_Event{};
        if (e.type == 0) e.type = SDL_QUIT;
    }
    run.eventsGiven++;
    if (event != nullptr) *event = e;
    return 1;
}

namespace {

class RandomEvents : public Designer {};

long eventsWanted() {
    const char* s = std::getenv("OSTRA_RANDOM_EVENTS");
    return s != nullptr ? std::atol(s) : 30000;
}

TEST_F(RandomEvents, InvariantsHoldAndSavedModelsComeBack) {
    const long wanted = eventsWanted();
    const unsigned seed = std::getenv("OSTRA_RANDOM_SEED")
                              ? unsigned(std::atol(std::getenv("OSTRA_RANDOM_SEED")))
                              : 20261222u;
    run.rng.seed(seed);
    alarm(0); // long runs take their time; the batches always end

    // A sound model to restore between the damage: a triangle over three points.
    Model3D m = {};
    m.PointCount = 3, m.PolyCount = 1;
    PolyPoint3D points[3] = {{0, 0, 0, 0, 0, 0}, {10, -10, 0, 0, 0, 0}, {-10, -5, 4, 0, 0, 0}};
    DeltaList3D tri = {};
    tri.P2 = 1, tri.P3 = 2, tri.Color = 0x001F;
    ASSERT_EQ(Z3D_SaveModelChecked(ModelFile, m, points, &tri), Z3D_FileOK);
    {
        FILE* f = std::fopen(ModelFile, "rb");
        ASSERT_NE(f, nullptr);
        int c;
        while ((c = std::fgetc(f)) != EOF) run.goodFile.push_back(uint8_t(c));
        std::fclose(f);
    }

    long done = 0;
    int roundTrips = 0;
    while (done < wanted && run.violations == 0) {
        const long batch = std::min(2000L, wanted - done);
        run.eventsLeft = batch;
        RunMainLoop();
        done += batch;
        ASSERT_TRUE(invariantsHold());

        // A save followed by a load gives back the model in memory.
        std::error_code ignored;
        std::filesystem::remove_all(ModelFile, ignored);
        Snapshot before = Snapshot::take();
        HandlePress(230, 160); // save
        if (SaveFailed) continue;
        Snapshot saved = Snapshot::take();
        HandlePress(230, 195); // load
        ASSERT_FALSE(LoadFailed) << "after event " << run.eventsGiven;
        Snapshot loaded = Snapshot::take();
        EXPECT_EQ(std::memcmp(before.points.data(), loaded.points.data(),
                              size_t(pcount) * sizeof(PolyPoint3D)),
                  0);
        EXPECT_EQ(std::memcmp(before.triangles.data(), loaded.triangles.data(),
                              size_t(count) * sizeof(DeltaList3D)),
                  0);
        EXPECT_TRUE(saved == loaded) << "after event " << run.eventsGiven;
        EXPECT_EQ(loaded.state[0], before.state[0]); // pcount
        EXPECT_EQ(loaded.state[1], before.state[1]); // count
        roundTrips++;
    }
    EXPECT_EQ(run.violations, 0);
    EXPECT_GT(roundTrips, 0);
    std::printf("%ld random events, %d save and load round trips\n", run.eventsGiven, roundTrips);
}

} // namespace
