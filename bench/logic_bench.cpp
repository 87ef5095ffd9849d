// Each game's frame logic on the shipped content, through the engine as the app steps it (the
// frame's sound events taken, nothing drawn): a quiz frame while a question's timer runs, a word
// frame while the clock runs over a scrambled word, a matching frame while the clock runs over
// the first pairs. Each level is brought into play first; every 600 frames it is loaded again
// outside the timing, and a level found out of play then fails the benchmark rather than
// measuring an end screen.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

#include "app/Autoplay.hpp"
#include "bench/SceneRounds.hpp"
#include "matching/KUVGameController.hpp"
#include "quiz/ZEVGameController.hpp"
#include "words/DORGameController.hpp"

namespace {

constexpr int kFramesPerLoad = 600;
constexpr int kFramesToPlay = 600;  // the longest a level may take to come into play

struct Game {
    const char* scene;
    // True while the level is in play: the state the frames are measured in.
    std::function<bool(core::Engine&)> inPlay;
    // Whether a losing autoplayer brings it into play (it dismisses a start screen and leaves
    // the level alone after that); otherwise frames alone do.
    bool tapToStart = false;
};

bool QuizAsking(core::Engine& engine) {
    auto* game = app::autoplay::FindScript<Zevrana::ZEVGameController>(engine);
    return game && game->askingQuestion && game->timerRunning && !game->isGameOver && !game->isPaused;
}

bool WordPlaying(core::Engine& engine) {
    auto* game = app::autoplay::FindScript<Dorlune::DORGameController>(engine);
    return game && game->timeRunning && !game->isGameOver && !game->isPaused && !game->isSwapping &&
           !app::autoplay::Shown(game->startCanvas);
}

bool MatchPlaying(core::Engine& engine) {
    auto* game = app::autoplay::FindScript<Kuvesta::KUVGameController>(engine);
    return game && !game->pairsArray.empty() && game->timeLeft > 0 && !game->isGameOver && !game->isPaused;
}

// Loads the level and steps it into play; empty, or why it did not get there.
std::string BringIntoPlay(core::Engine& engine, const Game& game) {
    if (!bench::LoadAndStep(engine, game.scene, 0)) return std::string(game.scene) + " did not load";
    app::Autoplayer starter(app::Autoplayer::Goal::Lose);
    for (int i = 0; i < kFramesToPlay; ++i) {
        if (game.inPlay(engine)) {
            // A little longer, so that the level's opening clips are over.
            for (int k = 0; k < 60; ++k) {
                engine.Step(bench::kSceneFrame);
                engine.TakeSoundEvents();
            }
            if (game.inPlay(engine)) return {};
        }
        if (game.tapToStart) starter.BeforeFrame(engine);
        engine.Step(bench::kSceneFrame);
        engine.TakeSoundEvents();
    }
    return std::string(game.scene) + " was not in play after " + std::to_string(kFramesToPlay) + " frames";
}

void BM_GameFrame(benchmark::State& state, const Game& game) {
    core::Engine engine;
    const std::filesystem::path content = std::filesystem::path(BIJAK_SOURCE_DIR) / "content";
    if (std::string e = bench::PrepareContentEngine(engine, content); !e.empty()) {
        state.SkipWithError(e.c_str());
        return;
    }
    if (std::string e = BringIntoPlay(engine, game); !e.empty()) {
        state.SkipWithError(e.c_str());
        return;
    }
    int frames = 0;
    for (auto _ : state) {
        engine.Step(bench::kSceneFrame);
        benchmark::DoNotOptimize(engine.TakeSoundEvents());
        if (++frames == kFramesPerLoad) {
            state.PauseTiming();
            frames = 0;
            std::string e = game.inPlay(engine) ? BringIntoPlay(engine, game)
                                                : std::string(game.scene) + " left play while measured";
            state.ResumeTiming();
            if (!e.empty()) {
                state.SkipWithError(e.c_str());
                break;
            }
        }
    }
    state.SetItemsProcessed(state.iterations());  // frames
    state.counters["objects"] = static_cast<double>(engine.GetWorld().ObjectCount());
    state.counters["routines"] = static_cast<double>(engine.GetScheduler().Count());
}

BENCHMARK_CAPTURE(BM_GameFrame, Quiz_QB_Game1, Game{"QB_Game1", QuizAsking});
BENCHMARK_CAPTURE(BM_GameFrame, Word_QB_GameWord, Game{"QB_GameWord", WordPlaying, true});
BENCHMARK_CAPTURE(BM_GameFrame, Matching_QB_GameTextText, Game{"QB_GameTextText", MatchPlaying});

}  // namespace
