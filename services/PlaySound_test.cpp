// The play-sound scripts: the quiz's, with its random pitch that stays on the source, and the
// word game's, which plays on every enable and on clicks of its button.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Engine.hpp"
#include "core/testing/EngineFixture.hpp"
#include "services/RegisterNavigationAndSound.hpp"
#include "services/ZEVLoadLevel.hpp"

namespace {

using core::testing::LoadSceneText;
using core::testing::StepFrames;

// Notes the bounds of each float draw and answers with a fixed value.
class RangeSpy : public core::Random {
public:
    explicit RangeSpy(float answer) : answer_(answer) {}
    // Integer draws return the lower bound and are not noted, so `bounds` counts float range draws
    // alone.
    std::int32_t Range(std::int32_t min, std::int32_t) override { return min; }
    float Range(float min, float max) override {
        bounds.push_back({min, max});
        return answer_;
    }
    float Value() override { return answer_; }
    // One entry per draw, in order: x is the lower bound, y the upper.
    std::vector<core::Vec2> bounds;

private:
    float answer_;
};

// Copies the one-shots out of the engine's sound history in their order, leaving out events of
// other kinds.
std::vector<core::SoundEvent> OneShots(const core::Engine& engine) {
    std::vector<core::SoundEvent> shots;
    for (const auto& e : engine.SoundHistory()) {
        if (e.kind == core::SoundEvent::Kind::OneShot) shots.push_back(e);
    }
    return shots;
}

class PlaySoundTest : public ::testing::Test {
protected:
    PlaySoundTest() {
        // Script types and clips are registered here because the tests load scenes that refer to
        // them by name.
        services::RegisterNavigationAndSound(engine.Scripts());
        engine.GetResources().Add(core::AssetKind::Sound, "ding");
        engine.GetResources().Add(core::AssetKind::Sound, "muat");
        auto spy = std::make_unique<RangeSpy>(0.95f);
        // The pointer is taken before the move hands the spy to the engine. It is borrowed, and
        // stays good while the engine keeps this spy.
        random = spy.get();
        engine.SetRandom(std::move(spy));
    }
    core::Engine engine;
    RangeSpy* random = nullptr;
};

TEST_F(PlaySoundTest, QuizSoundDrawsItsPitchFromTheRangeAndLeavesItOnTheSource) {
    ASSERT_TRUE(LoadSceneText(engine, "QB_Game1", R"({"objects": [
        {"name": "Controller", "tag": "GameController", "sound": {"pitch": 1.0}},
        {"name": "Effect", "scripts": [{"type": "ZEVPlaySound", "fields": {"sound": "ding", "pitchRange": [0.8, 1.2]}}]},
        {"name": "Nav", "scripts": [{"type": "ZEVLoadLevel", "fields": {"soundLoad": "muat", "levelName": "QB_Game1"}}]}]})"));
    // No frame has been stepped yet, so the draw was made while the scene loaded.
    ASSERT_EQ(random->bounds.size(), 1u);
    EXPECT_FLOAT_EQ(random->bounds[0].x, 0.8f);
    EXPECT_FLOAT_EQ(random->bounds[0].y, 1.2f);
    core::ObjectRef controller = engine.Find("Controller");
    // The scene gives the source pitch 1.0, so 0.95 can only have come from the spy's answer.
    EXPECT_FLOAT_EQ(controller->Get<core::SoundSource>()->pitch, 0.95f);

    // A later one-shot on the same source, with no draw of its own, plays at that pitch too.
    engine.Find("Nav")->GetScript<Zevrana::ZEVLoadLevel>()->LoadLevel();
    auto shots = OneShots(engine);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].clip.key, "ding");
    EXPECT_EQ(shots[1].clip.key, "muat");
    for (const auto& shot : shots) {
        EXPECT_EQ(shot.source, controller);
        EXPECT_FLOAT_EQ(shot.pitch, 0.95f);
    }
    // Still the one draw made at load: the second sound got its 0.95 from the source, not from a
    // new draw.
    EXPECT_EQ(random->bounds.size(), 1u);
}

TEST_F(PlaySoundTest, QuizSoundPlaysOnceWhenItsObjectIsFirstShownAndOnlyWithPlayOnStart) {
    ASSERT_TRUE(LoadSceneText(engine, "QB_Game1", R"({"objects": [
        {"name": "Controller", "tag": "GameController", "sound": {}},
        {"name": "Quiet", "scripts": [{"type": "ZEVPlaySound", "fields": {"sound": "ding", "playOnStart": false}}]},
        {"name": "Later", "active": false, "scripts": [{"type": "ZEVPlaySound", "fields": {"sound": "ding"}}]}]})"));
    // Quiet is shown but has playOnStart off, and Later is hidden, so neither may play however
    // many frames pass.
    StepFrames(engine, 3);
    EXPECT_TRUE(OneShots(engine).empty());
    EXPECT_TRUE(random->bounds.empty());
    // Later is picked as the last root of the scene; the name check stops the test if that order
    // changes.
    core::Object* later = engine.GetWorld().SceneRoots().back();
    ASSERT_EQ(later->Name(), "Later");
    later->SetActive(true);
    StepFrames(engine, 2);
    // A second enable. The count below stays at 1, so the sound belongs to the first showing and
    // not to each enable, unlike the word game's script.
    later->SetActive(false);
    later->SetActive(true);
    StepFrames(engine, 2);
    EXPECT_EQ(OneShots(engine).size(), 1u);
}

