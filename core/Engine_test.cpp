// The engine's frame order, clocks, per-run state and hand-over from other threads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "core/Engine.hpp"
#include "core/Limits.hpp"
#include "core/testing/EngineFixture.hpp"

namespace core {
namespace {

using ::testing::ElementsAre;

// Journals every step of a frame it takes part in.
class FrameProbe : public Script {
public:
    static const ScriptType& Type();
    // Borrowed from the test. The hooks, operations and routines write through it without a null
    // test, so it has to be set before the first Step.
    std::vector<std::string>* journal = nullptr;

    void OnSceneStart() override { journal->push_back("start"); }
    void OnFrame() override { journal->push_back("frame"); }
    void Delayed() { journal->push_back("delayed"); }
    // Journals once, after a single fixed tick, and then ends; a second tick would add nothing to
    // the journal.
    Routine Ticks() {
        co_await WaitFixedTick{};
        journal->push_back("fixed");
    }
    Routine Later() {
        co_await WaitFrame{};
        journal->push_back("routine");
    }
    void Event() { journal->push_back("animation event"); }
};

const ScriptType& FrameProbe::Type() {
    // Only the operations that are looked up by name are registered: "Delayed" for Invoke and
    // "Event" for the clip's event. The routines are started directly from the test, so they need
    // no entry. The static is built on the first call and shared by every probe.
    static const ScriptType t = ScriptClass<FrameProbe>("FrameProbe")
                                    .Op("Delayed", &FrameProbe::Delayed)
                                    .Op("Event", &FrameProbe::Event)
                                    .Build();
    return t;
}

// Asks for a scene load from its per-frame hook.
class Loader : public Script {
public:
    static const ScriptType& Type();
    std::string target;
    // An empty target asks for nothing. Otherwise the request is repeated on each frame for as
    // long as this script's scene lasts, since the load itself waits for the end of the frame.
    void OnFrame() override {
        if (!target.empty()) GetEngine().LoadScene(target);
    }
};

const ScriptType& Loader::Type() {
    static const ScriptType t = ScriptClass<Loader>("Loader").Field("target", &Loader::target).Build();
    return t;
}

TEST(EngineTest, OneFrameRunsItsStepsInOrder) {
    Engine engine;
    engine.Scripts().Add(FrameProbe::Type());
    std::vector<std::string> journal;
    // The event sits at time 0, so the first advance of the clip already reaches it and one frame
    // is enough to see it.
    engine.GetResources().AddClip("Blink", AnimationClip::Parse("Blink", Json::parse(R"({
        "length": 1, "events": [{"time": 0, "op": "Event"}]})"), "Blink.json"));
    ObjectRef o = engine.CreateObject("Probe");
    auto& player = o->Add<AnimationPlayer>();
    player.Bind({&engine.GetResources().Clip("Blink")});
    auto& probe = o->AddScript<FrameProbe>();
    // Adding the script does not run its start hook; that happens inside Step, so there is still
    // time to set the journal here.
    probe.journal = &journal;
    probe.StartRoutine(probe.Ticks());
    probe.StartRoutine(probe.Later());
    // Even with no delay the call waits for its own step of the frame, which is why "delayed"
    // comes after "routine".
    probe.Invoke("Delayed", 0.0f);
    player.Play("Blink");
    // The frame time has to be long enough for one fixed tick, or "fixed" would be missing from
    // the journal.
    engine.Step(0.02f);
    EXPECT_THAT(journal, ElementsAre("fixed", "start", "frame", "routine", "delayed", "animation event"));
}

TEST(EngineTest, ARequestedLoadHappensAtTheEndOfTheFrame) {
    Engine engine;
    engine.Scripts().Add(Loader::Type());
    engine.GetResources().AddSceneText("A", R"({"objects": [
        {"name": "L", "scripts": [{"type": "Loader", "fields": {"target": "B"}}]}]})");
    engine.GetResources().AddSceneText("B", R"({"canvas": [720, 1280], "objects": [{"name": "InB"}]})");
    ASSERT_TRUE(engine.LoadSceneNow("A"));
    // Taken while scene A is still loaded, so that the check below can show the reference turning
    // false once its object has gone with the scene.
    ObjectRef loader = engine.Find("L");
    engine.Step(0.02f);
    EXPECT_EQ(engine.SceneName(), "B");
    EXPECT_FALSE(loader);
    EXPECT_TRUE(engine.Find("InB"));
    EXPECT_EQ(engine.CanvasSize(), (Vec2{720, 1280}));  // a portrait scene
}

TEST(EngineTest, ClocksScaledUnscaledAndReal) {
    double wall = 100.0;
    EngineServices services;
    services.realClock = [&] { return wall; };
    Engine engine(std::move(services));
    engine.GetTime().timeScale = 0.5f;
    // The wall clock moves by 0.25 while the frame is given 0.1, so the real time expected below
    // can only come from the clock, not from adding up frame times.
    wall = 100.25;
    engine.Step(0.1f);
    EXPECT_FLOAT_EQ(engine.GetTime().deltaTime, 0.05f);
    EXPECT_FLOAT_EQ(engine.GetTime().unscaledDeltaTime, 0.1f);
    EXPECT_DOUBLE_EQ(engine.GetTime().realtimeSinceStartup, 100.25);
    engine.GetTime().timeScale = 0.0f;
    engine.Step(0.1f);
    EXPECT_FLOAT_EQ(engine.GetTime().deltaTime, 0.0f);
    // Scaled time gained 0.1 * 0.5 = 0.05 in the first frame and nothing in the second; unscaled
    // time gained 0.1 in both, giving 0.2.
    EXPECT_NEAR(engine.GetTime().time, 0.05, 1e-6);
    EXPECT_NEAR(engine.GetTime().unscaledTime, 0.2, 1e-6);
    // A stalled frame counts as a third of a second at most.
    engine.GetTime().timeScale = 1.0f;
    engine.Step(5.0f);
    EXPECT_NEAR(engine.GetTime().deltaTime, 1.0f / 3.0f, 1e-6);
}

TEST(EngineTest, RunStateIsFreshForEveryRun) {
    struct Bank {
        std::vector<int> questions;
    };
    Engine first;
    first.RunState<Bank>().questions = {1, 2, 3};
    // No scene of that name was added, so the load fails.
    first.LoadSceneNow("Nowhere");  // a failed load keeps the run state too
    EXPECT_EQ(first.RunState<Bank>().questions.size(), 3u);
    Engine second;
    EXPECT_TRUE(second.RunState<Bank>().questions.empty());
}

TEST(EngineTest, WorkPostedFromAnotherThreadRunsOnTheNextFrame) {
    Engine engine;
    std::vector<int> seen;
    // The worker only queues the inner function. Step runs it on the test's own thread, so `seen`
    // needs no lock, and joining first makes sure the work is queued before the frame.
    std::thread worker([&] { engine.Post([&] { seen.push_back(7); }); });
    worker.join();
    EXPECT_TRUE(seen.empty());
    engine.Step(0.02f);
    EXPECT_THAT(seen, ElementsAre(7));
}

// A long run plays sounds for ever; the history keeps only the latest, while the audio output
// still gets every one.
TEST(EngineTest, SoundHistoryKeepsTheLatestEventsOnly) {
    Engine engine;
    const std::size_t extra = 10;
    std::size_t taken = 0;
    for (std::size_t i = 0; i < limits::kMaxSoundHistory + extra; ++i) {
        // The volume carries the event's index, which lets the checks below tell which events are
        // left.
        engine.AddSoundEvent({SoundEvent::Kind::OneShot, {}, {}, static_cast<float>(i)});
        // Taking events in batches along the way shows that none is lost to the audio output and
        // that emptying its queue leaves the history alone.
        if (i % 1000 == 0) taken += engine.TakeSoundEvents().size();
    }
    taken += engine.TakeSoundEvents().size();
    EXPECT_EQ(taken, limits::kMaxSoundHistory + extra);
    ASSERT_EQ(engine.SoundHistory().size(), limits::kMaxSoundHistory);
    // With 10 events too many, indices 0 to 9 have been dropped and the oldest one left is 10.
    EXPECT_EQ(engine.SoundHistory().front().volume, static_cast<float>(extra));
    EXPECT_EQ(engine.SoundHistory().back().volume,
              static_cast<float>(limits::kMaxSoundHistory + extra - 1));
}

TEST(EngineTest, QuitAndWebAddressesAreRequestsThePlatformCarriesOut) {
    std::vector<std::string> opened;
    EngineServices services;
    services.openUrl = [&](const std::string& url) { opened.push_back(url); };
    Engine engine(std::move(services));
    EXPECT_FALSE(engine.QuitRequested());
    engine.OpenUrl("https://example.test/tentang");
    engine.Quit();
    EXPECT_TRUE(engine.QuitRequested());
    EXPECT_THAT(opened, ElementsAre("https://example.test/tentang"));
}

TEST(EngineTest, AnExceptionInAHookIsLoggedAndTheFrameGoesOn) {
    struct Faulty : Script {
        // A class local to a function cannot have static data members, so the type lives in a
        // static inside this function.
        static const ScriptType& Type() {
            static const ScriptType t = ScriptClass<Faulty>("Faulty").Build();
            return t;
        }
        int frames = 0;
        void OnFrame() override {
            // Counted before the throw, so the number shows how often the hook was entered, not
            // how often it finished.
            ++frames;
            ObjectRef none;
            none->SetActive(false);  // a missing object, used without a test
        }
    };
    Engine engine;
    // Two objects show that a throw in one script does not keep the other from its hook; two
    // frames show that a script that threw is called again.
    ObjectRef a = engine.CreateObject("A");
    ObjectRef b = engine.CreateObject("B");
    auto& fa = a->AddScript<Faulty>();
    auto& fb = b->AddScript<Faulty>();
    testing::StepFrames(engine, 2);
    EXPECT_EQ(fa.frames, 2);
    EXPECT_EQ(fb.frames, 2);
    EXPECT_TRUE(engine.GetLog().Contains(LogLevel::Error, "Faulty.per frame: object reference is none"));
}

}  // namespace
}  // namespace core
