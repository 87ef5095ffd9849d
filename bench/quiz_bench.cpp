// The quiz on the packaged content: one frame while a question is asked (timer, strips, score
// counter), loading a level with its bank, and a whole level played to its victory.
#include <benchmark/benchmark.h>

#include "app/Autoplay.hpp"
#include "app/Scripts.hpp"
#include "core/Engine.hpp"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

std::unique_ptr<core::Engine> QuizEngine() {
    auto engine = std::make_unique<core::Engine>();
    app::RegisterScripts(engine->Scripts());
    engine->GetResources().IndexFolder(std::string(BIJAK_SOURCE_DIR) + "/content");
    return engine;
}

void BM_QuizFrameWhileAsking(benchmark::State& state) {
    auto engine = QuizEngine();
    engine->LoadSceneNow("QB_Game1");
    for (int i = 0; i < 60; ++i) engine->Step(kFrame);  // the first question is up
    for (auto _ : state) {
        engine->Step(kFrame);
        // Keep the question open: the timer would end it after 20 seconds.
        state.PauseTiming();
        if (engine->GetTime().frameCount % 600 == 0) engine->LoadSceneNow("QB_Game1");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QuizFrameWhileAsking);

void BM_QuizLevelLoad(benchmark::State& state) {
    auto engine = QuizEngine();
    for (auto _ : state) benchmark::DoNotOptimize(engine->LoadSceneNow("QB_Game1"));
}
BENCHMARK(BM_QuizLevelLoad)->Unit(benchmark::kMillisecond);

void BM_QuizLevelPlayedToVictory(benchmark::State& state) {
    auto engine = QuizEngine();
    for (auto _ : state) {
        engine->LoadSceneNow("QB_Game1");
        app::Autoplayer player(app::Autoplayer::Goal::Win);
        while (!player.Result()) {
            player.BeforeFrame(*engine);
            engine->Step(kFrame);
        }
    }
}
BENCHMARK(BM_QuizLevelPlayedToVictory)->Unit(benchmark::kMillisecond);

}  // namespace