TEST_F(PlaySoundTest, NothingPlaysAndNothingIsDrawnWhenTheClipTagObjectOrSourceIsMissing) {
    struct Case {
        const char* what;
        const char* fields;
        const char* controller;
    };
    // Each case lacks one link of the chain from clip to source and has the rest in place. In the
    // empty tag case the controller's own tag is empty too, so a lookup that searched for "" could
    // wrongly match it.
    const Case cases[] = {
        {"no clip", R"({})", R"({"name": "Controller", "tag": "GameController", "sound": {}})"},
        {"empty tag", R"({"sound": "ding", "soundSourceTag": ""})", R"({"name": "Controller", "tag": "", "sound": {}})"},
        {"no tagged object", R"({"sound": "ding"})", R"({"name": "Controller", "sound": {}})"},
        {"no sound source", R"({"sound": "ding"})", R"({"name": "Controller", "tag": "GameController"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(LoadSceneText(engine, "QB_Game1", std::string(R"({"objects": [)") + c.controller +
                                                          R"(, {"name": "Effect", "scripts": [{"type": "ZEVPlaySound", "fields": )" +
                                                          c.fields + "}]}]}"));
        engine.Step(0.02f);
        // The whole history is checked, not just one-shots, and the log as well: a missing link is
        // passed over without a message.
        EXPECT_TRUE(engine.SoundHistory().empty());
        EXPECT_TRUE(random->bounds.empty());
        EXPECT_TRUE(engine.GetLog().Lines().empty());
    }
}

class WordPlaySoundTest : public PlaySoundTest {
protected:
    // `fields` is pasted in as JSON, so it must be a complete object. Hint sits under Panel so
    // that it can be enabled again through its parent, and Other's button reaches the script by
    // path and operation name. A failed ASSERT here leaves only this helper, not the calling test.
    void Load(const std::string& fields) {
        ASSERT_TRUE(LoadSceneText(engine, "QB_GameWord", R"({"objects": [
            {"name": "Speaker", "tag": "Sound", "sound": {"pitch": 1.3}},
            {"name": "Panel", "children": [
              {"name": "Hint", "button": {}, "scripts": [{"type": "DORPlaySound", "fields": )" + fields + R"(}]}]},
            {"name": "Other", "button": {"onClick": [{"target": "Panel/Hint", "script": "DORPlaySound", "op": "PlaySound"}]}}]})"));
        panel = engine.Find("Panel");
        hint = engine.Find("Panel/Hint");
    }
    // Calls the button directly, with no tap position or hit test, so the scene needs no rects or
    // images.
    void Click(core::ObjectRef o) { o->Get<core::Button>()->Click(engine.GetLog()); }
    core::ObjectRef panel, hint;
};

TEST_F(WordPlaySoundTest, PlaysOnEveryEnableWithPlayOnStart) {
    Load(R"({"sound": "ding", "playOnStart": true})");
    EXPECT_EQ(OneShots(engine).size(), 1u);
    StepFrames(engine, 2);
    panel->SetActive(false);
    panel->SetActive(true);
    hint->SetActive(false);
    hint->SetActive(true);
    // One at load, one when the parent is shown again and one when Hint itself is: 1 + 1 + 1 = 3.
    // No frame is stepped after the last two, so the sound starts in the enable itself.
    EXPECT_EQ(OneShots(engine).size(), 3u);
}

TEST_F(WordPlaySoundTest, PlaysOnClicksOfItsButtonWhateverPlayOnClickSays) {
    // The first round leaves playOnClick at its default, the second sets it to false; both must
    // play on clicks.
    for (const char* fields : {R"({"sound": "ding"})", R"({"sound": "ding", "playOnClick": false})"}) {
        SCOPED_TRACE(fields);
        Load(fields);
        // Both rounds share one engine, so shots already in its history are counted first. If the
        // first round's two are still there, `before` is 2 and 4 are expected.
        const std::size_t before = OneShots(engine).size();
        Click(hint);
        Click(hint);
        auto shots = OneShots(engine);
        ASSERT_EQ(shots.size(), before + 2);
        // Drops the earlier shots so that shots[0] is this round's first click.
        shots.erase(shots.begin(), shots.begin() + static_cast<std::ptrdiff_t>(before));
        // No pitch of its own: the source's stays.
        EXPECT_EQ(shots[0].source, engine.Find("Speaker"));
        EXPECT_FLOAT_EQ(shots[0].pitch, 1.3f);
        EXPECT_FLOAT_EQ(engine.Find("Speaker")->Get<core::SoundSource>()->pitch, 1.3f);
    }
}

TEST_F(WordPlaySoundTest, OtherButtonsReachItByNameAndShowingItAgainAddsNoSecondHandler) {
    Load(R"({"sound": "ding"})");
    StepFrames(engine, 1);
    panel->SetActive(false);
    panel->SetActive(true);
    StepFrames(engine, 1);
    // Hiding and showing enables the script a second time, yet the listener is added at scene
    // start, so there is still one and a click would not sound twice.
    EXPECT_EQ(hint->Get<core::Button>()->RuntimeListenerCount(), 1u);
    Click(engine.Find("Other"));
    // The single shot is Other's click: without playOnStart in the fields, neither loading nor
    // showing the panel again played anything.
    EXPECT_EQ(OneShots(engine).size(), 1u);
    // The word game's script makes no random draw, even when it plays.
    EXPECT_TRUE(random->bounds.empty());
}

}  // namespace
