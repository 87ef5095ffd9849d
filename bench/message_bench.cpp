// Named messages to one object that carries four scripts, three of which answer the message:
// with an argument, without one, and a name that no script knows.
#include <benchmark/benchmark.h>

#include "bench/MenuScene.hpp"

namespace {

// Three score listeners and a bystander, as a game's score object has them.
class ScoreKeeper : public core::Script {
  public:
    static const core::ScriptType& Type();
    int score = 0;
    int resets = 0;
    void AddScore(int points) { score += points; }
    void Reset() { ++resets; }
};

// Registers the same two operations as ScoreKeeper but in the opposite order, so AddScore is first
// in one table and second in the other.
class ScoreLabel : public core::Script {
  public:
    static const core::ScriptType& Type();
    int shown = 0;
    void AddScore(int points) { shown += points; }
    void Reset() { shown = 0; }
};

// Has no Reset, so a "Reset" message finds a handler in two of the four scripts, while "AddScore"
// finds one in three.
class ScoreSound : public core::Script {
  public:
    static const core::ScriptType& Type();
    int plays = 0;
    void AddScore(int) { ++plays; }
};

// Its one operation, Wave, is never sent here, so each message also meets a script that has
// operations but none of that name.
class Bystander : public core::Script {
  public:
    static const core::ScriptType& Type();
    int frames = 0;
    void OnFrame() override { ++frames; }
    void Wave() {}
};

const core::ScriptType& ScoreKeeper::Type() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. The strings given to Op are the names a message must use.
    static const core::ScriptType t = core::ScriptClass<ScoreKeeper>("ScoreKeeper")
                                          .Op("AddScore", &ScoreKeeper::AddScore)
                                          .Op("Reset", &ScoreKeeper::Reset)
                                          .Build();
    return t;
}
const core::ScriptType& ScoreLabel::Type() {
    static const core::ScriptType t = core::ScriptClass<ScoreLabel>("ScoreLabel")
                                          .Op("Reset", &ScoreLabel::Reset)
                                          .Op("AddScore", &ScoreLabel::AddScore)
                                          .Build();
    return t;
}
const core::ScriptType& ScoreSound::Type() {
    static const core::ScriptType t =
        core::ScriptClass<ScoreSound>("ScoreSound").Op("AddScore", &ScoreSound::AddScore).Build();
    return t;
}
const core::ScriptType& Bystander::Type() {
    static const core::ScriptType t =
        core::ScriptClass<Bystander>("Bystander").Op("Wave", &Bystander::Wave).Build();
    return t;
}

// The engine is declared before the reference into it, so the reference is destroyed first.
struct ScoreObject {
    core::Engine engine;
    core::ObjectRef target;
    ScoreObject() {
        // The scene text has to be registered under its name before LoadSceneNow can ask for it.
        engine.GetResources().AddSceneText("Empty", R"({"objects": []})");
        engine.LoadSceneNow("Empty");
        target = engine.CreateObject("Score");
        target->AddScript<Bystander>();
        target->AddScript<ScoreKeeper>();
        target->AddScript<ScoreLabel>();
        target->AddScript<ScoreSound>();
        // One frame runs before the timed loop, which keeps first-frame work out of the message
        // timings.
        engine.Step(1.0f / 60.0f);
    }
};

// Call after the timed loop, when the iteration count is final. An error in the engine's log turns
// the result into a skipped benchmark.
void Finish(benchmark::State& state, ScoreObject& s, int answered) {
    state.SetItemsProcessed(state.iterations());  // messages
    state.counters["scripts"] = static_cast<double>(s.target->Scripts().size());
    // The return value of the last send, not a sum over the run.
    state.counters["answered"] = answered;
    if (std::string e = bench::FirstError(s.engine); !e.empty()) state.SkipWithError(e.c_str());
}

void BM_SendMessage_WithArg(benchmark::State& state) {
    ScoreObject s;
    int answered = 0;
    for (auto _ : state) answered = s.engine.SendMessage(s.target, "AddScore", 10);
    Finish(state, s, answered);
}
BENCHMARK(BM_SendMessage_WithArg);

void BM_SendMessage_NoArg(benchmark::State& state) {
    ScoreObject s;
    int answered = 0;
    for (auto _ : state) answered = s.engine.SendMessage(s.target, "Reset");
    Finish(state, s, answered);
}
BENCHMARK(BM_SendMessage_NoArg);

void BM_SendMessage_Unknown(benchmark::State& state) {
    ScoreObject s;
    int answered = 0;
    // Passes the same argument as the AddScore benchmark, so the two differ only in the name sent.
    for (auto _ : state) answered = s.engine.SendMessage(s.target, "NoSuchOperation", 10);
    Finish(state, s, answered);
}
BENCHMARK(BM_SendMessage_Unknown);

}  // namespace
