// The navigation scripts of the three games and the quiz's pause script: requests that act after
// a delay in scaled time, the load sound, restarts, web addresses, quitting and pausing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Engine.hpp"
#include "core/testing/EngineFixture.hpp"
#include "services/RegisterNavigationAndSound.hpp"

namespace {

using core::testing::LoadSceneText;
using core::testing::StepFrames;

// Stands in for a game controller: counts the "StartGame" messages it receives.
class StartListener : public core::Script {
public:
    static const core::ScriptType& Type() {
        static const core::ScriptType type =
            core::ScriptClass<StartListener>("StartListener").Op("StartGame", &StartListener::StartGame).Build();
        return type;
    }
    int starts = 0;
    void StartGame() { ++starts; }
};

// One row of the parameter table: a navigation script type, and the object in Level() that its
// default sound tag leads to.
struct Member {
    std::string type;
    std::string defaultSource;  // the object whose source plays the load sound by default
    friend void PrintTo(const Member& m, std::ostream* os) { *os << m.type; }
};

// Keeps only the one-shot events, in the order they were played, so ordinary playback of a source
// does not count as a load sound.
std::vector<core::SoundEvent> OneShots(const core::Engine& engine) {
    std::vector<core::SoundEvent> shots;
    for (const auto& e : engine.SoundHistory()) {
        if (e.kind == core::SoundEvent::Kind::OneShot) shots.push_back(e);
    }
    return shots;
}

class NavigationTest : public ::testing::TestWithParam<Member> {
protected:
    // The scripts load scenes by name, so both destinations are registered up front. Each holds
    // one object with a name of its own, by which a test can tell that the scene has really
    // arrived.
    NavigationTest() {
        services::RegisterNavigationAndSound(engine.Scripts());
        engine.Scripts().Add(StartListener::Type());
        engine.GetResources().Add(core::AssetKind::Sound, "muat");
        engine.GetResources().AddSceneText("Next", R"({"objects": [{"name": "Arrived"}]})");
        engine.GetResources().AddSceneText("Other", R"({"objects": [{"name": "Elsewhere"}]})");
    }

    // A level with a controller (tagged "GameController"), a speaker (tagged "Sound") and buttons
    // bound to the navigation script; `withTags` false leaves both tags off.
    std::string Level(const std::string& fields, bool withTags = true) const {
        const std::string& type = GetParam().type;
        // Builds a button whose click calls one operation of the script on "Nav", so the tests go
        // through the operation names in the script's table and not through direct C++ calls.
        auto bind = [&](const char* name, const char* op) {
            return std::string(R"({"name": ")") + name + R"(", "button": {"onClick": [{"target": "Nav", "script": ")" +
                   type + R"(", "op": ")" + op + R"("}]}})";
        };
        return R"({"objects": [
            {"name": "Controller", )" + std::string(withTags ? R"("tag": "GameController", )" : "") +
               R"("sound": {}, "scripts": [{"type": "StartListener"}]},
            {"name": "Speaker", )" + std::string(withTags ? R"("tag": "Sound", )" : "") + R"("sound": {}},
            {"name": "Nav", "scripts": [{"type": ")" + type + R"(", "fields": )" + fields + R"(}]},
            )" + bind("Play", "LoadLevel") + ",\n" + bind("Again", "RestartLevel") + ",\n" +
               bind("Web", "LoadURL") + ",\n" + bind("Begin", "StartGame") + "]}";
    }
    // Runs the button's handlers at once, without stepping a frame. What a test checks straight
    // after a click is therefore the immediate effect, before any delayed call can run.
    void Click(const char* button) { engine.Find(button)->Get<core::Button>()->Click(engine.GetLog()); }

    core::Engine engine;
};

// The default source differs by type: the first finds its speaker on the controller object, the
// other two on the object tagged "Sound".
INSTANTIATE_TEST_SUITE_P(Members, NavigationTest,
                         ::testing::Values(Member{"ZEVLoadLevel", "Controller"}, Member{"DORLoadLevel", "Speaker"},
                                           Member{"KUVLoadLevel", "Speaker"}),
                         [](const auto& info) { return info.param.type; });

TEST_P(NavigationTest, RequestOnAPausedScreenRestoresTimeAndLoadsAfterTheDelay) {
    ASSERT_TRUE(LoadSceneText(engine, "QB_Game1", Level(R"({"loadDelay": 0.5, "levelName": "Next"})")));
    engine.GetTime().timeScale = 0.0f;
    // At 0.02 s a frame these would make up 0.2 s of the delay if paused time counted.
    StepFrames(engine, 10);  // paused time must not count towards the delay
    Click("Play");
    EXPECT_FLOAT_EQ(engine.GetTime().timeScale, 1.0f);
    // With 0.02 s frames this is 0.48 s, just short of the 0.5 s delay; the single step that
    // follows reaches it.
    StepFrames(engine, 24);
    EXPECT_EQ(engine.SceneName(), "QB_Game1");
    engine.Step(0.02f);
    EXPECT_EQ(engine.SceneName(), "Next");
    EXPECT_TRUE(engine.Find("Arrived"));
    EXPECT_FLOAT_EQ(engine.GetTime().timeScale, 1.0f);
}

