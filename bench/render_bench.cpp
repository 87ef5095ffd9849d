// Drawing the shipped screens through the app's renderer on an offscreen 1280x720 software
// surface, as a window without a GPU draws them: whole frames of the start menu after its intro,
// a quiz question with its timer running, a word level in play and a matching level; and the
// frame of a quiz question whose timer ring moved, which redraws only what changed where the
// renderer can do that (a whole frame where it cannot); and the category wheel turning.
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Autoplay.hpp"
#include "app/Content.hpp"
#include "app/Renderer.hpp"
#include "app/Scripts.hpp"
#include "core/Engine.hpp"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr float kFrame = 1.0f / 60.0f;

struct Fonts {
    Fonts() { TTF_Init(); }
    ~Fonts() { TTF_Quit(); }
};

// A shipped scene played for some frames, drawn once, ready to be drawn again.
class Screen {
  public:
    Screen(const std::string& scene, int frames, const char* tapButton = nullptr) {
        app::RegisterScripts(engine_.Scripts());
        engine_.GetResources().IndexFolder(std::string(BIJAK_SOURCE_DIR) + "/content");
        if (!app::IndexFonts(engine_.GetResources(), error_)) return;
        app::MeasureSounds(engine_.GetResources());
        if (!engine_.LoadSceneNow(scene)) {
            error_ = "scene " + scene + " did not load";
            return;
        }
        for (int i = 0; i < frames; ++i) engine_.Step(kFrame);
        if (tapButton) {
            core::Object* button = app::autoplay::ButtonNamed(engine_, tapButton);
            if (!button) {
                error_ = std::string("no button ") + tapButton + " in " + scene;
                return;
            }
            app::autoplay::Tap(engine_, *button);
            for (int i = 0; i < frames; ++i) engine_.Step(kFrame);
        }
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
        if (!sdl_) {
            error_ = SDL_GetError();
            return;
        }
        renderer_ = std::make_unique<app::Renderer>(sdl_, engine_);
        renderer_->Draw(kWidth, kHeight, {});
    }
    ~Screen() {
        renderer_.reset();
        if (sdl_) SDL_DestroyRenderer(sdl_);
        if (surface_) SDL_FreeSurface(surface_);
    }

    // Empty when the screen is ready.
    const std::string& Error() const { return error_; }
    core::Engine& Engine() { return engine_; }
    app::Renderer& Renderer() { return *renderer_; }

  private:
    Fonts fonts_;
    core::Engine engine_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<app::Renderer> renderer_;
    std::string error_;
};

// Whether the screen could be set up; the benchmark is skipped with the reason when not.
bool Ready(benchmark::State& state, const Screen& screen) {
    if (screen.Error().empty()) return true;
    state.SkipWithError(screen.Error().c_str());
    return false;
}

// What a frame loop redraws after a change: only the changed rectangles where the renderer
// offers that, else the whole frame once its fingerprint changed. The pixels drawn.
template <class R>
long RedrawChanged(R& renderer) {
    if constexpr (requires { renderer.DrawChanged(kWidth, kHeight, core::ObjectRef{}); }) {
        long pixels = 0;
        for (const SDL_Rect& r : renderer.DrawChanged(kWidth, kHeight, core::ObjectRef{}))
            pixels += long{r.w} * r.h;
        return pixels;
    } else {
        renderer.Fingerprint(kWidth, kHeight, core::ObjectRef{});
        renderer.Draw(kWidth, kHeight, core::ObjectRef{});
        return long{kWidth} * kHeight;
    }
}

// Each iteration changes the screen (`change` gets the iteration's number) and redraws what
// changed; reports the pixels redrawn an iteration.
void RedrawEach(benchmark::State& state, Screen& screen, const std::function<void(int)>& change) {
    RedrawChanged(screen.Renderer());
    long pixels = 0;
    int step = 0;
    for (auto _ : state) {
        change(step++);
        pixels += RedrawChanged(screen.Renderer());
    }
    state.counters["pixels"] =
        benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kAvgIterations);
}

// Frames as a window runs them: the engine's step, then the redraw of what changed (nothing on
// a screen at rest, where only the check that nothing did is left).
void StepAndRedraw(benchmark::State& state, const std::string& scene, int settle) {
    Screen screen(scene, settle);
    if (!Ready(state, screen)) return;
    RedrawEach(state, screen, [&](int) { screen.Engine().Step(kFrame); });
}

void FullFrame(benchmark::State& state, const std::string& scene, int frames,
               const char* tap = nullptr) {
    Screen screen(scene, frames, tap);
    if (!Ready(state, screen)) return;
    for (auto _ : state) screen.Renderer().Draw(kWidth, kHeight, {});
    state.counters["textures"] = static_cast<double>(screen.Renderer().CachedTextures());
}

