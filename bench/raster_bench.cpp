// Benchmarks of the rasteriser and the model draw loop at 320x240, for the build this is
// compiled in: each scene's frames, and beside each a plain loop that stores as many 16-bit
// pixels into the same target, measured in the same run. The summary at the end gives every
// scene's time per frame as a ratio to its store loop.
//
//   raster_bench [--scenes=DIR] [Google Benchmark flags]
//   raster_bench [--scenes=DIR] --count=LABEL --frames=N
//   raster_bench [--scenes=DIR] --export=DIR
//
// The scene folder comes from --scenes, else from OSTRA_SCENES, else the repository's own
// bench/scenes (OSTRA_SCENES_DIR, set by the build). The second form draws N frames of one
// scene (or, with LABEL "store/<scene>", runs its store loop N times, and with LABEL "clear" the
// 2D layer's Video_Cls N times) inside ostraRunFrames and prints the pixels covered, for
// bench/callgrind.sh to turn instruction counts into instructions per pixel and per frame.
// The third writes every scene as DIR/LABEL.frames, the engine's records as they stand, for the
// device build's instruction counts (bench/arm_count.sh), whose C library reads no scene text.
//
// "Pixels" are the pixels a frame covers (counted once, before timing, on a cleared target);
// frames are timed without clearing, since every scene repaints what it covers.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ostra3d.h"
#include "primitives.h"
#include "scene.h"
#if OSTRA_DESKTOP
#include "graphics2d.h"
#else
#include "ostra2d.h"
#endif

namespace {

#if OSTRA_DESKTOP
constexpr const char* BuildName = "desktop";
SDL_Surface* surface = nullptr;
#else
constexpr const char* BuildName = "handheld";
#endif

bool setupTarget() {
#if OSTRA_DESKTOP
    // A surface in memory; no display is opened.
    surface = SDL_CreateRGBSurface(SDL_SWSURFACE, ScreenWidth, ScreenHeight, 16, 0xF800, 0x07E0,
                                   0x001F, 0);
    if (!surface) return false;
    Video_Setup(surface);
    Setup3D();
#else
    Video_Setup();
    Z3D_Setup();
#endif
    return true;
}

uint16_t* rowOf(int y) {
#if OSTRA_DESKTOP
    return display[y];
#else
    return back + VScreen[y];
#endif
}

void clearTarget(uint16_t colour) {
    for (int y = 0; y < ScreenHeight; y++)
        for (int x = 0; x < ScreenWidth; x++) rowOf(y)[x] = colour;
}

int64_t countNot(uint16_t colour) {
    int64_t n = 0;
    for (int y = 0; y < ScreenHeight; y++)
        for (int x = 0; x < ScreenWidth; x++) n += rowOf(y)[x] != colour;
    return n;
}

// The baseline: pixels stores of one colour, row after row through the same target.
void storePixels(int64_t pixels, uint16_t colour) {
    for (int y = 0; pixels > 0; y = (y + 1) % ScreenHeight) {
        const int64_t n = pixels < ScreenWidth ? pixels : ScreenWidth;
        uint16_t* row = rowOf(y);
        for (int64_t x = 0; x < n; x++) row[x] = colour;
        pixels -= n;
    }
}

struct Bench {
    std::string label;
    Scene scene;
    bool blend = false;
    std::vector<int64_t> pixels; // covered by each frame of the scene's run

    int frames() const { return scene.spin == 0 ? 1 : scene.frames; }
    int64_t meanPixels() const {
        int64_t sum = 0;
        for (int64_t p : pixels) sum += p;
        return pixels.empty() ? 0 : sum / static_cast<int64_t>(pixels.size());
    }
    void settings() const {
        Z3D_EnableAlphaBlending(blend ? 1 : 0);
        Z3D_SetAlpha(50);
    }
    void draw(int frame) {
        poseScene(scene, frame);
#if OSTRA_DESKTOP
        Z3D_DrawModel(surface, scene.model, scene.vertices.data(), scene.triangles.data(),
                      scene.culling.data(), scene.centres.data());
#else
        Z3D_DrawModel(scene.model, scene.vertices.data(), scene.triangles.data(),
                      scene.culling.data(), scene.centres.data());
#endif
    }
    // Covered pixels of frames 0..count-1, each drawn alone on a cleared target.
    void countPixels(int count) {
        const uint16_t cleared = 0x0821;
        settings();
        useScene(scene);
        pixels.clear();
        for (int f = 0; f < count; f++) {
            clearTarget(cleared);
            draw(f);
            pixels.push_back(countNot(cleared));
        }
    }
};

} // namespace

