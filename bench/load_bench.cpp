// Loading a scene file at once: parse, build, bindings, hooks and the end of the scene before it,
// for the 500-object menu and for smaller and larger ones to show how the cost grows. The bare
// JSON parse of the same text is beside them, to tell how much of a load is the parser's.
#include <benchmark/benchmark.h>

#include "bench/MenuScene.hpp"

namespace {

void BM_LoadScene(benchmark::State& state) {
    bench::MenuShape shape = bench::MenuWithPanels(static_cast<int>(state.range(0)));
    std::string text = bench::MenuSceneJson(shape);
    core::Engine engine;
    bench::PrepareEngine(engine);
    // Every measured load also ends the copy of the scene that the one before it left.
    if (std::string e = bench::LoadMenu(engine, shape, text); !e.empty()) {
        state.SkipWithError(e.c_str());
        return;
    }
    for (auto _ : state) {
        if (!engine.LoadSceneNow("Menu")) {
            state.SkipWithError(bench::FirstError(engine).c_str());
            break;
        }
    }
    bench::Census c = bench::TakeCensus(engine);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(c.objects));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.counters["objects"] = static_cast<double>(c.objects);
    state.counters["scripts"] = static_cast<double>(c.scripts);
    state.counters["json_bytes"] = static_cast<double>(text.size());
}
// Panels of 18 objects: 27 of them make the 500-object menu.
BENCHMARK(BM_LoadScene)
    ->ArgName("panels")
    ->Arg(13)
    ->Arg(27)
    ->Arg(55)
    ->Unit(benchmark::kMicrosecond);

void BM_ParseSceneJsonOnly(benchmark::State& state) {
    std::string text =
        bench::MenuSceneJson(bench::MenuWithPanels(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        core::Json j = core::Json::parse(text);
        benchmark::DoNotOptimize(j);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.counters["json_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseSceneJsonOnly)->ArgName("panels")->Arg(27)->Unit(benchmark::kMicrosecond);

}  // namespace
