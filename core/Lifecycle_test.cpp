// The scene lifecycle: creation before start, enable before start, start in scene order,
// survivors across loads, removal at the end of the frame, delayed calls and scene loads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/Engine.hpp"
#include "core/testing/EngineFixture.hpp"
#include "core/testing/Recorder.hpp"

namespace core {
namespace {

using ::testing::ElementsAre;
using testing::JournalOf;
using testing::LoadSceneText;
using testing::Recorder;
using testing::StepFrames;

// Hands a list to the script beside it in its creation step, as the word lists do.
class ListGiver : public Script {
public:
    static const ScriptType& Type();
    std::vector<std::string> words;
    void OnCreate() override;
};

// Copies the list at scene start into a field of its own, so the test sees what had arrived by
// then; had its start run before the giver's creation step, seenAtStart would be empty.
class ListTaker : public Script {
public:
    static const ScriptType& Type();
    std::vector<std::string> words;
    std::vector<std::string> seenAtStart;
    void OnSceneStart() override { seenAtStart = words; }
};

// Defined after ListTaker because reaching into taker->words needs the complete type. With no
// taker on the object the step does nothing.
void ListGiver::OnCreate() {
    if (auto* taker = GetObject().GetScript<ListTaker>()) taker->words = words;
}

// The words field is registered so that scene text can fill it. That has to happen before
// OnCreate, which copies the list only once.
const ScriptType& ListGiver::Type() {
    static const ScriptType t = ScriptClass<ListGiver>("ListGiver").Field("words", &ListGiver::words).Build();
    return t;
}
const ScriptType& ListTaker::Type() {
    static const ScriptType t = ScriptClass<ListTaker>("ListTaker").Build();
    return t;
}

// Counts its frames and calls "Ping" later; survives loads when told to.
class Counter : public Script {
public:
    static const ScriptType& Type();
    // Off unless the scene text sets it, so a plain Counter goes with its scene. OnCreate reads it
    // once; changing it later has no effect.
    bool survive = false;
    int frames = 0;
    int pings = 0;
    void OnCreate() override {
        if (survive) GetEngine().KeepAcrossScenes(Self());
    }
    void OnFrame() override { ++frames; }
    void Ping() { ++pings; }
};

// The string "Ping" is the name that Invoke and SendMessage use to reach the method, so the tests
// depend on its exact spelling.
const ScriptType& Counter::Type() {
    static const ScriptType t = ScriptClass<Counter>("Counter")
                                    .Field("survive", &Counter::survive)
                                    .Op("Ping", &Counter::Ping)
                                    .Build();
    return t;
}

// Registers the script types under which the scene texts name their scripts, before any test loads
// a scene. Each test gets an engine of its own, so journals, logs and pending calls do not leak
// between tests.
class LifecycleTest : public ::testing::Test {
protected:
    LifecycleTest() {
        engine.Scripts().Add(Recorder::Type());
        engine.Scripts().Add(ListGiver::Type());
        engine.Scripts().Add(ListTaker::Type());
        engine.Scripts().Add(Counter::Type());
    }
    Engine engine;
};

TEST_F(LifecycleTest, HandOverInCreationIsSeenByTheSiblingsSceneStart) {
    // The taker comes first on the object, so only creation-before-start makes this work.
    ASSERT_TRUE(LoadSceneText(engine, "S", R"({"objects": [{"name": "Controller", "scripts": [
        {"type": "ListTaker"},
        {"type": "ListGiver", "fields": {"words": ["makan", "minum"]}}]}]})"));
    // No Step comes between the load and this check: the scene start has already run when
    // LoadSceneText returns.
    auto* taker = engine.Find("Controller")->GetScript<ListTaker>();
    EXPECT_THAT(taker->seenAtStart, ElementsAre("makan", "minum"));
}