// A delay of zero still goes through the delayed-call queue, so the scene is not replaced while
// the button that was clicked is still running its handlers.
TEST_P(NavigationTest, ZeroDelayLoadsOnTheNextPassOfDelayedCallsNotInsideTheClick) {
    ASSERT_TRUE(LoadSceneText(engine, "QB_Game1", Level(R"({"loadDelay": 0, "levelName": "Next"})")));
    const auto loads = engine.SceneLoads();
    Click("Play");
    EXPECT_EQ(engine.SceneName(), "QB_Game1");
    EXPECT_EQ(engine.SceneLoads(), loads);
    engine.Step(0.02f);
    EXPECT_EQ(engine.SceneName(), "Next");
}

TEST_P(NavigationTest, DefaultTagChoosesTheSourceOfTheLoadSound) {
    // No frame is stepped in this test: the sound is played inside the click, while the load waits
    // for the default delay.
    ASSERT_TRUE(LoadSceneText(engine, "QB_Game1", Level(R"({"levelName": "Next", "soundLoad": "muat"})")));
    core::SoundSource* source = engine.Find(GetParam().defaultSource)->Get<core::SoundSource>();
    source->clip.key = "latar";
    source->volume = 0.25f;
    Click("Play");
    auto shots = OneShots(engine);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].clip.key, "muat");
    EXPECT_EQ(shots[0].source, engine.Find(GetParam().defaultSource));
    // A one-shot leaves the source's own clip, volume and playing state alone.
    EXPECT_EQ(source->clip.key, "latar");
    EXPECT_FLOAT_EQ(source->volume, 0.25f);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_P(NavigationTest, SourceSetInTheSceneIsNotReplacedByTheTaggedOne) {
    // Picks the object that the type's default tag would not find, so a lookup that overwrote the
    // scene's own setting would change the source seen below.
    const std::string other = GetParam().defaultSource == "Speaker" ? "Controller" : "Speaker";
    ASSERT_TRUE(LoadSceneText(engine, "QB_Game1",
                              Level(R"({"levelName": "Next", "soundLoad": "muat", "soundSource": ")" + other + "\"}")));
    Click("Play");
    auto shots = OneShots(engine);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].source, engine.Find(other));
}

TEST_P(NavigationTest, EmptyTagLooksUpNoSource) {
    // Untagged objects carry the empty tag too; a blank tag must not pick one of them.
    ASSERT_TRUE(LoadSceneText(engine, "QB_Game1",
                              Level(R"({"levelName": "Next", "soundLoad": "muat", "soundSourceTag": ""})", false)));
    Click("Play");
    EXPECT_TRUE(OneShots(engine).empty());
    // The level leaves loadDelay at its default of 1 s, which is 50 frames of 0.02 s; one more
    // frame gives a margin for rounding.
    StepFrames(engine, 51);
    EXPECT_EQ(engine.SceneName(), "Next");
}

TEST_P(NavigationTest, WithoutSourceOrSoundTheRequestStillActsAfterTheSameDelay) {
    struct Case {
        const char* what;
        const char* fields;
        bool withTags;
    };
    // Either half missing is enough to skip the sound: the first case has a clip but no source,
    // the second a source but no clip.
    for (const Case& c : {Case{"no tagged source", R"({"loadDelay": 0.2, "levelName": "Next", "soundLoad": "muat"})", false},
                          Case{"no load sound", R"({"loadDelay": 0.2, "levelName": "Next"})", true}}) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(LoadSceneText(engine, "QB_Game1", Level(c.fields, c.withTags)));
        Click("Play");
        // Nine frames of 0.02 s make 0.18 s of the 0.2 s delay, so the tenth is the one that
        // loads. A missing sound must not shorten the wait.
        StepFrames(engine, 9);
        EXPECT_EQ(engine.SceneName(), "QB_Game1");
        engine.Step(0.02f);
        EXPECT_EQ(engine.SceneName(), "Next");
    }
    // Both cases share one engine, so this single check covers the sound history of the two.
    EXPECT_TRUE(OneShots(engine).empty());
}

