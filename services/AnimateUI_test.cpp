// The quiz's intro animator: an intro driven by the real clock while the game is paused, restarts
// on each showing, the clip that is posed and the one whose length ends it, and missing parts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Animation.hpp"
#include "core/Engine.hpp"
#include "core/testing/EngineFixture.hpp"
#include "services/RegisterSelectionAndAnimation.hpp"
#include "services/ZEVAnimateUI.hpp"

namespace {

using ::testing::ElementsAre;
using core::testing::LoadSceneText;

// Menus start hidden; the intro grows Menu's width from 0 to 1 over half a second.
const char* const kScene = R"({"objects": [
    {"name": "Menu", "active": false,
     "animation": {"clips": ["UI/MenuIn"], "defaultClip": "UI/MenuIn", "playAutomatically": false},
     "scripts": [{"type": "ZEVAnimateUI", "fields": {"introAnimation": "UI/MenuIn"}}]},
    {"name": "Manual", "active": false,
     "animation": {"clips": ["UI/MenuIn"], "defaultClip": "UI/MenuIn", "playAutomatically": false},
     "scripts": [{"type": "ZEVAnimateUI", "fields": {"introAnimation": "UI/MenuIn", "playOnEnabled": false}}]},
    {"name": "Longer", "active": false,
     "animation": {"clips": ["UI/MenuIn", "UI/Glow"], "defaultClip": "UI/Glow", "playAutomatically": false},
     "scripts": [{"type": "ZEVAnimateUI", "fields": {"introAnimation": "UI/MenuIn"}}]},
    {"name": "NoClip", "active": false,
     "animation": {"clips": ["UI/MenuIn"], "defaultClip": "UI/MenuIn", "playAutomatically": false},
     "scripts": [{"type": "ZEVAnimateUI"}]},
    {"name": "NoPlayer", "active": false,
     "scripts": [{"type": "ZEVAnimateUI", "fields": {"introAnimation": "UI/MenuIn"}}]}]})";

class AnimateUITest : public ::testing::Test {
protected:
    AnimateUITest() : engine(Services()) {
        services::RegisterSelectionAndAnimation(engine.Scripts());
        AddClip("UI/MenuIn", R"({"length": 0.5, "curves": [{"property": "scale.x", "keys": [[0, 0], [0.5, 1]]}]})");
        AddClip("UI/Glow", R"({"length": 1, "curves": [{"property": "rotation", "keys": [[0, 0], [1, 90]]}]})");
        EXPECT_TRUE(LoadSceneText(engine, "QB_StartMenu", kScene));
        // The game is paused throughout unless a test says otherwise; a first second of real time
        // passes before anything is shown.
        engine.GetTime().timeScale = 0.0f;
        Frame(1.0);
    }
    core::EngineServices Services() {
        core::EngineServices s;
        s.realClock = [this] { return wall; };
        return s;
    }
    void AddClip(const std::string& key, const char* json) {
        engine.GetResources().AddClip(key, core::AnimationClip::Parse(key, core::Json::parse(json), key));
    }
    // One frame in which `realSeconds` pass on the wall clock; the frame time itself is short, so
    // an intro that went by frame time would hardly move.
    void Frame(double realSeconds) {
        wall += realSeconds;
        engine.Step(0.02f);
    }
    core::Object& Show(const char* name) {
        core::Object* found = nullptr;
        for (core::Object* root : engine.GetWorld().SceneRoots()) {
            if (root->Name() == name) found = root;
        }
        found->SetActive(true);
        return *found;
    }
    static ZEVAnimateUI& Intro(core::Object& o) { return *o.GetScript<ZEVAnimateUI>(); }
    static float Width(core::Object& o) { return o.Rect().localScale.x; }

    double wall = 0.0;
    core::Engine engine;
};

TEST_F(AnimateUITest, ScenesSetTheClipAndTheEnableFlagAndBindingsReachPlayAnimation) {
    const core::ScriptType* type = engine.Scripts().Find("ZEVAnimateUI");
    ASSERT_EQ(type, &ZEVAnimateUI::Type());
    EXPECT_EQ(type->fields.Names(), "introAnimation, playOnEnabled");
    EXPECT_EQ(type->OpNames(), "PlayAnimation");
}