TEST_F(LifecycleTest, CreationAndEnableOfEveryScriptComeBeforeAnyStartAndStartsRunInSceneOrder) {
    ASSERT_TRUE(LoadSceneText(engine, "S", R"({"objects": [
        {"name": "A", "scripts": [{"type": "Recorder", "fields": {"label": "A"}}],
         "children": [{"name": "B", "scripts": [{"type": "Recorder", "fields": {"label": "B"}}]}]},
        {"name": "Hidden", "active": false, "scripts": [{"type": "Recorder", "fields": {"label": "H"}}]},
        {"name": "C", "scripts": [{"type": "Recorder", "fields": {"label": "C"}}]}]})"));
    // Scene order is parent, then its children, then the next sibling, so B comes before C.
    // Creation and enable run as a pair for each object, while starts wait until every pair is
    // done. Nothing of H appears, as its object is inactive.
    EXPECT_THAT(JournalOf(engine), ElementsAre("A.create", "A.enable", "B.create", "B.enable", "C.create",
                                               "C.enable", "A.start", "B.start", "C.start"));
    // A hidden object's scripts wake when it is first shown: creation and enable at once, and
    // scene start before its first frame.
    JournalOf(engine).clear();
    // The walk over the world reaches inactive objects too, which is how the hidden one is found
    // here.
    Object* hidden = nullptr;
    engine.GetWorld().ForEach([&](Object& o) {
        if (o.Name() == "Hidden") hidden = &o;
    });
    ASSERT_NE(hidden, nullptr);
    hidden->SetActive(true);
    EXPECT_THAT(JournalOf(engine), ElementsAre("H.create", "H.enable"));
    engine.Step(0.02f);
    EXPECT_THAT(JournalOf(engine), ElementsAre("H.create", "H.enable", "H.start"));
    // Hiding and showing again repeats only disable and enable; creation and scene start happen
    // once in a script's life.
    hidden->SetActive(false);
    hidden->SetActive(true);
    EXPECT_THAT(JournalOf(engine),
                ElementsAre("H.create", "H.enable", "H.start", "H.disable", "H.enable"));
}

TEST_F(LifecycleTest, PerFrameHooksRunOnlyForShownObjects) {
    ASSERT_TRUE(LoadSceneText(engine, "S", R"({"objects": [
        {"name": "P", "children": [{"name": "K", "scripts": [{"type": "Counter"}]}]}]})"));
    ObjectRef parent = engine.Find("P");
    auto* counter = engine.Find("K")->GetScript<Counter>();
    StepFrames(engine, 3);
    // Hiding the parent is enough to stop the child's frames: 3 before and 2 after make 5, and the
    // 5 hidden ones add nothing.
    parent->SetActive(false);
    StepFrames(engine, 5);
    parent->SetActive(true);
    StepFrames(engine, 2);
    EXPECT_EQ(counter->frames, 5);
}

TEST_F(LifecycleTest, RemovalTakesEffectAtTheEndOfTheFrame) {
    ASSERT_TRUE(LoadSceneText(engine, "S", R"({"objects": [
        {"name": "Gone", "scripts": [{"type": "Recorder", "fields": {"label": "G"}}],
         "children": [{"name": "Child"}]}]})"));
    // Handles rather than raw pointers, because both are asked again after the objects are gone.
    // Removing the parent takes the child with it.
    ObjectRef gone = engine.Find("Gone");
    ObjectRef child = engine.Find("Gone/Child");
    engine.Remove(gone);
    // Still there, but no longer found, until the frame ends.
    EXPECT_TRUE(gone);
    EXPECT_FALSE(engine.Find("Gone"));
    engine.Step(0.02f);
    EXPECT_FALSE(gone);
    EXPECT_FALSE(child);
    // A removed object's script still gets its disable hook, as the last thing in the journal.
    EXPECT_EQ(JournalOf(engine).back(), "G.disable");
}

TEST_F(LifecycleTest, SurvivorKeepsItsStateAcrossTwoLoadsWhileTheOthersAreRecreated) {
    engine.GetResources().AddSceneText("One", R"({"objects": [
        {"name": "Music", "scripts": [{"type": "Counter", "fields": {"survive": true}}]},
        {"name": "Local", "scripts": [{"type": "Counter"}]}]})");
    engine.GetResources().AddSceneText("Two", R"({"objects": [{"name": "Other"}]})");
    ASSERT_TRUE(engine.LoadSceneNow("One"));
    ObjectRef music = engine.Find("Music");
    ObjectRef local = engine.Find("Local");
    StepFrames(engine, 4);
    // The load asked for here takes place within the next Step, whereas LoadSceneNow above has the
    // scene ready on return.
    engine.LoadScene("Two");
    engine.Step(0.02f);
    EXPECT_EQ(engine.SceneName(), "Two");
    EXPECT_FALSE(local);
    ASSERT_TRUE(music);
    engine.LoadScene("One");
    engine.Step(0.02f);
    // The survivor is the same object with its count, one frame a step; the scene's own objects
    // are new and have run their first frame in the step that brought them, before it is drawn,
    // and the scene brings a second music object that the music scripts themselves deal with.
    EXPECT_TRUE(music);
    // Four frames in the first stay, one in the step that loads Two and one in the step that loads
    // One again: 4 + 1 + 1 = 6.
    EXPECT_EQ(music->GetScript<Counter>()->frames, 6);
    ObjectRef newLocal = engine.Find("Local");
    ASSERT_TRUE(newLocal);
    EXPECT_FALSE(newLocal == local);
    EXPECT_EQ(newLocal->GetScript<Counter>()->frames, 1);
    engine.Step(0.02f);
    EXPECT_EQ(newLocal->GetScript<Counter>()->frames, 2);
    EXPECT_EQ(music->GetScript<Counter>()->frames, 7);
}

