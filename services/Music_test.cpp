// The background-music scripts: the first music object lives on across scene loads and the ones
// that later scenes bring along step aside, whichever game's script each of them carries.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Engine.hpp"
#include "core/testing/EngineFixture.hpp"
#include "services/RegisterNavigationAndSound.hpp"

namespace {

using core::testing::StepFrames;

// A screen with its own music object carrying the given music script.
std::string ScreenWithMusic(const std::string& musicType, const std::string& screenObject) {
    // Both arguments are spliced into the JSON as they are, so they must be plain names without
    // quotes or backslashes. The clip key matches the sound that MusicTest registers.
    return R"({"objects": [
        {"name": ")" + screenObject + R"("},
        {"name": "Music", "tag": "Music", "sound": {"clip": "lagu", "loop": true, "playOnAwake": true},
         "scripts": [{"type": ")" + musicType + R"("}]}]})";
}

class MusicTest : public ::testing::Test {
protected:
    // Runs before a test loads its first scene, so the script types and the clip named in the
    // scene text are already registered by then.
    MusicTest() {
        services::RegisterNavigationAndSound(engine.Scripts());
        engine.GetResources().Add(core::AssetKind::Sound, "lagu", {{}, 120.0f});
    }
    // Loads as a button would: at the end of a frame, then one more frame for the removals.
    void MoveTo(const std::string& scene) {
        engine.LoadScene(scene);
        StepFrames(engine, 2);
        ASSERT_EQ(engine.SceneName(), scene);
    }
    // Counts Play events from every source in the engine's history, so a music object that started
    // to play and was then removed still shows up in the total.
    int Plays() const {
        int plays = 0;
        for (const auto& e : engine.SoundHistory()) plays += e.kind == core::SoundEvent::Kind::Play;
        return plays;
    }

    core::Engine engine;
};

struct Journey {
    std::string menuMusic;
    std::string levelMusic;
    friend void PrintTo(const Journey& j, std::ostream* os) { *os << j.menuMusic << " then " << j.levelMusic; }
};

// Each pair names the music script of the menu scene and that of the level scene. Three pairs stay
// within one game and three cross from one game to another.
class MusicAcrossFamiliesTest : public MusicTest, public ::testing::WithParamInterface<Journey> {};

INSTANTIATE_TEST_SUITE_P(Pairs, MusicAcrossFamiliesTest,
                         ::testing::Values(Journey{"ZEVGlobalMusic", "ZEVGlobalMusic"},
                                           Journey{"DORGlobalMusic", "DORGlobalMusic"},
                                           Journey{"KUVGlobalMusic", "KUVGlobalMusic"},
                                           Journey{"ZEVGlobalMusic", "DORGlobalMusic"},
                                           Journey{"DORGlobalMusic", "KUVGlobalMusic"},
                                           Journey{"KUVGlobalMusic", "ZEVGlobalMusic"}),
                         [](const auto& info) { return info.param.menuMusic + "_to_" + info.param.levelMusic; });

TEST_P(MusicAcrossFamiliesTest, FirstMusicObjectPlaysOnAndTheLaterOnesStepAside) {
    engine.GetResources().AddSceneText("QB_StartMenu", ScreenWithMusic(GetParam().menuMusic, "Menu"));
    engine.GetResources().AddSceneText("QB_Game1", ScreenWithMusic(GetParam().levelMusic, "Level"));
    ASSERT_TRUE(engine.LoadSceneNow("QB_StartMenu"));
    // Lets the track run for a while, so that the position noted below comes from music already
    // under way.
    StepFrames(engine, 10);
    core::ObjectRef first = engine.FindWithTag("Music");
    ASSERT_TRUE(first);
    core::SoundSource* track = first->Get<core::SoundSource>();
    ASSERT_TRUE(track->IsPlaying());
    const float position = track->Time();

    // Out to a level, back to the menu and into the level again.
    for (const char* scene : {"QB_Game1", "QB_StartMenu", "QB_Game1"}) {
        SCOPED_TRACE(scene);
        MoveTo(scene);
        std::vector<core::ObjectRef> music = engine.FindAllWithTag("Music");
        // The scene just loaded brought a music object of its own, so a count of one means that
        // the newcomer is gone, and the next check that the survivor is the original.
        ASSERT_EQ(music.size(), 1u);
        EXPECT_EQ(music[0], first);
        // A restart on the same source would raise this count to two even though the object itself
        // had survived.
        EXPECT_EQ(track->PlayCount(), 1u);
        EXPECT_TRUE(track->IsPlaying());
    }
    EXPECT_GT(track->Time(), position);
    // Covers the removed objects as well: had one of the three newcomers started its clip on
    // waking, the total would be above one.
    EXPECT_EQ(Plays(), 1);
}

// The scene in the middle has no music object, so the survivor must last without a newcomer to
// compare itself with. The final check on "Levels" shows that ordinary objects still go with their
// scene.
TEST_F(MusicTest, MusicObjectSurvivesScreensThatHaveNone) {
    engine.GetResources().AddSceneText("QB_StartMenu", ScreenWithMusic("ZEVGlobalMusic", "Menu"));
    engine.GetResources().AddSceneText("QB_LevelSelectQuiz", R"({"objects": [{"name": "Levels"}]})");
    ASSERT_TRUE(engine.LoadSceneNow("QB_StartMenu"));
    core::ObjectRef music = engine.FindWithTag("Music");
    MoveTo("QB_LevelSelectQuiz");
    MoveTo("QB_StartMenu");
    EXPECT_THAT(engine.FindAllWithTag("Music"), ::testing::ElementsAre(music));
    EXPECT_EQ(music->Get<core::SoundSource>()->PlayCount(), 1u);
    EXPECT_FALSE(engine.Find("Levels"));
}

}  // namespace
