// One frame step of the engine: the 500-object menu with its 50 scripts, and an empty scene
// beside it for the cost every frame pays whatever the scene holds.
#include <benchmark/benchmark.h>

#include "bench/MenuScene.hpp"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void ShowCensus(benchmark::State& state, core::Engine& engine) {
    bench::Census c = bench::TakeCensus(engine);
    state.counters["objects"] = static_cast<double>(c.objects);
    state.counters["shown"] = static_cast<double>(c.shownObjects);
    state.counters["scripts"] = static_cast<double>(c.scripts);
    state.counters["routines"] = static_cast<double>(engine.GetScheduler().Count());
}

void BM_FrameStep_Menu500(benchmark::State& state) {
    const bench::MenuShape shape = bench::FiveHundredObjects();
    core::Engine engine;
    bench::PrepareEngine(engine);
    if (std::string e = bench::LoadMenu(engine, shape, bench::MenuSceneJson(shape)); !e.empty()) {
        state.SkipWithError(e.c_str());
        return;
    }
    // The stick held a little to the right, below the point where it moves the selection.
    engine.GetInput().SetAxis("Horizontal", 0.3f);
    // The first frame lays out every grid; the steady state is what is measured.
    engine.Step(kFrame);
    for (auto _ : state) engine.Step(kFrame);
    state.SetItemsProcessed(state.iterations());  // frames
    ShowCensus(state, engine);
    if (std::string e = bench::FirstError(engine); !e.empty()) state.SkipWithError(e.c_str());
}
BENCHMARK(BM_FrameStep_Menu500);

void BM_FrameStep_EmptyScene(benchmark::State& state) {
    core::Engine engine;
    engine.GetResources().AddSceneText("Empty", R"({"objects": []})");
    if (!engine.LoadSceneNow("Empty")) {
        state.SkipWithError(bench::FirstError(engine).c_str());
        return;
    }
    engine.Step(kFrame);
    for (auto _ : state) engine.Step(kFrame);
    state.SetItemsProcessed(state.iterations());
    ShowCensus(state, engine);
}
BENCHMARK(BM_FrameStep_EmptyScene);

}  // namespace
