// The menu's high-score label and the back key.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/Engine.hpp"
#include "core/testing/EngineFixture.hpp"
#include "progress/Register.hpp"

namespace {

using core::testing::LoadSceneText;
using core::testing::StepFrames;

// Loads small menu scenes into an engine and checks what the scripts leave behind: the label's
// text and the request to quit. Stored scores and key events are set on the engine directly, and
// keys take effect when a frame is stepped. Each test has its own engine, so neither carries over.
class MenuScriptsTest : public ::testing::Test {
protected:
    MenuScriptsTest() { progress::RegisterScripts(engine.Scripts()); }
    core::Engine engine;
};

TEST_F(MenuScriptsTest, LabelShowsTheStoredScoreOfTheVerticalQuiz) {
    struct Case {
        std::optional<float> stored;
        const char* shown;
    };
    const Case cases[] = {{std::nullopt, "0"}, {0.0f, "0"}, {1500.0f, "1500"}, {1234.5f, "1234.5"}, {12.25f, "12.25"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // The cases share one engine, so a score left by an earlier case has to go before one
        // without a stored score can be tested, in whatever order they stand.
        engine.Prefs().DeleteKey("QB_GameVerticalHighScore");
        if (c.stored) engine.Prefs().SetFloat("QB_GameVerticalHighScore", *c.stored);
        // The label named in the scene is replaced by the one named "HighScore".
        ASSERT_TRUE(LoadSceneText(engine, "QB_StartMenu", R"({"objects": [
            {"name": "Title", "text": {"text": "Bijak"}},
            {"name": "HighScore", "text": {"text": "-"}},
            {"name": "Menu", "scripts": [{"type": "HighScore", "fields": {"hs": "Title"}}]}]})"));
        EXPECT_EQ(engine.Find("HighScore")->Get<core::Text>()->text, c.shown);
        EXPECT_EQ(engine.Find("Title")->Get<core::Text>()->text, "Bijak");
    }
}

TEST_F(MenuScriptsTest, LabelIsWrittenOnceWhenTheScreenStarts) {
    engine.Prefs().SetFloat("QB_GameVerticalHighScore", 300.0f);
    ASSERT_TRUE(LoadSceneText(engine, "QB_StartMenu", R"({"objects": [
        {"name": "HighScore", "text": {}}, {"name": "Menu", "scripts": [{"type": "HighScore"}]}]})"));
    // Changed after the screen has started: the label must keep 300 through the frames that
    // follow.
    engine.Prefs().SetFloat("QB_GameVerticalHighScore", 900.0f);
    StepFrames(engine, 3);
    EXPECT_EQ(engine.Find("HighScore")->Get<core::Text>()->text, "300");
}

TEST_F(MenuScriptsTest, BackKeyQuitsOnItsReleaseNotWhileHeld) {
    ASSERT_TRUE(LoadSceneText(engine, "QB_StartMenu", R"({"objects": [{"name": "Back", "scripts": [{"type": "HandlingBack"}]}]})"));
    engine.GetInput().PressKey("Escape");
    // Five frames with the key held show that neither the press nor holding it is enough.
    StepFrames(engine, 5);
    EXPECT_FALSE(engine.QuitRequested());
    engine.GetInput().ReleaseKey("Escape");
    engine.Step(0.02f);
    EXPECT_TRUE(engine.QuitRequested());
}

TEST_F(MenuScriptsTest, BackKeyTappedWithinOneFrameQuitsAndOtherKeysDoNot) {
    ASSERT_TRUE(LoadSceneText(engine, "QB_StartMenu", R"({"objects": [{"name": "Back", "scripts": [{"type": "HandlingBack"}]}]})"));
    for (const char* key : {"Space", "Return", "Backspace"}) {
        engine.GetInput().PressKey(key);
        engine.GetInput().ReleaseKey(key);
    }
    // Lets frames pass for the other keys' releases before Escape is tried, so that a quit can be
    // put down to Escape alone.
    StepFrames(engine, 2);
    EXPECT_FALSE(engine.QuitRequested());
    engine.GetInput().PressKey("Escape");
    // Press and release both come before the next frame, so no frame sees the key held; the
    // release must still count.
    engine.GetInput().ReleaseKey("Escape");
    engine.Step(0.02f);
    EXPECT_TRUE(engine.QuitRequested());
}

}  // namespace
