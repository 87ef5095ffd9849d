// Routines: waits in scaled, real and fixed time, downloads, and their lifetime rules. Every
// frame's locals are counted so that each frame is seen destroyed exactly once (ASan watches
// the rest).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "core/Engine.hpp"
#include "core/testing/EngineFixture.hpp"

namespace core {
namespace {

using ::testing::ElementsAre;
using testing::StepFrames;

// Counts constructions and destructions of routine locals by name.
struct Lives {
    // Keyed by the name passed to Local; operator[] makes a missing name read as 0.
    std::map<std::string, int> made, destroyed;
};

struct Local {
    Lives* lives;
    std::string name;
    // Counts under the member name, since n has already been moved from.
    Local(Lives* l, std::string n) : lives(l), name(std::move(n)) { ++lives->made[name]; }
    // A copy would add a destruction with no matching construction and upset the counts.
    Local(const Local&) = delete;
    ~Local() { ++lives->destroyed[name]; }
};

// Each routine shows one scheduling rule and logs its progress to steps, so a test can compare the
// exact order. Set lives before starting a routine that has a Local, because Local dereferences it
// at once.
class Runner : public Script {
public:
    static const ScriptType& Type();
    Lives* lives = nullptr;
    std::vector<std::string> steps;

    Routine Wait(float seconds) {
        // The local sits in the coroutine frame, so it is counted as destroyed both when the body
        // ends and when a waiting frame is thrown away.
        Local local(lives, "wait");
        steps.push_back("before");
        co_await WaitSeconds{seconds};
        steps.push_back("after");
    }
    Routine WaitReal(float seconds) {
        co_await WaitRealSeconds{seconds};
        steps.push_back("real");
    }
    Routine Ticks(int count) {
        for (int i = 0; i < count; ++i) {
            co_await WaitFixedTick{};
            // to_string prints six decimals, hence "0.020000" in the expected steps.
            steps.push_back("tick dt=" + std::to_string(GetEngine().GetTime().deltaTime));
        }
    }
    Routine StopsItself() {
        Local local(lives, "self");
        co_await WaitFrame{};
        steps.push_back("stopping");
        // The routine is running, so it is only marked as finished. The body goes on to the next
        // co_await, and the frame is destroyed once it suspends there.
        StopAllRoutines();
        co_await WaitFrame{};
        steps.push_back("never");
    }
    Routine Child() {
        Local local(lives, "child");
        steps.push_back("child begins");
        co_await WaitSeconds{0.1f};
        steps.push_back("child ends");
    }
    Routine StartsAnother() {
        Local local(lives, "parent");
        // The child runs up to its first wait before StartRoutine returns, which puts "child
        // begins" ahead of "parent goes on".
        StartRoutine(Child());
        steps.push_back("parent goes on");
        co_await WaitSeconds{0.2f};
        steps.push_back("parent ends");
    }
    Routine AwaitsChild() {
        // Unlike StartsAnother, this suspends the parent until the child has ended.
        co_await Child();
        steps.push_back("after child");
    }
    Routine RemovesOwner() {
        Local local(lives, "remover");
        co_await WaitFrame{};
        GetEngine().Remove(Self());
        // steps belongs to the removed script, so this line needs the script to stay alive until
        // the routine suspends.
        steps.push_back("removed");
        co_await WaitFrame{};
        steps.push_back("never");
    }
    Routine Throws() {
        Local local(lives, "throws");
        co_await WaitFrame{};
        // The exception unwinds the body, destroying local, and is then kept in the promise for
        // Resume to report.
        throw std::runtime_error("bank is empty");
    }
    Routine Download(std::string url) {
        DownloadResult r = co_await GetEngine().Download(url);
        steps.push_back(r.Ok() ? "text:" + r.text : "error:" + r.error);
    }
    void StartWaitByName() { StartRoutine("Wait", 0.5f); }
};

const ScriptType& Runner::Type() {
    // Operations listed here can be started by name; the tests call the other routines directly.
    static const ScriptType t = ScriptClass<Runner>("Runner")
                                    .Op("Wait", &Runner::Wait)
                                    .Op("StartsAnother", &Runner::StartsAnother)
                                    .Build();
    return t;
}

class RoutineTest : public ::testing::Test {
protected:
    RoutineTest() {
        engine.Scripts().Add(Runner::Type());
        owner = engine.CreateObject("Owner");
        runner = &owner->AddScript<Runner>();
        runner->lives = &lives;
        engine.Step(0.02f);
    }
    void ExpectEachFrameDestroyedOnce() {
        // A frame that was never destroyed reads as 0 and fails against its count. Names that were
        // never made are not checked, so a test that must prove a routine ran has to check that as
        // well.
        for (const auto& [name, count] : lives.made) {
            EXPECT_EQ(lives.destroyed[name], count) << name;
        }
    }
    Engine engine;
    Lives lives;
    ObjectRef owner;
    Runner* runner = nullptr;
};

TEST_F(RoutineTest, RunsAtOnceUpToItsFirstWait) {
    runner->StartRoutine(runner->Wait(0.1f));
    EXPECT_THAT(runner->steps, ElementsAre("before"));
    // At 0.02 s a frame, 0.1 s takes five frames: after four the clock has moved 0.08 s, and the
    // fifth ends the wait.
    StepFrames(engine, 4);
    EXPECT_THAT(runner->steps, ElementsAre("before"));
    StepFrames(engine, 1);
    EXPECT_THAT(runner->steps, ElementsAre("before", "after"));
    ExpectEachFrameDestroyedOnce();
}

TEST_F(RoutineTest, ScaledWaitStandsStillAtTimeScaleZeroAndEndsOneScaledSecondLater) {
    runner->StartRoutine(runner->Wait(1.0f));
    // The deadline was set when the routine started; with the scaled clock frozen it comes no
    // closer.
    engine.GetTime().timeScale = 0.0f;
    StepFrames(engine, 200);  // four seconds of real time
    EXPECT_THAT(runner->steps, ElementsAre("before"));
    engine.GetTime().timeScale = 1.0f;
    // 49 frames make 0.98 s of scaled time; the fiftieth reaches the full second.
    StepFrames(engine, 49);
    EXPECT_THAT(runner->steps, ElementsAre("before"));
    StepFrames(engine, 1);
    EXPECT_THAT(runner->steps, ElementsAre("before", "after"));
}

TEST_F(RoutineTest, RealTimeWaitGoesOnWhilePaused) {
    engine.GetTime().timeScale = 0.0f;
    runner->StartRoutine(runner->WaitReal(0.5f));
    // 24 frames are 0.48 s and the next makes 0.5 s, counted in real time although the game is
    // paused.
    StepFrames(engine, 24);
    EXPECT_TRUE(runner->steps.empty());
    StepFrames(engine, 1);
    EXPECT_THAT(runner->steps, ElementsAre("real"));
}

TEST_F(RoutineTest, FixedTicksFollowScaledTimeAndReadTheFixedStep) {
    // Asks for one tick more than the next step holds, so the routine is still waiting when the
    // time scale drops to 0.
    runner->StartRoutine(runner->Ticks(3));
    engine.Step(0.05f);  // two ticks fit in 0.05 s
    EXPECT_THAT(runner->steps, ElementsAre("tick dt=0.020000", "tick dt=0.020000"));
    engine.GetTime().timeScale = 0.0f;
    StepFrames(engine, 10);
    EXPECT_EQ(runner->steps.size(), 2u);
    engine.GetTime().timeScale = 1.0f;
    engine.Step(0.02f);
    EXPECT_EQ(runner->steps.size(), 3u);
    // Outside the fixed step the frame time is the scaled frame time again.
    EXPECT_FLOAT_EQ(engine.GetTime().deltaTime, 0.02f);
}

TEST_F(RoutineTest, StartedByOperationName) {
    runner->StartWaitByName();
    // The routine is counted under runner, so starting by name sets the owner too.
    EXPECT_EQ(engine.GetScheduler().CountFor(runner), 1u);
    StepFrames(engine, 25);
    EXPECT_THAT(runner->steps, ElementsAre("before", "after"));
}

TEST_F(RoutineTest, NamedMessageStartsTheRoutineAnOperationReturns) {
    EXPECT_EQ(engine.SendMessage(owner, "Wait", 0.1f), 1);
    // The step is there before any frame has run: the routine was started, not merely created.
    EXPECT_THAT(runner->steps, ElementsAre("before"));
    StepFrames(engine, 5);
    EXPECT_THAT(runner->steps, ElementsAre("before", "after"));
}

TEST_F(RoutineTest, EndsWhenItsOwnerIsRemovedMidWaitButNotWhenHidden) {
    runner->StartRoutine(runner->Wait(1.0f));
    owner->SetActive(false);
    // 60 frames are 1.2 s, more than the wait of 1 s.
    StepFrames(engine, 60);
    EXPECT_THAT(runner->steps, ElementsAre("before", "after"));  // hiding does not end it

    runner->StartRoutine(runner->Wait(1.0f));
    engine.Remove(owner);
    engine.Step(0.02f);
    EXPECT_EQ(engine.GetScheduler().Count(), 0u);
    // Runs past the old deadline, where a frame still scheduled would be resumed and add to steps.
    StepFrames(engine, 60);
    ExpectEachFrameDestroyedOnce();
    // Shows that both routines really ran, so the equal counts above do not come from nothing
    // having happened.
    EXPECT_EQ(lives.made["wait"], 2);
}

TEST_F(RoutineTest, EndsWhenItsSceneUnloads) {
    engine.Scripts().Add(Runner::Type());
    engine.GetResources().AddSceneText("A", R"({"objects": [{"name": "R", "scripts": [{"type": "Runner"}]}]})");
    engine.GetResources().AddSceneText("B", R"({"objects": []})");
    ASSERT_TRUE(engine.LoadSceneNow("A"));
    auto* sceneRunner = engine.Find("R")->GetScript<Runner>();
    // The scene load created this script, so its lives pointer is still null.
    sceneRunner->lives = &lives;
    // Five seconds cannot pass in the single step below, so only the unloading can end this
    // routine.
    sceneRunner->StartRoutine(sceneRunner->Wait(5.0f));
    engine.LoadScene("B");
    engine.Step(0.02f);
    EXPECT_EQ(engine.GetScheduler().Count(), 0u);
    ExpectEachFrameDestroyedOnce();
}

TEST_F(RoutineTest, MayStopItself) {
    runner->StartRoutine(runner->StopsItself());
    // The first frame reaches the stop; the others would show "never" if the routine were resumed
    // again.
    StepFrames(engine, 5);
    EXPECT_THAT(runner->steps, ElementsAre("stopping"));
    EXPECT_EQ(engine.GetScheduler().Count(), 0u);
    ExpectEachFrameDestroyedOnce();
}

TEST_F(RoutineTest, MayStartAnotherWhichRunsAtOnceAndLivesOnItsOwn) {
    runner->StartRoutine(runner->StartsAnother());
    EXPECT_THAT(runner->steps, ElementsAre("child begins", "parent goes on"));
    // Five frames are 0.1 s, enough for the child's wait but only half of the parent's 0.2 s.
    StepFrames(engine, 5);
    EXPECT_THAT(runner->steps, ElementsAre("child begins", "parent goes on", "child ends"));
    StepFrames(engine, 5);
    EXPECT_THAT(runner->steps.back(), "parent ends");
    ExpectEachFrameDestroyedOnce();
}

TEST_F(RoutineTest, AwaitingARoutineWaitsForItsEnd) {
    runner->StartRoutine(runner->AwaitsChild());
    StepFrames(engine, 4);
    EXPECT_THAT(runner->steps, ElementsAre("child begins"));
    // The child ends in the fifth frame. Its parent was checked earlier in that pass, so it goes
    // on in the sixth.
    StepFrames(engine, 2);
    EXPECT_THAT(runner->steps, ElementsAre("child begins", "child ends", "after child"));
}

TEST_F(RoutineTest, MayRemoveItsOwnObject) {
    runner->StartRoutine(runner->RemovesOwner());
    // The first frame removes the object; the other two would resume the routine if it were still
    // scheduled.
    StepFrames(engine, 3);
    EXPECT_FALSE(owner);
    EXPECT_EQ(engine.GetScheduler().Count(), 0u);
    ExpectEachFrameDestroyedOnce();
}

TEST_F(RoutineTest, RoutineStartedDuringAStepGoesOnFromItsFirstWaitLater) {
    // Started from inside another routine's step, its zero wait must not be resumed in the same
    // pass that started it.
    struct Starter : Script {
        static const ScriptType& Type() {
            static const ScriptType t = ScriptClass<Starter>("Starter").Build();
            return t;
        }
        std::vector<std::uint64_t> frames;
        Routine Inner() {
            // Due at once by the clock, so only the limit on the pass holds it back.
            co_await WaitSeconds{0.0f};
            frames.push_back(GetEngine().GetTime().frameCount);
        }
        Routine Outer() {
            co_await WaitFrame{};
            frames.push_back(GetEngine().GetTime().frameCount);
            StartRoutine(Inner());
        }
    };
    auto& starter = owner->AddScript<Starter>();
    starter.StartRoutine(starter.Outer());
    StepFrames(engine, 3);
    ASSERT_EQ(starter.frames.size(), 2u);
    // Outer records frame N and starts Inner behind the entries this pass visits, so Inner goes on
    // in N + 1.
    EXPECT_EQ(starter.frames[1], starter.frames[0] + 1);
}

TEST_F(RoutineTest, AnExceptionEndsThatRoutineWithAnErrorLine) {
    runner->StartRoutine(runner->Throws());
    // Started after the throwing routine and so resumed after it, which shows that the error does
    // not cut the pass short.
    runner->StartRoutine(runner->Wait(0.1f));
    StepFrames(engine, 10);
    EXPECT_TRUE(engine.GetLog().Contains(LogLevel::Error, "bank is empty"));
    EXPECT_THAT(runner->steps, ElementsAre("before", "after"));  // the other one went on
    ExpectEachFrameDestroyedOnce();
}

TEST_F(RoutineTest, DownloadWaitEndsWithTheResultOnTheMainThread) {
    auto downloader = std::make_unique<ScriptedDownloader>();
    // The engine takes ownership below; the reference keeps the downloader within reach of the
    // test.
    ScriptedDownloader& scripted = *downloader;
    engine.SetDownloader(std::move(downloader));
    scripted.Answer("https://example.test/bank.xml", {"<records/>", ""});
    runner->StartRoutine(runner->Download("https://example.test/bank.xml"));
    runner->StartRoutine(runner->Download("https://example.test/missing.xml"));
    // No download has been completed yet, so however many frames pass, both routines stay waiting.
    StepFrames(engine, 5);
    EXPECT_TRUE(runner->steps.empty());
    scripted.CompleteNext();
    scripted.CompleteNext();
    // Both downloads are done by now, so one pass resumes both routines, in the order they were
    // started.
    engine.Step(0.02f);
    EXPECT_THAT(runner->steps, ElementsAre("text:<records/>", "error:404 Not Found"));
}

TEST_F(RoutineTest, AnUnstartedRoutineFrameIsDestroyedWithItsHandle) {
    {
        // initial_suspend holds the body back, so local is never constructed; leaving the block
        // destroys the frame through the Routine's destructor.
        Routine made = runner->Wait(1.0f);
        EXPECT_EQ(lives.made["wait"], 0);  // nothing runs before it is started
    }
    ExpectEachFrameDestroyedOnce();
    EXPECT_EQ(engine.GetScheduler().Count(), 0u);
}

TEST_F(RoutineTest, TenThousandRoutinesEndWithTheirEngine) {
    auto engine2 = std::make_unique<Engine>();
    engine2->Scripts().Add(Runner::Type());
    ObjectRef o = engine2->CreateObject("Many");
    auto& r = o->AddScript<Runner>();
    // These counts belong to the fixture and outlive engine2, so destructors that run during its
    // teardown can still write to them.
    r.lives = &lives;
    // No wait of 100 s can end in one step, so every frame is still suspended when the engine
    // goes.
    for (int i = 0; i < 10000; ++i) r.StartRoutine(r.Wait(100.0f));
    engine2->Step(0.02f);
    EXPECT_EQ(engine2->GetScheduler().Count(), 10000u);
    engine2.reset();
    EXPECT_EQ(lives.destroyed["wait"], 10000);
}

}  // namespace
}  // namespace core