// The clicks come at frames 0, 5 and 10, and with a delay of 25 frames they fall due at frames 25,
// 30 and 35. The load at frame 25 removes "Nav", and the two calls still waiting on it go too.
TEST_P(NavigationTest, EveryRequestDuringTheDelayPlaysTheSoundAndTheFirstLoadDropsTheRest) {
    ASSERT_TRUE(LoadSceneText(engine, "QB_Game1",
                              Level(R"({"loadDelay": 0.5, "levelName": "Next", "soundLoad": "muat"})")));
    Click("Play");
    StepFrames(engine, 5);
    Click("Again");
    StepFrames(engine, 5);
    Click("Play");
    EXPECT_EQ(OneShots(engine).size(), 3u);
    const auto loads = engine.SceneLoads();
    // Ten frames have passed since the first click, so these bring it to 25 frames, or 0.5 s,
    // while the second request is still five frames away.
    StepFrames(engine, 15);
    EXPECT_EQ(engine.SceneName(), "Next");
    EXPECT_EQ(engine.SceneLoads(), loads + 1);
    // Runs well past frames 30 and 35, when the restart and the second load would have come due
    // had they survived.
    StepFrames(engine, 50);
    EXPECT_EQ(engine.SceneName(), "Next");
    EXPECT_EQ(engine.SceneLoads(), loads + 1);
    EXPECT_EQ(engine.PendingInvokes(), 0u);
}

TEST_P(NavigationTest, RestartReloadsTheCurrentSceneAfresh) {
    ASSERT_TRUE(LoadSceneText(engine, "QB_Game1", Level(R"({"loadDelay": 0.1})")));
    core::ObjectRef before = engine.Find("Nav");
    // The scene keeps its name across a restart, so only the load counter and the fate of the old
    // objects can show that it was loaded again.
    const auto loads = engine.SceneLoads();
    Click("Again");
    StepFrames(engine, 5);
    EXPECT_EQ(engine.SceneName(), "QB_Game1");
    EXPECT_EQ(engine.SceneLoads(), loads + 1);
    // The reference taken before the restart turns empty because its object was destroyed; the
    // "Nav" found next is a new object built from the scene text.
    EXPECT_FALSE(before);
    EXPECT_TRUE(engine.Find("Nav"));
}

TEST_P(NavigationTest, RestartReadsTheSceneNameWhenTheDelayedCallRuns) {
    // Only a navigation object that survives loads can see the scene change under its request.
    ASSERT_TRUE(LoadSceneText(engine, "QB_Game1", Level(R"({"loadDelay": 0.2})")));
    // Without this, loading "Other" would remove "Nav" and its pending call, and nothing would be
    // left to restart.
    engine.KeepAcrossScenes(engine.Find("Nav"));
    Click("Again");
    // Changes the scene at once, while the restart asked for in "QB_Game1" is still waiting.
    ASSERT_TRUE(engine.LoadSceneNow("Other"));
    const auto loads = engine.SceneLoads();
    StepFrames(engine, 10);
    // The name is read when the call runs, so "Other" is loaded a second time. A name captured at
    // the click would have led back to "QB_Game1".
    EXPECT_EQ(engine.SceneName(), "Other");
    EXPECT_EQ(engine.SceneLoads(), loads + 1);
}