TEST_F(LifecycleTest, DelayedCallIsDroppedBySceneLoadAndKeptForSurvivors) {
    engine.GetResources().AddSceneText("One", R"({"objects": [
        {"name": "Stays", "scripts": [{"type": "Counter", "fields": {"survive": true}}]},
        {"name": "Goes", "scripts": [{"type": "Counter"}]}]})");
    engine.GetResources().AddSceneText("Two", R"({"objects": []})");
    ASSERT_TRUE(engine.LoadSceneNow("One"));
    // A plain pointer will do for the survivor, which stays the same object through the load; the
    // other is held by a handle because it will be gone.
    auto* stays = engine.Find("Stays")->GetScript<Counter>();
    ObjectRef goes = engine.Find("Goes");
    goes->GetScript<Counter>()->Invoke("Ping", 0.5f);
    stays->Invoke("Ping", 0.5f);
    engine.LoadScene("Two");
    engine.Step(0.02f);
    EXPECT_EQ(engine.PendingInvokes(), 1u);  // only the survivor's call is left
    // Enough frames to pass the half second, so the surviving call runs exactly once and leaves
    // the queue.
    StepFrames(engine, 40);
    EXPECT_EQ(engine.PendingInvokes(), 0u);
    EXPECT_EQ(stays->pings, 1);
    EXPECT_FALSE(goes);
}

TEST_F(LifecycleTest, DelayedCallRunsAfterItsDelayInScaledTime) {
    ASSERT_TRUE(LoadSceneText(engine, "S", R"({"objects": [{"name": "X", "scripts": [{"type": "Counter"}]}]})"));
    auto* counter = engine.Find("X")->GetScript<Counter>();
    counter->Invoke("Ping", 0.1f);
    // With a time scale of 0 the delay does not run down, so the 20 paused frames bring the call
    // no nearer. After that the 0.1 seconds are used up in the fifth frame, not the fourth.
    engine.GetTime().timeScale = 0.0f;
    StepFrames(engine, 20);
    EXPECT_EQ(counter->pings, 0);
    engine.GetTime().timeScale = 1.0f;
    StepFrames(engine, 4);
    EXPECT_EQ(counter->pings, 0);
    StepFrames(engine, 1);
    EXPECT_EQ(counter->pings, 1);
}

TEST_F(LifecycleTest, AFailedLoadLeavesTheCurrentSceneRunning) {
    ASSERT_TRUE(LoadSceneText(engine, "Menu", R"({"objects": [{"name": "X", "scripts": [{"type": "Counter"}]}]})"));
    // No scene of this name was added to the resources, so the load fails inside the next Step;
    // the old scene stays whole and the error in the log names the scene asked for.
    engine.LoadScene("QB_Game42");
    engine.Step(0.02f);
    EXPECT_EQ(engine.SceneName(), "Menu");
    EXPECT_TRUE(engine.Find("X"));
    EXPECT_TRUE(engine.GetLog().Contains(LogLevel::Error, "QB_Game42"));
}

TEST_F(LifecycleTest, NamedMessageReachesEveryScriptWithTheOperationAndSkipsTheOthers) {
    ASSERT_TRUE(LoadSceneText(engine, "S", R"({"objects": [{"name": "X", "scripts": [
        {"type": "Counter"}, {"type": "ListTaker"}, {"type": "Recorder", "fields": {"label": "R"}}]}]})"));
    ObjectRef x = engine.Find("X");
    // The result counts the scripts that took the message: Counter and Recorder have the
    // operation, ListTaker does not, hence 2.
    EXPECT_EQ(engine.SendMessage(x, "Ping"), 2);
    EXPECT_EQ(x->GetScript<Counter>()->pings, 1);
    EXPECT_EQ(JournalOf(engine).back(), "R.ping");
    EXPECT_EQ(engine.SendMessage(x, "NoSuchOp"), 0);
    // A message that no script takes is no error: it returns 0 and writes nothing to the log.
    EXPECT_TRUE(engine.GetLog().Lines().empty());
}

}  // namespace
}  // namespace core
