// Many live routines and one frame step: all of them waiting on a time far off, all of them due
// every frame (a frame wait, a zero-second wait), half of them waiting for the other half (a
// routine awaiting a routine), and none at all for the frame's own cost.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/MenuScene.hpp"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Far beyond any scaled time a run reaches, so these waits never end while measured.
constexpr float kNever = 1.0e9f;

class Waiter : public core::Script {
  public:
    static const core::ScriptType& Type();
    std::int64_t resumes = 0;

    core::Routine SecondsLoop(float seconds) {
        for (;;) {
            co_await core::WaitSeconds{seconds};
            ++resumes;
        }
    }
    // Waits for a child routine that itself waits; the parent is checked every frame.
    core::Routine ParentLoop(float seconds) {
        for (;;) {
            co_await ChildWait(seconds);
            ++resumes;
        }
    }
    core::Routine ChildWait(float seconds) {
        co_await core::WaitSeconds{seconds};
        ++resumes;
    }
    core::Routine FrameLoop() {
        for (;;) {
            co_await core::WaitFrame{};
            ++resumes;
        }
    }
};

const core::ScriptType& Waiter::Type() {
    static const core::ScriptType t = core::ScriptClass<Waiter>("Waiter").Build();
    return t;
}

enum class Kind { Waiting, DueFrame, DueSeconds, AwaitingChild };

// The routines are spread over ten scripts on one object, as a busy game script would hold them.
constexpr int kOwners = 10;

void RunRoutines(benchmark::State& state, Kind kind) {
    const int count = static_cast<int>(state.range(0));
    core::Engine engine;
    engine.GetResources().AddSceneText("Empty", R"({"objects": []})");
    engine.LoadSceneNow("Empty");
    core::ObjectRef holder = engine.CreateObject("Routines");
    std::vector<Waiter*> owners;
    for (int i = 0; i < kOwners; ++i) owners.push_back(&holder->AddScript<Waiter>());
    // A parent and its child count as two routines.
    const int starts = kind == Kind::AwaitingChild ? count / 2 : count;
    for (int i = 0; i < starts; ++i) {
        Waiter& w = *owners[static_cast<std::size_t>(i % kOwners)];
        switch (kind) {
            case Kind::Waiting:
                w.StartRoutine(w.SecondsLoop(kNever));
                break;
            case Kind::DueFrame:
                w.StartRoutine(w.FrameLoop());
                break;
            case Kind::DueSeconds:
                w.StartRoutine(w.SecondsLoop(0.0f));
                break;
            case Kind::AwaitingChild:
                w.StartRoutine(w.ParentLoop(kNever));
                break;
        }
    }
    engine.Step(kFrame);
    auto resumes = [&] {
        std::int64_t n = 0;
        for (Waiter* w : owners) n += w->resumes;
        return n;
    };
    std::int64_t before = resumes();
    for (auto _ : state) engine.Step(kFrame);
    std::int64_t resumed = resumes() - before;
    state.SetItemsProcessed(state.iterations() * count);  // routines looked at
    state.counters["routines"] = static_cast<double>(engine.GetScheduler().Count());
    state.counters["resumed_per_frame"] =
        state.iterations() > 0
            ? static_cast<double>(resumed) / static_cast<double>(state.iterations())
            : 0.0;
    if (std::string e = bench::FirstError(engine); !e.empty()) state.SkipWithError(e.c_str());
}

void BM_Routines_AllWaiting(benchmark::State& state) {
    RunRoutines(state, Kind::Waiting);
}
BENCHMARK(BM_Routines_AllWaiting)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_Routines_AllDue_WaitFrame(benchmark::State& state) {
    RunRoutines(state, Kind::DueFrame);
}
BENCHMARK(BM_Routines_AllDue_WaitFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_Routines_AllDue_WaitSeconds(benchmark::State& state) {
    RunRoutines(state, Kind::DueSeconds);
}
BENCHMARK(BM_Routines_AllDue_WaitSeconds)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Routines in all: half parents, half the children they wait for.
void BM_Routines_AwaitingChildren(benchmark::State& state) {
    RunRoutines(state, Kind::AwaitingChild);
}
BENCHMARK(BM_Routines_AwaitingChildren)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