TEST_F(AnimateUITest, AnIntroShownWhileThePauseHoldsRunsToItsEndInItsLengthOfRealTime) {
    core::Object& menu = Show("Menu");
    ZEVAnimateUI& intro = Intro(menu);
    EXPECT_TRUE(intro.isAnimating);
    EXPECT_FLOAT_EQ(intro.currentTime, 1.0f);  // the real time when it was shown

    std::vector<float> widths;
    std::vector<bool> running;
    for (int i = 0; i < 6; ++i) {
        Frame(0.125);
        widths.push_back(Width(menu));
        running.push_back(intro.isAnimating);
    }
    // The first frame shows the start, the fourth reaches half a second and shows the end.
    EXPECT_THAT(widths, ElementsAre(0.0f, 0.25f, 0.5f, 1.0f, 1.0f, 1.0f));
    EXPECT_THAT(running, ElementsAre(true, true, true, false, false, false));
    EXPECT_FLOAT_EQ(intro.animationTime, 0.5f);
    EXPECT_FLOAT_EQ(intro.deltaTime, 0.125f);
    EXPECT_FLOAT_EQ(intro.currentTime, 1.5f);
    EXPECT_FLOAT_EQ(intro.previousTime, intro.currentTime);
    EXPECT_DOUBLE_EQ(engine.GetTime().time, 0.0);  // game time stood still all along
}

TEST_F(AnimateUITest, EachShowingStartsTheIntroAgainFromItsStart) {
    core::Object& menu = Show("Menu");
    for (int i = 0; i < 4; ++i) Frame(0.125);
    ASSERT_FALSE(Intro(menu).isAnimating);
    menu.SetActive(false);
    Frame(3.0);  // hidden a while: the time away does not count
    menu.SetActive(true);
    EXPECT_TRUE(Intro(menu).isAnimating);
    EXPECT_FLOAT_EQ(Intro(menu).animationTime, 0.0f);
    Frame(0.125);
    EXPECT_FLOAT_EQ(Width(menu), 0.0f);
    Frame(0.125);
    EXPECT_FLOAT_EQ(Width(menu), 0.25f);
}

TEST_F(AnimateUITest, WithPlayOnEnabledOffOnlyPlayAnimationStartsTheIntro) {
    core::Object& manual = Show("Manual");
    Frame(0.125);
    EXPECT_FALSE(Intro(manual).isAnimating);
    EXPECT_FLOAT_EQ(Width(manual), 1.0f);  // never posed
    EXPECT_EQ(engine.SendMessage(manual.Ref(), "PlayAnimation"), 1);
    EXPECT_TRUE(Intro(manual).isAnimating);
    Frame(0.125);
    EXPECT_FLOAT_EQ(Width(manual), 0.0f);
    for (int i = 0; i < 3; ++i) Frame(0.125);
    EXPECT_FLOAT_EQ(Width(manual), 1.0f);
    EXPECT_FALSE(Intro(manual).isAnimating);
}

TEST_F(AnimateUITest, TheIntroClipIsPosedAndTheDefaultClipsLengthEndsTheIntro) {
    // Intro of half a second, default clip of one second.
    core::Object& longer = Show("Longer");
    std::vector<float> widths;
    std::vector<bool> running;
    for (int i = 0; i < 5; ++i) {
        Frame(0.25);
        widths.push_back(Width(longer));
        running.push_back(Intro(longer).isAnimating);
    }
    EXPECT_THAT(widths, ElementsAre(0.0f, 0.5f, 1.0f, 1.0f, 1.0f));
    EXPECT_THAT(running, ElementsAre(true, true, true, false, false));
    EXPECT_FLOAT_EQ(longer.Get<core::AnimationPlayer>()->State("MenuIn")->time, 1.0f);
}

TEST_F(AnimateUITest, WithoutAnIntroClipOrAPlayerNothingHappens) {
    for (const char* name : {"NoClip", "NoPlayer"}) {
        SCOPED_TRACE(name);
        core::Object& o = Show(name);
        engine.SendMessage(o.Ref(), "PlayAnimation");
        Frame(0.125);
        EXPECT_FALSE(Intro(o).isAnimating);
        EXPECT_FLOAT_EQ(Width(o), 1.0f);
    }
    // A player taken away while its intro runs ends the intro.
    core::Object& menu = Show("Menu");
    Frame(0.125);
    ASSERT_TRUE(Intro(menu).isAnimating);
    menu.Remove<core::AnimationPlayer>();
    Frame(0.125);
    EXPECT_FALSE(Intro(menu).isAnimating);
    EXPECT_TRUE(engine.GetLog().Lines().empty());
}

}  // namespace