// The 2D layer's clear of the whole target, as a program calls it before drawing each frame.
void clearFrame() {
#if OSTRA_DESKTOP
    Video_Cls(surface);
#else
    Video_Cls(0);
#endif
}

// Kept out of line and unmangled, so that callgrind can count exactly what runs inside it.
// Without a bench it runs the clear alone.
extern "C" __attribute__((noinline)) void ostraRunFrames(Bench* bench, bool store, int frames) {
    const int64_t mean = bench ? bench->meanPixels() : 0;
    for (int f = 0; f < frames; f++) {
        if (!bench)
            clearFrame();
        else if (store)
            storePixels(mean, 0x1234);
        else
            bench->draw(f % bench->frames());
    }
}

namespace {

void runScene(benchmark::State& state, Bench* bench) {
    bench->settings();
    useScene(bench->scene);
    int frame = 0;
    int64_t pixels = 0;
    for (auto _ : state) {
        bench->draw(frame);
        benchmark::ClobberMemory();
        pixels += bench->pixels[static_cast<size_t>(frame)];
        frame = (frame + 1) % bench->frames();
    }
    state.counters["pixels_per_frame"] = static_cast<double>(bench->meanPixels());
    state.counters["pixels_per_second"] =
        benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kIsRate);
    Z3D_EnableAlphaBlending(0);
}

void runStore(benchmark::State& state, Bench* bench) {
    const int64_t mean = bench->meanPixels();
    for (auto _ : state) {
        storePixels(mean, 0x1234);
        benchmark::ClobberMemory();
    }
    state.counters["pixels_per_frame"] = static_cast<double>(mean);
    state.counters["pixels_per_second"] =
        benchmark::Counter(static_cast<double>(mean) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

// The console report, plus a closing table of every scene against its store loop.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                times_[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void summary(const std::vector<std::unique_ptr<Bench>>& benches) {
        std::printf("\n%s build: time per frame against the plain store loop of as many pixels\n",
                    BuildName);
        std::printf("%-22s %10s %12s %12s %8s\n", "scene", "pixels", "frame us", "store us",
                    "ratio");
        for (const auto& b : benches) {
            auto scene = times_.find("scene/" + b->label);
            auto store = times_.find("store/" + b->label);
            if (scene == times_.end() || store == times_.end()) continue;
            std::printf("%-22s %10lld %12.2f %12.2f %8.2f\n", b->label.c_str(),
                        static_cast<long long>(b->meanPixels()), scene->second, store->second,
                        scene->second / store->second);
        }
    }

  private:
    std::map<std::string, double> times_;
};

std::string optionValue(int& argc, char** argv, const char* name) {
    const size_t n = std::strlen(name);
    for (int i = 1; i < argc; i++)
        if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=') {
            std::string value = argv[i] + n + 1;
            for (int j = i; j + 1 < argc; j++) argv[j] = argv[j + 1];
            argc--;
            return value;
        }
    return "";
}

// LABEL.frames: "OSTRAFRM", then 32-bit little-endian spin, frames, blend, PointCount, PolyCount
// and the texture's slot (-1: none); the Model3D header, the vertices, the triangles, the culling
// records, and the 32x32 texels when there is a texture.
bool exportScene(const std::string& folder, const Bench& b) {
    const std::string path = folder + "/" + b.label + ".frames";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const Scene& s = b.scene;
    // As useScene puts it to use.
    const bool textured =
        s.texture.size() == static_cast<size_t>(Z3D_TextureTexels) && !s.triangles.empty();
    const int32_t head[6] = {s.spin,
                             b.frames(),
                             b.blend ? 1 : 0,
                             s.model.PointCount,
                             s.model.PolyCount,
                             textured ? s.triangles[0].TextureNo : -1};
    bool ok = std::fwrite("OSTRAFRM", 1, 8, f) == 8 && std::fwrite(head, sizeof head, 1, f) == 1 &&
              std::fwrite(&s.model, sizeof s.model, 1, f) == 1 &&
              std::fwrite(s.vertices.data(), sizeof(PolyPoint3D), s.vertices.size(), f) ==
                  s.vertices.size() &&
              std::fwrite(s.triangles.data(), sizeof(DeltaList3D), s.triangles.size(), f) ==
                  s.triangles.size() &&
              std::fwrite(s.culling.data(), sizeof(CullVector3D), s.culling.size(), f) ==
                  s.culling.size();
    if (textured)
        ok = ok && std::fwrite(s.texture.data(), 2, s.texture.size(), f) == s.texture.size();
    return std::fclose(f) == 0 && ok;
}

