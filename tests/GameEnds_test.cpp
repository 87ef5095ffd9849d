// The end screens of every game controller: the same titles, score lines and best-score key
// whichever game ends, a better score stored and a worse one not; in relaxed play, the best of
// relaxed play, under its own key.
#include <gtest/gtest.h>

#include "app/Scripts.hpp"
#include "core/NumberText.hpp"
#include "core/testing/EngineFixture.hpp"
#include "matching/KUVGameController.hpp"
#include "quiz/ZEVGameController.hpp"
#include "services/RelaxedPlay.hpp"
#include "words/DORGameController.hpp"

namespace {

// A run of JSON objects with no brackets around it and no comma at the end, since Load places it
// inside the objects array and adds the comma itself. Both screens use the same child names, so a
// test reaches either by changing the first part of the path.
const char* const kEndScreens = R"(
  {"name": "GameOver", "active": false, "children": [{"name": "TextTitle", "text": {}}, {"name": "ScoreTexts", "children": [
    {"name": "TextScore", "text": {}}, {"name": "TextHighScore", "text": {}}]}]},
  {"name": "Victory", "active": false, "children": [{"name": "TextTitle", "text": {}}, {"name": "ScoreTexts", "children": [
    {"name": "TextScore", "text": {}}, {"name": "TextHighScore", "text": {}}]}]},
  {"name": "Start", "active": false})";

// What GameEndTest needs to know of one game: the controller, the fields its scene must set and
// where its score lives. Here the score belongs to a player, so Fields has to list one or
// players[0] would not exist.
struct Quiz {
    using Controller = Zevrana::ZEVGameController;
    static std::string Fields() { return R"("players": [{"name": "Ali"}], "numberOfPlayers": 1, "startCanvas": "Start")"; }
    static void SetScore(Controller& c, float score) { c.players[0].score = score; }
};

struct Word {
    using Controller = Dorlune::DORGameController;
    static std::string Fields() { return R"("randomizeList": false, "startCanvas": "Start")"; }
    static void SetScore(Controller& c, float score) { c.score = score; }
};

struct Match {
    using Controller = Kuvesta::KUVGameController;
    static std::string Fields() { return R"("randomizePairs": false)"; }
    static void SetScore(Controller& c, float score) { c.score = score; }
};

template <class Game>
class GameEndTest : public ::testing::Test {
protected:
    GameEndTest() { app::RegisterScripts(engine.Scripts()); }
    typename Game::Controller& Load() {
        const std::string type = Game::Controller::Type().name;
        // The type name comes from the controller itself, so one scene text serves the three
        // games. ASSERT_TRUE would not compile in a function that returns a reference.
        EXPECT_TRUE(core::testing::LoadSceneText(engine, "QB_GameUji", std::string(R"({"objects": [)") + kEndScreens +
                                                 R"(, {"name": "Controller", "tag": "GameController", "scripts": [{"type": ")" + type +
                                                 R"(", "fields": {"gameOverCanvas": "GameOver", "victoryCanvas": "Victory",
                                                 )" + Game::Fields() + "}}]}]}"))
            << engine.GetLog().Lines().back().text;
        return *engine.Find("Controller")->template GetScript<typename Game::Controller>();
    }
    // The scene loaded, the score set and the game ended one way or the other, its end screen up.
    typename Game::Controller& EndWith(bool victory, float score) {
        // A fresh scene for each ending, with a controller whose isGameOver was not set by the
        // last one; the engine and its preferences stay, so a best score carries over.
        auto& c = Load();
        core::testing::StepFrames(engine, 1);
        // Set after the first frame, so nothing done at start can overwrite the score.
        Game::SetScore(c, score);
        c.StartRoutine(victory ? c.Victory(0.0f) : c.GameOver(0.0f));
        core::testing::StepFrames(engine, 2);
        return c;
    }
    std::string TextOf(const std::string& path) { return core::testing::TextAt(engine, path); }
    core::Engine engine;
};

using Games = ::testing::Types<Quiz, Word, Match>;
TYPED_TEST_SUITE(GameEndTest, Games);

TYPED_TEST(GameEndTest, BothEndingsShowTheirTitleAndScoresAndKeepTheBestUnderTheScenesKey) {
    // The rows build on each other through the stored best: 900 is the first, 1500 replaces it,
    // then 700 from a victory and 1200 from a defeat both leave 1500. Reordering them changes the
    // expected values.
    struct Case {
        bool victory;
        float score;
        const char* title;
        float stored;
    } cases[] = {{false, 900, "Tamat", 900}, {true, 1500, "Tahniah", 1500}, {true, 700, "Tahniah", 1500},
                 {false, 1200, "Tamat", 1500}};
    for (const auto& k : cases) {
        auto& c = this->EndWith(k.victory, k.score);
        const std::string screen = k.victory ? "Victory" : "GameOver";
        EXPECT_TRUE(c.isGameOver);
        EXPECT_EQ(this->TextOf(screen + "/TextTitle"), k.title);
        EXPECT_EQ(this->TextOf(screen + "/ScoreTexts/TextScore"), "Skor " + core::FormatNumber(k.score));
        EXPECT_EQ(this->TextOf(screen + "/ScoreTexts/TextHighScore"), "Skor Tertinggi " + core::FormatNumber(k.stored));
        // The key is the scene's name, QB_GameUji from Load, followed by HighScore.
        EXPECT_EQ(this->engine.Prefs().GetFloat("QB_GameUjiHighScore"), k.stored) << k.score;
    }
}

TYPED_TEST(GameEndTest, InRelaxedPlayTheEndScreenShowsAndKeepsTheRelaxedBestAndLeavesTheNormalOne) {
    services::SetRelaxedPlay(this->engine, true);
    this->engine.Prefs().SetFloat("QB_GameUjiHighScore", 1500);
    // 800 is kept although the normal best is 1500, which shows the two are not compared; 600
    // leaves it, and 2000 beats both bests yet replaces the relaxed one alone.
    struct Case {
        bool victory;
        float score;
        float best;  // shown and kept for relaxed play
    } cases[] = {{true, 800, 800}, {false, 600, 800}, {true, 2000, 2000}};
    for (const auto& k : cases) {
        this->EndWith(k.victory, k.score);
        const std::string screen = k.victory ? "Victory" : "GameOver";
        EXPECT_EQ(this->TextOf(screen + "/ScoreTexts/TextHighScore"), "Skor Tertinggi " + core::FormatNumber(k.best));
        EXPECT_EQ(this->engine.Prefs().GetFloat("QB_GameUjiHighScoreSantai"), k.best) << k.score;
        EXPECT_EQ(this->engine.Prefs().GetFloat("QB_GameUjiHighScore"), 1500.0f) << k.score;
    }
}

}  // namespace
