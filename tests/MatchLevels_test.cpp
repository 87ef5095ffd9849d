// The matching levels on the real scene files: every level won and lost by the binary's
// autoplayer, and in the engine a same-meaning, an opposite and a picture level won tap by tap
// opening level 2, a game lost by wrong pairs, pause and resume, the cursor on a handheld.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/Engine.hpp"
#include "core/testing/EngineFixture.hpp"
#include "matching/KUVGameController.hpp"
#include "tests/ContentEngine.hpp"
#include "tests/Process.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::kContent;
using e2e::LastLine;
using e2e::ReadFile;
using e2e::RunBijak;
using e2e::TempDir;
using Json = nlohmann::json;
using Kuvesta::KUVGameController;

// Collects the scene names that become the test parameters. The prefix QB_GameTextText also takes
// in the QB_GameTextTextD levels, so two prefixes cover three families. The names are sorted
// because a directory iterator gives its entries in no fixed order.
std::vector<std::string> MatchScenes() {
    std::vector<std::string> names;
    for (const auto& f : fs::directory_iterator(kContent + "/scenes")) {
        const std::string name = f.path().stem().string();
        if (name.rfind("QB_GameTextText", 0) == 0 || name.rfind("QB_GameGambar", 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Only an object that is shown and has a text counts, so a hidden one gives the marker below, and
// a failed comparison then says that the screen was not up.
std::string ShownText(const Json& dump, const std::string& path) {
    for (const auto& o : dump["objects"]) {
        if (o["path"] == path && o["shown"] == true && o.contains("text")) return o["text"];
    }
    return "<not shown>";
}

// ---- every level, played by the binary's autoplayer ----

class MatchAutoplayTest : public ::testing::TestWithParam<std::string> {};

TEST_P(MatchAutoplayTest, MatchingEveryPairWinsEnoughToOpenTheNextLevelAndWrongPairsLose) {
    const std::string scene = GetParam();
    TempDir dir;
    // The seed is fixed so that each run of a level is given the same one, and the data directory
    // is new, so no earlier best score can stand in for this run's.
    auto won = RunBijak({"--headless", "--data-dir", dir.File("data"), "--seed", "5", "--scene", scene, "--autoplay",
                         "win", "--dump", dir.File("win.json")});
    ASSERT_EQ(won.exitCode, 0) << won.err;
    const std::string verdict = LastLine(won.out);
    ASSERT_EQ(verdict.rfind("result: victory score=", 0), 0u) << verdict;
    // The prefix check above guarantees an equals sign, and the first one belongs to the score.
    // std::stof stops at the first character that is not part of a number, so text after the score
    // does no harm.
    const float score = std::stof(verdict.substr(verdict.find('=') + 1));
    EXPECT_GE(score, 1500.0f) << verdict;
    Json dump = Json::parse(ReadFile(dir.File("win.json")));
    EXPECT_EQ(dump["prefs"][scene + "HighScore"].get<float>(), score);
    EXPECT_EQ(ShownText(dump, "Canvas/Victory/TextTitle"), "Tahniah");

    // A second data directory keeps the win's best score out of this run; the expected highscore=0
    // depends on it.
    auto lost = RunBijak({"--headless", "--data-dir", dir.File("data2"), "--seed", "5", "--scene", scene,
                          "--autoplay", "lose", "--dump", dir.File("lose.json")});
    ASSERT_EQ(lost.exitCode, 0) << lost.err;
    EXPECT_EQ(LastLine(lost.out), "result: gameover score=0 highscore=0");
    EXPECT_EQ(ShownText(Json::parse(ReadFile(dir.File("lose.json"))), "Canvas/GameOver/TextTitle"), "Tamat");
}

// The scene name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Match, MatchAutoplayTest, ::testing::ValuesIn(MatchScenes()),
                         [](const auto& info) { return info.param; });

// ---- the levels in the engine, tap by tap ----

class MatchPlayTest : public e2e::ContentEngineTest {
protected:
    // Hides the base Load, so the call inside has to be qualified or it would call itself. Each
    // call points c at the controller of the new scene.
    KUVGameController& Load(const std::string& scene) {
        ContentEngineTest::Load(scene);
        c = engine.Find("Controller")->GetScript<KUVGameController>();
        return *c;
    }
    // Plays by position: the two halves of a pair sit next to each other in pairsArray, at 0 and
    // 1, 2 and 3, and so on. The limit of 20 levels turns a game that never ends into a failed
    // assertion instead of a hang. The function returns void because the ASSERT macros need that.
    void WinLevel(const std::string& scene) {
        auto& game = Load(scene);
        for (int level = 0; level < 20 && !game.isGameOver; ++level) {
            // Written as i + 1 < size() because size() - 1 would wrap round to a huge number on an
            // empty array.
            for (std::size_t i = 0; i + 1 < game.pairsArray.size(); i += 2) {
                if (!game.pairsArray[i]) continue;
                const float score = game.score;
                Tap(*game.pairsArray[i]);
                Tap(*game.pairsArray[i + 1]);
                ASSERT_EQ(game.score, score + game.bonusPerLevel) << scene << ": a pair did not match";
            }
            // Gives the level change time to put the next pairs into pairsArray before the loop
            // starts again at index 0.
            Seconds(0.7f);
        }
        Seconds(1.0f);
        ASSERT_TRUE(game.victoryCanvas->ActiveInHierarchy()) << scene;
    }
    KUVGameController* c = nullptr;
};

TEST_F(MatchPlayTest, EachKindOfLevelWonTapByTapStoresItsBestAndOpensLevelTwo) {
    struct Case {
        const char* scene;
        const char* menu;
    } cases[] = {{"QB_GameTextText", "QB_LevelSelectSame"},
                 {"QB_GameTextTextD", "QB_LevelSelectDiff"},
                 {"QB_GameGambar", "QB_LevelSelectGambar"}};
    for (const auto& k : cases) {
        WinLevel(k.scene);
        EXPECT_GE(c->score, 1500.0f) << k.scene;
        EXPECT_GE(c->currentLevel, 3) << k.scene;  // at least two level changes
        // The key is the scene name plus HighScore. The score is read through c here, before the
        // level-select screen replaces the scene.
        EXPECT_EQ(engine.Prefs().GetFloat(std::string(k.scene) + "HighScore"), c->score);
        ASSERT_TRUE(engine.LoadSceneNow(k.menu)) << k.menu;
        Frames(2);
        // Button2 open and Button3 closed together show that one win opens just the next level.
        EXPECT_TRUE(engine.Find("Button2")->Get<core::Button>()->interactable) << k.menu;
        EXPECT_FALSE(engine.Find("Button3")->Get<core::Button>()->interactable) << k.menu;
    }
}

TEST_F(MatchPlayTest, WrongPairsTakeTheClockAwayAndTheGameEnds) {
    auto& game = Load("QB_GameTextTextD");
    int wrong = 0;
    while (!game.isGameOver && wrong < 200) {
        const float left = game.timeLeft;
        Tap(*game.pairsArray[0]);
        Tap(*game.pairsArray[2]);  // two first halves: never a pair
        // A one-sided bound: the penalty is 3 seconds, the 0.1 leaves room for rounding, and time
        // that runs during the taps only lowers the clock further.
        EXPECT_LT(game.timeLeft, left - 2.9f);
        ++wrong;
    }
    Seconds(1.0f);
    EXPECT_TRUE(game.gameOverCanvas->ActiveInHierarchy());
    EXPECT_EQ(game.gameOverCanvas->Find("TextTitle")->Get<core::Text>()->text, "Tamat");
    EXPECT_EQ(game.score, 0.0f);
    // At 3 seconds each, 21 wrong pairs already account for 63 seconds.
    EXPECT_GT(wrong, 20);  // the 3 seconds a wrong pair costs, against the clock of the level
}

TEST_F(MatchPlayTest, CancelPausesBehindThePauseScreenAndItsButtonResumes) {
    auto& game = Load("QB_GameGambar");
    Tap(*game.pairsArray[0]);
    Tap(*game.pairsArray[1]);
    Press("Cancel");
    EXPECT_TRUE(game.isPaused);
    ASSERT_TRUE(engine.Find("Canvas/PauseScreen"));
    const float left = game.timeLeft;
    // The clock is compared exactly after a further second, so even one frame of play behind the
    // pause screen would fail the test.
    Press("Cancel");  // only the screen's own button resumes
    Seconds(1.0f);
    EXPECT_EQ(game.timeLeft, left);
    core::testing::TapCentre(engine, *engine.Find("Canvas/PauseScreen/ButtonSambung"));
    Frames(30);
    EXPECT_FALSE(game.isPaused);
    EXPECT_FALSE(engine.Find("Canvas/PauseScreen"));
    EXPECT_LT(game.timeLeft, left);
}

TEST_F(MatchPlayTest, OnAHandheldTheCursorNeverShows) {
    // Set before the scene loads, so that its scripts find a handheld from their first frame.
    engine.GetInput().deviceKind = core::DeviceKind::Handheld;
    auto& game = Load("QB_GameTextText");
    engine.GetInput().SetAxis("Horizontal", 1.0f);
    Frames(5);
    EXPECT_FALSE(game.cursor);
    EXPECT_FALSE(engine.Find("Canvas/Cursor"));
}

}  // namespace
