// Relaxed play on the real scene files, for a quiz, a word and a matching level: left alone for
// ten minutes of game time (the first word level's clock runs near six), with the game's prices
// in time paid, a relaxed game is still being played with its timer full, where a normal one has
// ended by time; a relaxed victory keeps its best apart and opens no level.
#include <gtest/gtest.h>

#include <string>

#include "app/Autoplay.hpp"
#include "core/Engine.hpp"
#include "core/NumberText.hpp"
#include "core/testing/EngineFixture.hpp"
#include "matching/KUVGameController.hpp"
#include "quiz/ZEVGameController.hpp"
#include "services/RelaxedPlay.hpp"
#include "tests/ContentEngine.hpp"
#include "words/DORGameController.hpp"

namespace {

using app::autoplay::FindScript;

// A finger's tap at the centre of a shown object, and two frames.
void TapOn(core::Engine& engine, const core::Object* target) {
    ASSERT_TRUE(target) << "not shown on " << engine.SceneName();
    core::testing::TapCentre(engine, *target);
    core::testing::StepFrames(engine, 2);
}

struct Game {
    const char* scene;
    const char* start;        // the button that starts play, none when it starts at once
    const char* endedByTime;  // what shows once the clock has run out
    // The prices the game asks in time, paid by taps: a hint, wrong pairs (the quiz has none).
    void (*payInTime)(core::Engine&);
    float (*timeLeft)(core::Engine&);
    const char* levelSelect;
};

const Game kGames[] = {
    {"QB_Game1", nullptr, "Canvas/Question/Result/TimeUp", [](core::Engine&) {},
     [](core::Engine& e) { return FindScript<Zevrana::ZEVGameController>(e)->timeLeft; }, "QB_LevelSelectQuiz"},
    {"QB_GameWord", "Canvas/StartScreen/ButtonMula", "Canvas/GameOver",
     [](core::Engine& e) { TapOn(e, e.Find("Canvas/ButtonHint").Get()); },
     [](core::Engine& e) { return FindScript<Dorlune::DORGameController>(e)->timeLeft; }, "QB_LevelSelectWord"},
    {"QB_GameTextText", nullptr, "Canvas/GameOver",
     [](core::Engine& e) {
         auto* game = FindScript<Kuvesta::KUVGameController>(e);
         for (int i = 0; i < 5; ++i) {
             TapOn(e, game->pairsArray[0].Get());
             TapOn(e, game->pairsArray[2].Get());  // two first halves: never a pair
         }
     },
     [](core::Engine& e) { return FindScript<Kuvesta::KUVGameController>(e)->timeLeft; }, "QB_LevelSelectSame"},
};

class RelaxedPlayTest : public e2e::ContentEngineTest {
protected:
    bool Shown(const std::string& path) { return static_cast<bool>(engine.Find(path)); }
    // How often the clip was played in this run of the engine.
    int Played(const std::string& clip) {
        int n = 0;
        for (const auto& e : engine.SoundHistory()) n += e.clip.key == clip;
        return n;
    }
};

TEST_F(RelaxedPlayTest, LeftAloneForTenMinutesARelaxedGameIsStillPlayedWithItsTimerFullAndANormalOneEndsByTime) {
    for (const Game& g : kGames) {
        for (bool relaxed : {true, false}) {
            SCOPED_TRACE(std::string(g.scene) + (relaxed ? " relaxed" : " normal"));
            services::SetRelaxedPlay(engine, relaxed);
            ASSERT_TRUE(Load(g.scene));
            if (g.start) TapOn(engine, engine.Find(g.start).Get());
            Seconds(1.0f);  // the first question or tiles are up
            const float full = g.timeLeft(engine);
            const int timeUps = Played("timeup");
            g.payInTime(engine);
            Seconds(600.0f);
            EXPECT_EQ(Shown(g.endedByTime), !relaxed);
            EXPECT_EQ(Played("timeup") - timeUps, relaxed ? 0 : 1);
            EXPECT_EQ(Shown("Canvas/TimerIcon/Santai"), relaxed);
            if (!relaxed) continue;
            EXPECT_FALSE(Shown("Canvas/GameOver") || Shown("Canvas/Victory"));
            EXPECT_EQ(g.timeLeft(engine), full);  // nothing taken off, by the clock or a price
            ASSERT_TRUE(Shown("Canvas/TimerIcon/Bar"));
            EXPECT_EQ(engine.Find("Canvas/TimerIcon/Bar")->Get<core::Image>()->fillAmount, 1.0f);
            EXPECT_EQ(engine.Find("Canvas/TimerIcon/Text")->Get<core::Text>()->text, "");
        }
    }
}

TEST_F(RelaxedPlayTest, ARelaxedVictoryKeepsItsBestApartAndOpensNoLevel) {
    services::SetRelaxedPlay(engine, true);
    for (const Game& g : kGames) {
        SCOPED_TRACE(g.scene);
        ASSERT_TRUE(Load(g.scene));
        app::Autoplayer player(app::Autoplayer::Goal::Win);
        for (int frame = 0; frame < 60 * 60 * 10 && !player.Result(); ++frame) {
            player.BeforeFrame(engine);
            Frames(1);
        }
        ASSERT_TRUE(player.Result());
        ASSERT_EQ(player.Result()->rfind("result: victory score=", 0), 0u) << *player.Result();
        const float score = std::stof(player.Result()->substr(player.Result()->find('=') + 1));
        const std::string normal = std::string(g.scene) + "HighScore";
        EXPECT_EQ(engine.Prefs().GetFloat(normal + "Santai", -1.0f), score);
        EXPECT_FALSE(engine.Prefs().HasKey(normal));
        // Its end screen names the best of relaxed play.
        EXPECT_EQ(core::testing::TextAt(engine, "Canvas/Victory/ScoreTexts/TextHighScore"),
                  "Skor Tertinggi " + core::FormatNumber(score));
        // A score that opens the next level when it is won against the clock.
        engine.Prefs().SetFloat(normal, score);
        ASSERT_TRUE(Load(g.levelSelect));
        EXPECT_TRUE(engine.Find("Button2")->Get<core::Button>()->interactable);
        engine.Prefs().DeleteKey(normal);
        ASSERT_TRUE(Load(g.levelSelect));
        EXPECT_FALSE(engine.Find("Button2")->Get<core::Button>()->interactable);
    }
}

}  // namespace
