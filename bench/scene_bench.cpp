// Loading the shipped scenes, as a player goes from screen to screen: each load ends the scene
// before it, builds the new one from its file (templates and prefabs included), runs its hooks
// and steps its first frame. The start menu, a level-select screen and the first level of each
// game, and every shipped scene in turn for the average over all of them.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/SceneRounds.hpp"

namespace {

const std::filesystem::path& Content() {
    static const std::filesystem::path content = std::filesystem::path(BIJAK_SOURCE_DIR) / "content";
    return content;
}

bool Prepare(benchmark::State& state, core::Engine& engine) {
    if (std::string e = bench::PrepareContentEngine(engine, Content()); !e.empty()) {
        state.SkipWithError(e.c_str());
        return false;
    }
    return true;
}

bool LoadOne(benchmark::State& state, core::Engine& engine, const std::string& scene) {
    if (bench::LoadAndStep(engine, scene, 1)) return true;
    const auto& lines = engine.GetLog().Lines();
    std::string e = scene + " did not load" + (lines.empty() ? "" : ": " + lines.back().text);
    state.SkipWithError(e.c_str());
    return false;
}

void BM_SceneLoad(benchmark::State& state, const std::string& scene) {
    core::Engine engine;
    if (!Prepare(state, engine)) return;
    // The first load fills the caches meant to fill (parsed clips, the bank); the loads after
    // it are the ones a player waits for on every visit.
    if (!LoadOne(state, engine, scene)) return;
    for (auto _ : state) {
        if (!LoadOne(state, engine, scene)) break;
    }
    state.SetItemsProcessed(state.iterations());  // loads
    state.counters["objects"] = static_cast<double>(engine.GetWorld().ObjectCount());
}

BENCHMARK_CAPTURE(BM_SceneLoad, QB_StartMenu, std::string("QB_StartMenu"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SceneLoad, QB_LevelSelectQuiz, std::string("QB_LevelSelectQuiz"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SceneLoad, QB_Game1, std::string("QB_Game1"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SceneLoad, QB_GameWord, std::string("QB_GameWord"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SceneLoad, QB_GameTextText, std::string("QB_GameTextText"))->Unit(benchmark::kMicrosecond);

void BM_SceneLoad_EveryShippedSceneInTurn(benchmark::State& state) {
    core::Engine engine;
    if (!Prepare(state, engine)) return;
    const std::vector<std::string> scenes = bench::ContentScenes(Content());
    if (scenes.empty()) {
        state.SkipWithError("no scenes in the content folder");
        return;
    }
    for (const std::string& scene : scenes) {
        if (!LoadOne(state, engine, scene)) return;
    }
    std::size_t next = 0;
    for (auto _ : state) {
        if (!LoadOne(state, engine, scenes[next])) break;
        next = (next + 1) % scenes.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["scenes"] = static_cast<double>(scenes.size());
}
BENCHMARK(BM_SceneLoad_EveryShippedSceneInTurn)->Unit(benchmark::kMicrosecond);

}  // namespace