void BM_FullFrame_StartMenu(benchmark::State& state) {
    FullFrame(state, "QB_StartMenu", 60);
}
void BM_FullFrame_QuizQuestion(benchmark::State& state) {
    FullFrame(state, "QB_Game1", 200);
}
void BM_FullFrame_WordLevel(benchmark::State& state) {
    FullFrame(state, "QB_GameWord", 60, "ButtonMula");
}
void BM_FullFrame_MatchingLevel(benchmark::State& state) {
    FullFrame(state, "QB_GameTextText", 60);
}
BENCHMARK(BM_FullFrame_StartMenu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullFrame_QuizQuestion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullFrame_WordLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullFrame_MatchingLevel)->Unit(benchmark::kMillisecond);

// A frame of a screen at rest, as a window runs it sixty times a second.
void BM_IdleFrame_StartMenu(benchmark::State& state) { StepAndRedraw(state, "QB_StartMenu", 120); }
void BM_IdleFrame_LevelSelect(benchmark::State& state) { StepAndRedraw(state, "QB_LevelSelectQuiz", 120); }
BENCHMARK(BM_IdleFrame_StartMenu)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleFrame_LevelSelect)->Unit(benchmark::kMicrosecond);

// On the start menu, the keyboard's selection moves between two game buttons and the frame is
// redrawn: the gold frame leaves one button and goes round the other.
void BM_ChangedSelection_StartMenu(benchmark::State& state) {
    Screen screen("QB_StartMenu", 60);
    if (!Ready(state, screen)) return;
    core::Selection* selection = screen.Engine().CurrentSelection();
    std::vector<core::ObjectRef> buttons;
    screen.Engine().GetWorld().ForEach([&](core::Object& o) {
        if (o.ActiveInHierarchy() && o.Get<core::Button>() && buttons.size() < 2) buttons.push_back(o.Ref());
    });
    if (!selection || buttons.size() < 2) {
        state.SkipWithError("no selection or fewer than two buttons");
        return;
    }
    selection->showSelection = true;
    RedrawEach(state, screen, [&](int step) { selection->SetSelected(buttons[static_cast<std::size_t>(step % 2)]); });
}
BENCHMARK(BM_ChangedSelection_StartMenu)->Unit(benchmark::kMicrosecond);

// The quiz's timer ring moves a little, and the frame is redrawn: the engine's step is left
// out, the renderer's listing of the frame is in.
void BM_ChangedTimerRing(benchmark::State& state) {
    Screen screen("QB_Game1", 200);
    if (!Ready(state, screen)) return;
    core::Object* bar = nullptr;
    screen.Engine().GetWorld().ForEach([&](core::Object& o) {
        if (!bar && o.Name() == "Bar" && o.Parent() && o.Parent()->Name() == "TimerIcon") bar = &o;
    });
    core::Image* ring = bar ? bar->Get<core::Image>() : nullptr;
    if (!ring) {
        state.SkipWithError("no TimerIcon/Bar");
        return;
    }
    RedrawEach(state, screen, [&](int step) { ring->fillAmount = 0.3f + 0.002f * static_cast<float>(step % 200); });
}
BENCHMARK(BM_ChangedTimerRing)->Unit(benchmark::kMicrosecond);

// A whole frame of play while the question's timer runs: the engine's step and the redraw of
// what changed.
void BM_QuizFrameWithTimer(benchmark::State& state) { StepAndRedraw(state, "QB_Game1", 200); }
// Ten seconds of play: the question stays on screen with time left.
BENCHMARK(BM_QuizFrameWithTimer)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace

// The category wheel turns a little, as it does while it spins, and the frame is redrawn: its
// five slices, pictures and labels are turned rectangles, sampled smoothly each time.
void BM_ChangedTurningWheel(benchmark::State& state) {
    Screen screen("QB_GameKategori", 5);
    if (!Ready(state, screen)) return;
    core::Object* wheel = nullptr;
    screen.Engine().GetWorld().ForEach([&](core::Object& o) {
        if (!wheel && o.Name() == "Wheel" && o.Parent() && o.Parent()->Name() == "WheelHolder") wheel = &o;
    });
    if (!wheel) {
        state.SkipWithError("no WheelHolder/Wheel");
        return;
    }
    RedrawEach(state, screen, [&](int step) { wheel->Rect().localRotation = 0.7f * static_cast<float>(step % 500); });
}
BENCHMARK(BM_ChangedTurningWheel)->Unit(benchmark::kMillisecond);