bool load(const std::string& folder, const char* file, Scene& scene) {
    std::string error;
    if (loadScene(folder + "/" + file, scene, error)) return true;
    std::fprintf(stderr, "raster_bench: %s\n", error.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv) {
    std::string folder = optionValue(argc, argv, "--scenes");
    if (folder.empty() && std::getenv("OSTRA_SCENES")) folder = std::getenv("OSTRA_SCENES");
    if (folder.empty()) folder = OSTRA_SCENES_DIR;
    const std::string countLabel = optionValue(argc, argv, "--count");
    const std::string framesText = optionValue(argc, argv, "--frames");
    const std::string exportFolder = optionValue(argc, argv, "--export");

    if (!setupTarget()) {
        std::fprintf(stderr, "raster_bench: cannot make a 320x240 target\n");
        return 1;
    }
    if (countLabel == "clear") {
        const int frames = std::atoi(framesText.c_str());
        ostraRunFrames(nullptr, false, frames);
        std::printf("pixels %lld frames %d\n",
                    static_cast<long long>(frames) * ScreenWidth * ScreenHeight, frames);
        return 0;
    }

    Scene fullscreen, sphere, sphereTex, cube;
    if (!load(folder, "fullscreen.scene", fullscreen) || !load(folder, "sphere256.scene", sphere) ||
        !load(folder, "sphere256tex.scene", sphereTex) || !load(folder, "cube.scene", cube))
        return 1;

    std::vector<std::unique_ptr<Bench>> benches;
    auto add = [&](const char* label, Scene scene, bool blend) {
        benches.push_back(std::make_unique<Bench>());
        benches.back()->label = label;
        benches.back()->scene = std::move(scene);
        benches.back()->blend = blend;
    };
    add("fullscreen_flat", fullscreen, false);
    Scene fullscreenTex = fullscreen;
    fullscreenTex.texture = cube.texture;
    setFill(fullscreenTex, true, 1);
    add("fullscreen_textured", fullscreenTex, false);
    add("fullscreen_alpha", fullscreen, true);
    add("small1000", smallTriangles(1000), false);
    add("sphere256", sphere, false);
    add("sphere256tex", sphereTex, false);
    add("cube", cube, false);

    if (!exportFolder.empty()) {
        for (auto& b : benches)
            if (!exportScene(exportFolder, *b)) {
                std::fprintf(stderr, "raster_bench: cannot write %s/%s.frames\n",
                             exportFolder.c_str(), b->label.c_str());
                return 1;
            }
        return 0;
    }

    if (!countLabel.empty()) {
        const bool store = countLabel.rfind("store/", 0) == 0;
        const std::string label = store ? countLabel.substr(6) : countLabel;
        const int frames = std::atoi(framesText.c_str());
        for (auto& b : benches) {
            if (b->label != label) continue;
            if (frames <= 0) break;
            b->countPixels(std::min(frames, b->frames()));
            b->settings();
            useScene(b->scene);
            ostraRunFrames(b.get(), store, frames);
            int64_t pixels = 0;
            for (int f = 0; f < frames; f++)
                pixels += store ? b->meanPixels() : b->pixels[static_cast<size_t>(f % b->frames())];
            std::printf("pixels %lld frames %d\n", static_cast<long long>(pixels), frames);
            return 0;
        }
        std::fprintf(stderr, "raster_bench: no scene \"%s\", or no --frames=N above 0\n",
                     countLabel.c_str());
        return 1;
    }

    for (auto& b : benches) {
        b->countPixels(b->frames());
        benchmark::RegisterBenchmark(("scene/" + b->label).c_str(), runScene, b.get())
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("store/" + b->label).c_str(), runStore, b.get())
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.summary(benches);
    benchmark::Shutdown();
    return 0;
}
