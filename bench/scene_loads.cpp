// 10,000 scene loads in one engine: the shipped scenes in turn, each stepped a few frames, with
// the app's scripts. Prints the resident size and the heap in use after a warm-up, as the loads
// go on and at the end, and what the engine holds, so that memory that grows with the loads
// shows. With --draw, every frame is also drawn as a window draws it (what changed, through the
// app's renderer on an offscreen 1280x720 surface, its scene's pictures and texts let go at
// each load), so the renderer's textures and font faces count too.
//   bijak_scene_loads [--draw] [LOADS [FRAMES]]     defaults: 10000 loads, 5 frames each
#include <charconv>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <SDL.h>
#include <SDL_ttf.h>

#include "app/Renderer.hpp"
#include "bench/SceneRounds.hpp"

namespace {

bool ParseCount(const char* text, int& out) {
    const std::string s = text;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && out > 0;
}

void Print(const char* when, int loads, long warmKiB, std::size_t warmHeap) {
    const long kib = bench::ResidentKiB();
    const std::size_t heap = bench::HeapBytes();
    std::printf("%-9s %6d loads: resident %7ld KiB (%+ld), heap in use %9zu bytes (%+lld)\n", when, loads, kib,
                warmKiB ? kib - warmKiB : 0L, heap,
                warmHeap ? static_cast<long long>(heap) - static_cast<long long>(warmHeap) : 0LL);
}

}  // namespace

// The app's renderer on an offscreen surface of the window's size.
class OffscreenDrawing {
public:
    explicit OffscreenDrawing(core::Engine& engine) {
        TTF_Init();
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
        if (sdl_) renderer_ = std::make_unique<app::Renderer>(sdl_, engine);
    }
    ~OffscreenDrawing() {
        renderer_.reset();
        if (sdl_) SDL_DestroyRenderer(sdl_);
        if (surface_) SDL_FreeSurface(surface_);
        TTF_Quit();
    }
    app::Renderer* Renderer() { return renderer_.get(); }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<app::Renderer> renderer_;
};

int main(int argc, char** argv) {
    int loads = 10000, frames = 5;
    bool draw = argc > 1 && std::string(argv[1]) == "--draw";
    if (draw) {
        --argc;
        ++argv;
    }
    if (argc > 3 || (argc > 1 && !ParseCount(argv[1], loads)) || (argc > 2 && !ParseCount(argv[2], frames))) {
        std::fprintf(stderr, "usage: bijak_scene_loads [--draw] [LOADS [FRAMES]]   (whole numbers above 0)\n");
        return 2;
    }
    const std::filesystem::path content = std::filesystem::path(BIJAK_SOURCE_DIR) / "content";
    const std::vector<std::string> scenes = bench::ContentScenes(content);
    core::Engine engine;
    if (std::string error = bench::PrepareContentEngine(engine, content); !error.empty()) {
        std::fprintf(stderr, "bijak_scene_loads: %s\n", error.c_str());
        return 1;
    }
    // Two rounds of every scene fill the caches that are meant to fill (parsed clips, the
    // allocator's pools); memory after them is the base line.
    std::optional<OffscreenDrawing> drawing;
    std::function<void()> drawFrame;
    if (draw) {
        drawing.emplace(engine);
        if (!drawing->Renderer()) {
            std::fprintf(stderr, "bijak_scene_loads: no offscreen renderer: %s\n", SDL_GetError());
            return 1;
        }
        drawFrame = [&] { drawing->Renderer()->DrawChanged(1280, 720, {}); };
    }
    const int warmUp = std::min(loads, 2 * static_cast<int>(scenes.size()));
    std::printf("%zu scenes in turn, %d loads, %d frames each%s; warm-up %d loads\n", scenes.size(), loads, frames,
                draw ? ", drawn" : "", warmUp);
    Print("start", 0, 0, 0);
    long warmKiB = 0;
    std::size_t warmHeap = 0;
    bench::Held warmHeld, lastHeld;
    long lastKiB = 0;
    std::size_t lastHeap = 0;
    int lastRound = 0;
    int failed = 0;
    const auto start = std::chrono::steady_clock::now();
    auto warmTime = start;
    for (int i = 0; i < loads; ++i) {
        const std::string& scene = scenes[static_cast<std::size_t>(i) % scenes.size()];
        if (drawing) drawing->Renderer()->ReleaseSceneAssets();
        if (!bench::LoadAndStep(engine, scene, frames, drawFrame)) {
            if (failed++ == 0) {
                std::fprintf(stderr, "bijak_scene_loads: %s did not load: %s\n", scene.c_str(),
                             engine.GetLog().Lines().back().text.c_str());
            }
        }
        const int done = i + 1;
        // The same scene ends the warm-up and every round after it, so what the engine holds
        // compares like with like.
        const bool roundEnd = done % static_cast<int>(scenes.size()) == 0;
        if (done == warmUp) {
            warmKiB = bench::ResidentKiB();
            warmHeap = bench::HeapBytes();
            warmHeld = bench::HeldBy(engine);
            warmTime = std::chrono::steady_clock::now();
            Print("warm", done, 0, 0);
        } else if (done % 1000 == 0 || done == loads) {
            Print(done == loads ? "end" : "", done, warmKiB, warmHeap);
        }
        if (roundEnd && done > warmUp) {
            lastHeld = bench::HeldBy(engine);
            lastKiB = bench::ResidentKiB();
            lastHeap = bench::HeapBytes();
            lastRound = done;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - warmTime).count();
    std::printf("after warm-up (%d loads): %s\n", warmUp, bench::Describe(warmHeld).c_str());
    if (drawing) {
        std::printf("renderer at the end: %zu textures, %zu font faces\n", drawing->Renderer()->CachedTextures(),
                    drawing->Renderer()->OpenFaces());
    }
    if (lastRound == 0) {
        std::printf("too few loads for a whole round after the warm-up\n");
    } else {
        std::printf("last round end (%d loads): %s\n", lastRound, bench::Describe(lastHeld).c_str());
        std::printf("growth over %d loads after warm-up, at the same scene: resident %+ld KiB, heap in use %+lld "
                    "bytes; %.0f loads/s\n",
                    lastRound - warmUp, lastKiB - warmKiB,
                    static_cast<long long>(lastHeap) - static_cast<long long>(warmHeap), (loads - warmUp) / seconds);
    }
    if (failed) std::printf("%d loads failed\n", failed);
    return failed ? 1 : 0;
}
