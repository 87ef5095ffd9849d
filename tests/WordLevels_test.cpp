// The word levels on the real scene files: every level won and lost by the binary's autoplayer,
// and in the engine a word level and a sentence level won tap by tap, a game lost by time with
// the answer shown, level 2 opened by a win, the hint button, pause and resume, the cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/Engine.hpp"
#include "tests/ContentEngine.hpp"
#include "tests/Process.hpp"
#include "words/DORGameController.hpp"
#include "words/TextUnits.hpp"

namespace {

namespace fs = std::filesystem;
using Dorlune::DORGameController;
using e2e::kContent;
using e2e::kFrame;
using e2e::LastLine;
using e2e::ReadFile;
using e2e::RunBijak;
using e2e::TempDir;
using Json = nlohmann::json;

// The prefix takes in both families, QB_GameWord with its numbered levels and QB_GameWordBA with
// its own. A folder is listed in no fixed order, so the names are sorted to keep the test order
// the same on each machine.
std::vector<std::string> WordScenes() {
    std::vector<std::string> names;
    for (const auto& f : fs::directory_iterator(kContent + "/scenes")) {
        const std::string name = f.path().stem().string();
        if (name.rfind("QB_GameWord", 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Several objects may share one path, as the letter tiles do, so hidden ones are passed over and
// the first shown one is taken. The pointer reaches into the dump and dies when the dump is
// assigned anew; nullptr means nothing shown has that path.
const Json* ObjectAt(const Json& dump, const std::string& path) {
    for (const auto& o : dump["objects"]) {
        if (o["path"] == path && o["shown"] == true) return &o;
    }
    return nullptr;
}

// ---- every level, played by the binary's autoplayer ----

class WordAutoplayTest : public ::testing::TestWithParam<std::string> {};

// Runs the binary twice on one scene with one seed, first to win and then to lose, and judges each
// run by its last output line and by the dump it leaves.
TEST_P(WordAutoplayTest, SolvingEveryEntryWinsEnoughToOpenTheNextLevelAndTappingNothingLosesByTime) {
    const std::string scene = GetParam();
    TempDir dir;
    auto won = RunBijak({"--headless", "--data-dir", dir.File("data"), "--seed", "11", "--scene", scene, "--autoplay",
                         "win", "--dump", dir.File("win.json")});
    ASSERT_EQ(won.exitCode, 0) << won.err;
    const std::string verdict = LastLine(won.out);
    ASSERT_EQ(verdict.rfind("result: victory score=", 0), 0u) << verdict;
    // The number starts after the first equals sign, and stof stops at the first character that is
    // not part of it, so text after the score does no harm.
    const float score = std::stof(verdict.substr(verdict.find('=') + 1));
    EXPECT_GE(score, 1000.0f) << verdict;
    Json dump = Json::parse(ReadFile(dir.File("win.json")));
    EXPECT_EQ(dump["prefs"][scene + "HighScore"].get<float>(), score);
    const Json* title = ObjectAt(dump, "Canvas/Victory/TextTitle");
    ASSERT_TRUE(title);
    EXPECT_EQ((*title)["text"], "Tahniah");

    // A second data folder keeps the best score just won out of this run; with the first folder
    // the expected highscore=0 could not hold.
    auto lost = RunBijak({"--headless", "--data-dir", dir.File("data2"), "--seed", "11", "--scene", scene,
                          "--autoplay", "lose", "--dump", dir.File("lose.json")});
    ASSERT_EQ(lost.exitCode, 0) << lost.err;
    EXPECT_EQ(LastLine(lost.out), "result: gameover score=0 highscore=0");
    // This assignment frees the winning dump, so title must not be used from here on.
    dump = Json::parse(ReadFile(dir.File("lose.json")));
    const Json* gameOver = ObjectAt(dump, "Canvas/GameOver/TextTitle");
    ASSERT_TRUE(gameOver);
    EXPECT_EQ((*gameOver)["text"], "Tamat");
    // The hint label holds the answer of the entry left on the board: the same tiles, in order.
    const Json* hint = nullptr;
    std::vector<std::string> tiles;
    for (const auto& o : dump["objects"]) {
        // The hint is taken whether shown or not, since only its text matters, while hidden tiles
        // are left out because they are not part of the entry on the board.
        if (o["path"] == "Canvas/TextHint") hint = &o;
        if (o["path"] == "Canvas/LettersGrid/Letter/Text" && o["shown"] == true) tiles.push_back(o["text"]);
    }
    ASSERT_TRUE(hint);
    const std::string answer = (*hint)["text"];
    std::vector<std::string> wanted;
    // A word makes one tile for each text unit and a sentence one for each word: "abc" gives a, b,
    // c, and "ab cd" gives ab, cd.
    if (answer.find(' ') == std::string::npos) {
        for (char16_t u : Dorlune::ToUnits(answer)) wanted.push_back(Dorlune::FromUnits(std::u16string(1, u)));
    } else {
        std::istringstream words(answer);
        for (std::string w; words >> w;) wanted.push_back(w);
    }
    // The board is still scrambled, so both sides are sorted and compared as bags of tiles; a
    // letter that occurs twice must still be there twice.
    std::sort(tiles.begin(), tiles.end());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(tiles, wanted) << answer;
}

// The scene name becomes the test's name, which works because it is unique and holds only letters,
// digits and underscores, as the framework requires.
INSTANTIATE_TEST_SUITE_P(Word, WordAutoplayTest, ::testing::ValuesIn(WordScenes()),
                         [](const auto& info) { return info.param; });

// ---- the levels in the engine, tap by tap ----

class WordPlayTest : public e2e::ContentEngineTest {
protected:
    // Hides the base Load and finds the controller anew, because each load builds the scene's
    // objects again; a reference kept from an earlier load must not be used.
    DORGameController& Load(const std::string& scene) {
        ContentEngineTest::Load(scene);
        c = engine.Find("Controller")->GetScript<DORGameController>();
        return *c;
    }
    void Tap(const core::Object& o) { ContentEngineTest::Tap(o, 1); }
    void Tap(const std::string& path) {
        core::ObjectRef o = engine.Find(path);
        ASSERT_TRUE(o) << path << " is not shown";
        Tap(*o);
    }
    void Begin() {
        Tap("Canvas/StartScreen/ButtonMula");
        Frames(40);  // the first tiles spring up
    }
    // The order of the grid's children is the order of the answer, so an index here is a place in
    // the word. Inactive children are skipped, as they would shift the count.
    std::vector<core::Object*> Tiles() {
        std::vector<core::Object*> out;
        for (core::Object* child : c->lettersGrid->Children()) {
            if (child->ActiveSelf()) out.push_back(child);
        }
        return out;
    }
    // Solves the entry on the board with taps: each tile out of place, then the one that belongs
    // there; then waits for the next entry's tiles.
    void SolveEntry() {
        std::vector<std::string> want;
        if (c->wordsInSentence < 2) {
            for (char16_t u : Dorlune::ToUnits(c->currentWord)) want.push_back(Dorlune::FromUnits(std::u16string(1, u)));
        } else {
            std::istringstream words(c->completeWord);
            for (std::string w; words >> w;) want.push_back(w);
        }
        // Entry and score are copied before any tap, since the controller moves on to the next
        // entry before the last check reads them.
        const std::string entry = c->completeWord;
        const float score = c->score;
        // Places are settled from left to right, so a match is sought only further right. For
        // "abc" shown as c, a, b: place 0 swaps c with a, giving a, c, b; place 1 swaps c with b,
        // giving a, b, c; place 2 already fits. The tiles are read again on each pass because a
        // swap changes their order.
        for (std::size_t at = 0; at < want.size(); ++at) {
            auto tiles = Tiles();
            ASSERT_EQ(tiles.size(), want.size()) << entry;
            if (DORGameController::TileText(*tiles[at]) == want[at]) continue;
            std::size_t from = at + 1;
            while (from < tiles.size() && DORGameController::TileText(*tiles[from]) != want[at]) ++from;
            ASSERT_LT(from, tiles.size()) << entry;
            // The first tap picks a tile up and the second names the one it changes places with.
            Tap(*tiles[at]);
            Tap(*tiles[from]);
            // Must outlast the swap but end before the next entry is built: the passes left after
            // the solving swap still count and compare these tiles.
            Seconds(0.5f);  // the swap and the word test
        }
        Seconds(1.5f);  // the celebration and the next build
        // One bonus exactly: an unsolved entry adds nothing, and a second entry solved by chance
        // would add too much.
        ASSERT_EQ(c->score, score + c->bonusPerLevel) << entry << " was not solved";
    }
    void WinLevel(const std::string& scene) {
        auto& game = Load(scene);
        Begin();
        // A failed assertion inside SolveEntry leaves only that call, not this loop, so the guard
        // ends a game that never finishes after 60 tries.
        for (int guard = 0; guard < 60 && !game.isGameOver; ++guard) SolveEntry();
        Seconds(1.5f);
        ASSERT_TRUE(game.victoryCanvas->ActiveInHierarchy()) << scene;
    }
    DORGameController* c = nullptr;
};

TEST_F(WordPlayTest, AWordLevelAndASentenceLevelWonTapByTapStoreTheirBestAndOpenLevelTwo) {
    for (const char* scene : {"QB_GameWord", "QB_GameWordBA"}) {
        WinLevel(scene);
        EXPECT_GE(c->score, 1000.0f) << scene;
        EXPECT_EQ(engine.Prefs().GetFloat(std::string(scene) + "HighScore"), c->score) << scene;
        EXPECT_EQ(c->victoryCanvas->Find("TextTitle")->Get<core::Text>()->text, "Tahniah");
    }
    // Both wins were stored in this same engine, so the menus read them here. Level 3 stays shut
    // because level 2 has no best yet.
    for (const char* menu : {"QB_LevelSelectWord", "QB_LevelSelectWordBA"}) {
        ASSERT_TRUE(engine.LoadSceneNow(menu));
        Frames(2);
        EXPECT_TRUE(engine.Find("Button2")->Get<core::Button>()->interactable) << menu;
        EXPECT_FALSE(engine.Find("Button3")->Get<core::Button>()->interactable) << menu;
    }
}

TEST_F(WordPlayTest, TheClockRunsOutWithTheAnswerInTheHintAndTheHintButtonCostsFifteenSeconds) {
    auto& game = Load("QB_GameWord2");
    Begin();
    const float before = game.timeLeft;
    Tap("Canvas/ButtonHint");
    // The hint takes 15 seconds, and the tap itself lets one more frame of clock run.
    EXPECT_NEAR(game.timeLeft, before - 15.0f - kFrame, 1e-3f);
    EXPECT_EQ(engine.Find("Canvas/TextHint")->Get<core::Text>()->text, game.completeWord);
    EXPECT_FALSE(engine.Find("Canvas/ButtonHint"));
    // Cuts the clock short; the 3.5 seconds cover the last second and the time until the end
    // screen shows.
    game.timeLeft = 1.0f;
    Seconds(3.5f);
    ASSERT_TRUE(game.gameOverCanvas->ActiveInHierarchy());
    EXPECT_EQ(game.gameOverCanvas->Find("TextTitle")->Get<core::Text>()->text, "Tamat");
    EXPECT_EQ(engine.Find("Canvas/TextHint")->Get<core::Text>()->text, game.completeWord);
    // After the end the tiles take no taps, and Cancel leaves for the level select.
    const float score = game.score;
    Tap(*Tiles()[0]);
    // An empty letterCurrent shows that the tap did not even pick the tile up.
    EXPECT_FALSE(game.letterCurrent);
    EXPECT_EQ(game.score, score);
    Press("Cancel");
    EXPECT_EQ(engine.SceneName(), "QB_LevelSelectWord");
}

TEST_F(WordPlayTest, PausedWithCancelOrTheButtonTheGameStandsStillUntilTheScreensResume) {
    auto& game = Load("QB_GameWordBA");
    EXPECT_EQ(engine.GetTime().timeScale, 0.0f);  // the start screen holds the game
    Press("Cancel");                              // Cancel resumes behind it
    EXPECT_EQ(engine.GetTime().timeScale, 1.0f);
    EXPECT_TRUE(engine.Find("Canvas/StartScreen"));
    Tap("Canvas/StartScreen/ButtonMula");
    EXPECT_FALSE(engine.Find("Canvas/StartScreen"));
    Frames(40);

    Tap(*Tiles()[0]);
    Tap(*Tiles()[1]);  // a swap under way
    // Few enough frames that the swap is still unfinished when the pause comes.
    Frames(5);
    Press("Cancel");
    EXPECT_TRUE(game.isPaused);
    ASSERT_TRUE(engine.Find("Canvas/PauseScreen"));
    const float left = game.timeLeft;
    Press("Cancel");  // the pause screen takes no Cancel: only its own button resumes
    // Frames go on during these two seconds, but the clock and the half-done swap must both stay
    // where they were.
    Seconds(2.0f);
    EXPECT_TRUE(game.isPaused);
    EXPECT_EQ(game.timeLeft, left);
    EXPECT_TRUE(game.isSwapping);
    Tap("Canvas/PauseScreen/ButtonSambung");
    EXPECT_FALSE(engine.Find("Canvas/PauseScreen"));
    Seconds(0.5f);
    EXPECT_FALSE(game.isSwapping);  // the swap finished after the pause
    EXPECT_LT(game.timeLeft, left);

    Tap("Canvas/ButtonJeda");
    EXPECT_TRUE(game.isPaused);
    Tap("Canvas/PauseScreen/ButtonSambung");
    EXPECT_FALSE(game.isPaused);
    EXPECT_EQ(engine.GetTime().timeScale, 1.0f);
}

TEST_F(WordPlayTest, AStickShowsTheCursorOnTheSelectedTileAndATouchHidesIt) {
    Load("QB_GameWord");
    Begin();
    engine.GetInput().SetAxis("Horizontal", 1.0f);
    // The stick is held just long enough to select a tile, then let go so that the selection stays
    // put while the cursor settles; the positions are compared exactly.
    Frames(3);
    engine.GetInput().SetAxis("Horizontal", 0.0f);
    Frames(30);
    core::ObjectRef cursor = engine.Find("Canvas/Cursor");
    ASSERT_TRUE(cursor);
    core::Object* selected = engine.CurrentSelection()->Selected().Get();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->Name(), "Letter");
    EXPECT_EQ(cursor->WorldPosition(), selected->WorldPosition());
    // One frame with a finger down is enough, and the cursor must be hidden by the end of it, as
    // no frame runs after the finger lifts.
    engine.GetInput().SetTouchCount(1);
    Frames(1);
    engine.GetInput().SetTouchCount(0);
    EXPECT_FALSE(engine.Find("Canvas/Cursor"));
}

}  // namespace