// Opening an address leaves the scene in place, so unlike a load it does not drop later requests.
// Clicks at frames 0 and 5 with a delay of 10 frames open the address at frames 10 and 15.
TEST_P(NavigationTest, EveryPendingWebRequestOpensTheAddress) {
    ASSERT_TRUE(
        LoadSceneText(engine, "QB_Game1", Level(R"({"loadDelay": 0.2, "urlName": "https://bijak.example/bantuan"})")));
    Click("Web");
    StepFrames(engine, 5);
    Click("Web");
    // Five frames after the first click only half of its 0.2 s has passed, so nothing is open yet.
    EXPECT_TRUE(engine.OpenedUrls().empty());
    StepFrames(engine, 5);
    EXPECT_THAT(engine.OpenedUrls(), ::testing::ElementsAre("https://bijak.example/bantuan"));
    StepFrames(engine, 5);
    EXPECT_THAT(engine.OpenedUrls(),
                ::testing::ElementsAre("https://bijak.example/bantuan", "https://bijak.example/bantuan"));
    EXPECT_EQ(engine.SceneName(), "QB_Game1");
}

TEST_P(NavigationTest, StartGameReachesTheControllerOnlyWhenThereIsOne) {
    ASSERT_TRUE(LoadSceneText(engine, "QB_Game1", Level("{}")));
    Click("Begin");
    EXPECT_EQ(engine.Find("Controller")->GetScript<StartListener>()->starts, 1);
    // The message is sent at once: no delay, no sound.
    EXPECT_EQ(engine.PendingInvokes(), 0u);

    // The same level without tags: the controller object and its listener exist, but the lookup by
    // tag finds nothing, so the message is not sent.
    ASSERT_TRUE(LoadSceneText(engine, "QB_Game2", Level("{}", false)));
    Click("Begin");
    EXPECT_EQ(engine.Find("Controller")->GetScript<StartListener>()->starts, 0);
    // A missing controller is an accepted case that leaves no line in the log.
    EXPECT_TRUE(engine.GetLog().Lines().empty());
}

// The clip and a tagged source are both present, so the silence comes from the operation itself
// and not from a missing part of the sound setup.
TEST(QuizNavigationTest, ExitGameQuitsAtOnceWithoutSoundDelayOrTimeChange) {
    core::Engine engine;
    services::RegisterNavigationAndSound(engine.Scripts());
    engine.GetResources().Add(core::AssetKind::Sound, "muat");
    ASSERT_TRUE(LoadSceneText(engine, "QB_Game1", R"({"objects": [
        {"name": "Controller", "tag": "GameController", "sound": {}},
        {"name": "Nav", "scripts": [{"type": "ZEVLoadLevel", "fields": {"soundLoad": "muat"}}]},
        {"name": "Exit", "button": {"onClick": [{"target": "Nav", "script": "ZEVLoadLevel", "op": "ExitGame"}]}}]})"));
    engine.GetTime().timeScale = 0.0f;
    engine.Find("Exit")->Get<core::Button>()->Click(engine.GetLog());
    EXPECT_TRUE(engine.QuitRequested());
    // The three delayed requests set the scale to 1 first; quitting leaves a paused game paused.
    EXPECT_FLOAT_EQ(engine.GetTime().timeScale, 0.0f);
    EXPECT_TRUE(engine.SoundHistory().empty());
    EXPECT_EQ(engine.PendingInvokes(), 0u);
}

class PauseTest : public ::testing::Test {
protected:
    PauseTest() { services::RegisterNavigationAndSound(engine.Scripts()); }
    // The flag decides whether the scene stops time as it starts; the two buttons call the pause
    // script's operations by name.
    void Load(bool pauseOnStart) {
        EXPECT_TRUE(LoadSceneText(engine, "QB_Game1", R"({"objects": [
            {"name": "Pause", "scripts": [{"type": "ZEVPause", "fields": {"pauseOnStart": )" +
                                                          std::string(pauseOnStart ? "true" : "false") + R"(}}]},
            {"name": "PauseButton", "button": {"onClick": [{"target": "Pause", "script": "ZEVPause", "op": "Pause"}]}},
            {"name": "ResumeButton", "button": {"onClick": [{"target": "Pause", "script": "ZEVPause", "op": "Resume"}]}}]})"));
    }
    void Click(const char* button) { engine.Find(button)->Get<core::Button>()->Click(engine.GetLog()); }
    float Scale() { return engine.GetTime().timeScale; }

    core::Engine engine;
};

TEST_F(PauseTest, SceneThatStartsPausedStandsStillUntilResumeGivesBackTheScaleItStartedWith) {
    // Set before the load, so that this is the scale the script finds when the scene starts. A
    // value other than 1 tells a restored scale from a fixed default.
    engine.GetTime().timeScale = 0.5f;
    Load(true);
    EXPECT_FLOAT_EQ(Scale(), 0.0f);
    const double time = engine.GetTime().time;
    // Frames go on being stepped while paused, but at a scale of 0 they add nothing to game time.
    StepFrames(engine, 5);
    EXPECT_DOUBLE_EQ(engine.GetTime().time, time);
    Click("ResumeButton");
    EXPECT_FLOAT_EQ(Scale(), 0.5f);
}

TEST_F(PauseTest, SceneThatDoesNotStartPausedKeepsItsTime) {
    Load(false);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    Click("PauseButton");
    EXPECT_FLOAT_EQ(Scale(), 0.0f);
    Click("ResumeButton");
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
}

// The first pause, at scene start, saves a scale of 1 and sets 0. The second saves that 0 over the
// 1, so resuming gives back 0: pauses do not nest.
TEST_F(PauseTest, PauseWhilePausedSavesZeroSoResumeStaysPaused) {
    Load(true);
    Click("PauseButton");
    Click("ResumeButton");
    EXPECT_FLOAT_EQ(Scale(), 0.0f);
}

TEST_F(PauseTest, ResumeWithoutPauseGivesTheDefaultScaleOfOne) {
    Load(false);
    // Changed after the scene has started and without a pause, so the script has not saved it, and
    // resuming replaces 0.25 with 1.
    engine.GetTime().timeScale = 0.25f;
    Click("ResumeButton");
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
}

}  // namespace
