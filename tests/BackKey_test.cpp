// The Cancel input (Escape, a phone's back key, a pad's B) on the shipped screens: a level-select
// screen and the progress screen go back to the start menu, a quiz opens its pause screen and a
// second press resumes, the pause screen's buttons restart or leave with the game's time running
// again, the category wheel goes back to the quiz's levels.
#include <gtest/gtest.h>

#include "core/testing/EngineFixture.hpp"
#include "services/ZEVLoadLevel.hpp"
#include "tests/ContentEngine.hpp"

namespace {

class BackKeyTest : public e2e::ContentEngineTest {
protected:
    bool Shown(const std::string& path) {
        core::Object* o = core::testing::ObjectAt(engine, path);
        // A path that finds no object counts as not shown, so the null check must come before the
        // call.
        return o && o->ActiveInHierarchy();
    }
    float TimeScale() { return engine.GetTime().timeScale; }
};

TEST_F(BackKeyTest, ALevelSelectScreenOrTheProgressScreenGoesBackToTheStartMenu) {
    for (const char* scene : {"QB_LevelSelectQuiz", "QB_LevelSelectWord", "QB_LevelSelectWordBA", "QB_LevelSelectSame",
                              "QB_LevelSelectDiff", "QB_LevelSelectGambar", "QB_Progress"}) {
        ASSERT_TRUE(Load(scene));
        Press("Cancel");
        // The return is not expected at once: a second of frames lets the scene change finish
        // before the name is read.
        Seconds(1.0f);
        EXPECT_EQ(engine.SceneName(), "QB_StartMenu") << scene;
    }
}

TEST_F(BackKeyTest, AQuizPausesOnCancelAndResumesOnTheNextWithItsClockStopped) {
    for (const char* scene : {"QB_Game1", "QB_GameVertical"}) {
        ASSERT_TRUE(Load(scene));
        // The start button is tapped only where the path finds one, so one body serves both
        // scenes.
        if (core::Object* start = core::testing::ObjectAt(engine, "Canvas/StartCanvas/ButtonStart")) Tap(*start);
        Seconds(1.0f);
        ASSERT_FALSE(Shown("Canvas/PauseScreen")) << scene;
        Press("Cancel");
        EXPECT_TRUE(Shown("Canvas/PauseScreen")) << scene;
        EXPECT_FALSE(Shown("Canvas/ButtonJeda")) << scene;
        EXPECT_EQ(TimeScale(), 0.0f) << scene;
        // With the time scale at 0 the game clock must not move at all, hence the exact comparison
        // after two more seconds of frames.
        const double before = engine.GetTime().time;
        Seconds(2.0f);
        EXPECT_EQ(engine.GetTime().time, before) << scene;
        Press("Cancel");
        EXPECT_FALSE(Shown("Canvas/PauseScreen")) << scene;
        EXPECT_TRUE(Shown("Canvas/ButtonJeda")) << scene;
        EXPECT_EQ(TimeScale(), 1.0f) << scene;
    }
}

TEST_F(BackKeyTest, ThePauseScreenRestartsOrLeavesWithTimeRunning) {
    struct Case {
        const char* button;
        const char* scene;
    } cases[] = {{"ButtonUlang", "QB_Game1"}, {"ButtonMenu", "QB_LevelSelectQuiz"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Load("QB_Game1"));
        Tap(*core::testing::ObjectAt(engine, "Canvas/ButtonJeda"));
        ASSERT_TRUE(Shown("Canvas/PauseScreen"));
        // Restarting loads QB_Game1 again, so its name alone would not prove anything; the load
        // count has to rise as well.
        const std::uint64_t loads = engine.SceneLoads();
        Tap(*core::testing::ObjectAt(engine, std::string("Canvas/PauseScreen/") + c.button));
        Seconds(1.0f);
        EXPECT_EQ(engine.SceneName(), c.scene) << c.button;
        EXPECT_GT(engine.SceneLoads(), loads) << c.button;
        // Opening the pause screen stops time, so a scale of 1 here shows that leaving it by a
        // button also restored the time.
        EXPECT_EQ(TimeScale(), 1.0f) << c.button;
    }
}

TEST_F(BackKeyTest, ThePortraitQuizsStartScreenGoesBack) {
    ASSERT_TRUE(Load("QB_GameVertical"));
    ASSERT_TRUE(Shown("Canvas/StartCanvas/ButtonKembali"));
    // The expected scene is read from the button's own script, so the test follows the scene data.
    // It is copied into a string before the press, because the button belongs to the scene that is
    // about to be replaced.
    const std::string to = core::testing::ObjectAt(engine, "Canvas/ButtonKembali")
                               ->GetScript<Zevrana::ZEVLoadLevel>()->levelName;
    Press("Cancel");
    Seconds(1.0f);
    EXPECT_EQ(engine.SceneName(), to);
}

TEST_F(BackKeyTest, TheCategoryWheelGoesBackToTheQuizLevels) {
    ASSERT_TRUE(Load("QB_GameKategori"));
    ASSERT_TRUE(Shown("CategoryWheel/ButtonKembali"));
    Press("Cancel");
    Seconds(1.0f);
    EXPECT_EQ(engine.SceneName(), "QB_LevelSelectQuiz");
}

}  // namespace
