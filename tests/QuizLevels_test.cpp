// The quiz levels on the real scene files and banks: every level played to its end by the
// autoplayer of the binary, a won level opening the next one, and in the engine itself a level
// won and lost answer by answer, a time-out, three players in turns on the portrait quiz, and
// the three rounds of the category wheel. The banks are checked as the designers check them.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "app/Autoplay.hpp"
#include "app/Scripts.hpp"
#include "core/Engine.hpp"
#include "core/NumberText.hpp"
#include "progress/LevelLadder.hpp"
#include "quiz/QuestionBankReader.hpp"
#include "quiz/ZEVCategorySelector.hpp"
#include "quiz/ZEVGameController.hpp"
#include "tests/Process.hpp"
#include "tools/bank/BankTool.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::LastLine;
using e2e::ReadFile;
using e2e::RunBijak;
using e2e::TempDir;
using Json = nlohmann::json;
using Zevrana::ZEVGameController;

// Taken from the source tree through a macro set by the build, so the tests don't depend on the
// folder they are started in.
const std::string kContent = std::string(BIJAK_SOURCE_DIR) + "/content";

// The pointer leads into the dump passed in and is good only as long as that lives; null when no
// object has the path.
const Json* ObjectAt(const Json& dump, const std::string& path) {
    for (const auto& o : dump["objects"]) {
        if (o["path"] == path) return &o;
    }
    return nullptr;
}

bool ShowsText(const Json& dump, const std::string& text) {
    for (const auto& o : dump["objects"]) {
        // Finds the text anywhere inside a shown object's text. The contains check must come
        // before o["text"], because reading a missing key of a const json object is not allowed.
        if (o["shown"] == true && o.contains("text") && o["text"].get<std::string>().find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// ---- every level, played by the binary's autoplayer ----

struct Level {
    // Also the start of the key of the stored best score, the entry looked for on the ladders, and
    // the name of the test.
    const char* scene;
    const char* window;
    // Lets the test framework print the scene's name in a failure instead of the raw bytes of the
    // struct.
    friend void PrintTo(const Level& l, std::ostream* os) { *os << l.scene; }
};

class AutoplayTest : public ::testing::TestWithParam<Level> {};

TEST_P(AutoplayTest, AlwaysRightWinsAndStoresTheBestScoreAlwaysWrongEndsTheGame) {
    const Level& level = GetParam();
    // Both runs work below this folder but with separate data folders, so the lost game can't see
    // the best score of the won one.
    TempDir dir;
    auto won = RunBijak({"--headless", "--window", level.window, "--data-dir", dir.File("data"), "--seed", "7",
                         "--scene", level.scene, "--autoplay", "win", "--dump", dir.File("win.json")});
    ASSERT_EQ(won.exitCode, 0) << won.err;
    std::string verdict = LastLine(won.out);
    // rfind with position 0 matches only at the start of the line, so this asks whether the
    // verdict begins with the words.
    ASSERT_EQ(verdict.rfind("result: victory score=", 0), 0u) << verdict;
    Json dump = Json::parse(ReadFile(dir.File("win.json")));
    const std::string key = std::string(level.scene) + "HighScore";
    ASSERT_TRUE(dump["prefs"].contains(key)) << key;
    float best = dump["prefs"][key].get<float>();
    EXPECT_GE(best, 900.0f);  // enough to open the next level
    // And three stars on the progress screen, the portrait quiz's one level included.
    int ladders = 0;
    for (const progress::LevelLadder& ladder : progress::Ladders()) {
        for (const char* l : ladder.levels) {
            if (l != std::string(level.scene)) continue;
            ++ladders;
            EXPECT_EQ(progress::Stars(best, ladder.threshold), 3) << ladder.name;
        }
    }
    EXPECT_EQ(ladders, 1);
    std::string score = core::FormatNumber(best);
    // The data folder was empty before, so the score of this first win is itself the best one and
    // both numbers must be equal.
    EXPECT_EQ(verdict, "result: victory score=" + score + " highscore=" + score);
    EXPECT_TRUE(ShowsText(dump, "Tahniah"));
    EXPECT_TRUE(ShowsText(dump, "Skor " + score));
    for (const auto& line : dump["log"]) EXPECT_NE(line["level"], "error") << line["text"];

    auto lost = RunBijak({"--headless", "--window", level.window, "--data-dir", dir.File("data2"), "--seed", "7",
                          "--scene", level.scene, "--autoplay", "lose", "--dump", dir.File("lose.json")});
    ASSERT_EQ(lost.exitCode, 0) << lost.err;
    EXPECT_EQ(LastLine(lost.out), "result: gameover score=0 highscore=0");
    Json lostDump = Json::parse(ReadFile(dir.File("lose.json")));
    EXPECT_TRUE(ShowsText(lostDump, "Tamat"));
    EXPECT_FALSE(lostDump["prefs"].contains(key));  // nothing better than nothing to keep
}

// The scene names serve as test names, which must differ from each other and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Quiz, AutoplayTest,
                         ::testing::Values(Level{"QB_Game1", "1280x720"}, Level{"QB_Game2", "1280x720"},
                                           Level{"QB_Game3", "1280x720"}, Level{"QB_Game4", "1280x720"},
                                           Level{"QB_Game5", "1280x720"}, Level{"QB_Game6", "1280x720"},
                                           Level{"QB_Game7", "1280x720"}, Level{"QB_Game8", "1280x720"},
                                           Level{"QB_Game9", "1280x720"}, Level{"QB_GameVertical", "720x1280"},
                                           Level{"QB_GameKategori", "1280x720"}),
                         [](const auto& info) { return std::string(info.param.scene); });

// Three separate runs share one data folder, so the win can reach the level-select screen only
// through what the game wrote to disk.
TEST(QuizFlowTest, WinningLevelOneOpensLevelTwoOnTheLevelSelectScreen) {
    TempDir dir;
    auto before = RunBijak({"--headless", "--data-dir", dir.File("data"), "--scene", "QB_LevelSelectQuiz",
                            "--frames", "5", "--dump", dir.File("before.json")});
    ASSERT_EQ(before.exitCode, 0) << before.err;
    // The parsed dump is a temporary that lives until the end of this statement, so the pointer
    // into it may be used here but not kept.
    EXPECT_EQ((*ObjectAt(Json::parse(ReadFile(dir.File("before.json"))), "Canvas/Levels/Button2"))["interactable"], false);
    auto won = RunBijak({"--headless", "--data-dir", dir.File("data"), "--seed", "3", "--scene", "QB_Game1",
                         "--autoplay", "win"});
    ASSERT_EQ(won.exitCode, 0) << won.err;
    auto after = RunBijak({"--headless", "--data-dir", dir.File("data"), "--scene", "QB_LevelSelectQuiz",
                           "--frames", "5", "--dump", dir.File("after.json")});
    ASSERT_EQ(after.exitCode, 0) << after.err;
    Json dump = Json::parse(ReadFile(dir.File("after.json")));
    EXPECT_EQ((*ObjectAt(dump, "Canvas/Levels/Button2"))["interactable"], true);
    // One win opens one level and no more.
    EXPECT_EQ((*ObjectAt(dump, "Canvas/Levels/Button3"))["interactable"], false);
}

TEST(QuizFlowTest, AutoplayNeedsAGameScene) {
    // The temporary folder lasts until the end of the statement, thus until the program has ended.
    auto r = RunBijak({"--headless", "--data-dir", TempDir().File("d"), "--scene", "QB_StartMenu", "--autoplay", "win"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--autoplay needs a game scene"), std::string::npos) << r.err;
}

// ---- the levels in the engine, answer by answer ----

constexpr float kFrame = 1.0f / 60.0f;

// Runs the engine inside the test without a real clock: time passes only when a helper steps it,
// so each wait is an exact number of frames.
class QuizPlayTest : public ::testing::Test {
protected:
    QuizPlayTest() {
        // The scripts must be known and the content indexed before Load can bring in a scene by
        // its name.
        app::RegisterScripts(engine.Scripts());
        engine.GetResources().IndexFolder(kContent);
    }
    // Gives the first controller found in the world, after three frames for the scene to start.
    // The scene must have one, and the reference is good only until another scene is loaded.
    ZEVGameController& Load(const std::string& scene) {
        EXPECT_TRUE(engine.LoadSceneNow(scene)) << engine.GetLog().Lines().back().text;
        Frames(3);
        ZEVGameController* found = nullptr;
        engine.GetWorld().ForEach([&](core::Object& o) {
            if (!found) found = o.GetScript<ZEVGameController>();
        });
        return *found;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(kFrame);
    }
    // Adding a half rounds to the nearest frame, so a product that falls just under a whole number
    // doesn't lose one: 2.5 seconds are 150 frames.
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
    void Tap(core::Object& o) {
        // A failed assertion leaves only this helper, not the test that called it; the tap is then
        // not sent.
        ASSERT_TRUE(o.ActiveInHierarchy()) << o.Path();
        core::Vec2 centre{0, 0};
        // A quarter of each of the four corners adds up to the centre.
        for (core::Vec2 c : o.WorldCorners()) centre = centre + c * 0.25f;
        engine.GetInput().PointerDown(centre);
        // Press and release are both queued before the one step, so the whole tap falls within a
        // single frame.
        engine.GetInput().PointerUp(centre);
        Frames(1);
    }
    void Tap(const std::string& path) {
        core::ObjectRef o = engine.Find(path);
        ASSERT_TRUE(o) << path << " is not shown";
        Tap(*o);
    }
    // Waits (at most a minute of play) until the quiz asks a question; false when it ended.
    bool WaitForQuestion(ZEVGameController& c) {
        // 3600 frames of a sixtieth of a second make the minute. A question counts as asked only
        // when its timer runs too, so no answer is given while it is still being brought in.
        for (int i = 0; i < 3600 && !(c.askingQuestion && c.timerRunning); ++i) {
            if (c.isGameOver) return false;
            Frames(1);
        }
        // Also false when the minute runs out without a question, so loops over this function end
        // either way.
        return c.askingQuestion && c.timerRunning && !c.isGameOver;
    }
    // Taps the answer button of a right (or a wrong) answer of the question shown.
    void Answer(ZEVGameController& c, bool right) {
        const auto& answers = *c.CurrentQuestion()->answers;
        // Relies on answer i being shown on answerObjects[i].
        for (std::size_t i = 0; i < answers.size(); ++i) {
            if (answers[i].isCorrect == right) {
                Tap(*c.answerObjects[i]);
                return;
            }
        }
        FAIL() << "no " << (right ? "right" : "wrong") << " answer";
    }
    // The button must already be showing, so this comes after an answer; Tap fails otherwise.
    void Continue(ZEVGameController& c) { Tap(*c.questionObject->Find("ButtonContinue")); }
    std::string TextAt(core::Object* o) { return o ? o->Get<core::Text>()->text : "<none>"; }

    core::Engine engine;
};

TEST_F(QuizPlayTest, LevelOneWonScoresTheBonusesOfTheQuestionsAnswered) {
    auto& c = Load("QB_Game1");
    float bonuses = 0;
    int asked = 0;
    while (WaitForQuestion(c)) {
        // Read before the answer is given, while the question is surely the one being asked.
        bonuses += c.CurrentQuestion()->bonus;
        ++asked;
        Answer(c, true);
        EXPECT_FALSE(c.CurrentQuestion()->followup.empty());
        EXPECT_EQ(TextAt(c.questionObject->Find("Followup")), c.CurrentQuestion()->followup);
        Seconds(0.5f);
        Continue(c);
    }
    Seconds(1.5f);
    EXPECT_EQ(asked, 6);  // two right answers a level, three levels
    core::Object* victory = c.victoryCanvas.Get();
    ASSERT_TRUE(victory->ActiveInHierarchy());
    EXPECT_EQ(TextAt(victory->Find("TextTitle")), "Tahniah");
    // The score must be the plain sum of the bonuses, with nothing added or taken away elsewhere.
    EXPECT_EQ(c.players[0].score, bonuses);
    EXPECT_EQ(TextAt(victory->Find("ScoreTexts/TextScore")), "Skor " + core::FormatNumber(bonuses));
    EXPECT_EQ(engine.Prefs().GetFloat("QB_Game1HighScore"), bonuses);
    EXPECT_FALSE(c.gameOverCanvas->ActiveInHierarchy());
}

TEST_F(QuizPlayTest, LevelOneLostWhenTheLivesAreGoneAndAThirdWrongDoesNotOpenLevelTwo) {
    auto& c = Load("QB_Game1");
    // Wrong, right, right, again and again: the third miss ends the game.
    int answered = 0, wrong = 0;
    while (WaitForQuestion(c)) {
        // Questions 1, 4 and 7 are answered wrong. By the seventh only four answers were right,
        // short of the six a win takes, so the lives run out first.
        bool right = answered % 3 != 0;
        wrong += right ? 0 : 1;
        Answer(c, right);
        ++answered;
        Seconds(0.5f);
        Continue(c);
    }
    Seconds(2.0f);
    EXPECT_EQ(wrong, 3);
    ASSERT_TRUE(c.gameOverCanvas->ActiveInHierarchy());
    EXPECT_EQ(TextAt(c.gameOverCanvas->Find("TextTitle")), "Tamat");
    EXPECT_EQ(c.players[0].lives, 0.0f);
    // The bar is measured by its width: less than one unit means it is empty.
    EXPECT_LT(c.players[0].livesBar->object->Size().x, 1.0f);
    EXPECT_LT(engine.Prefs().GetFloat("QB_Game1HighScore"), 900.0f);
}

TEST_F(QuizPlayTest, LevelOnePlayedWithKeysAloneToItsVictory) {
    auto& c = Load("QB_Game1");
    core::Selection* selection = engine.CurrentSelection();
    // Holds the axis for two frames and then lets it rest for two, so that the next push counts as
    // a new one.
    auto push = [&](const char* axis, float value) {
        engine.GetInput().SetAxis(axis, value);
        Frames(2);
        engine.GetInput().SetAxis(axis, 0);
        Frames(2);
    };
    auto submit = [&] {
        engine.GetInput().PressButton("Submit");
        Frames(1);
        engine.GetInput().ReleaseButton("Submit");
        Frames(1);
    };
    auto selected = [&] { return selection->Selected().Get(); };
    int asked = 0;
    // The limit of ten keeps a quiz that never ends from holding the test here; the count is
    // checked after the loop.
    while (WaitForQuestion(c) && asked < 10) {
        ++asked;
        if (!c.keyboardControls) push("Horizontal", 1);  // the first push hands the quiz to the keys
        ASSERT_TRUE(c.keyboardControls);
        // The questions of this level have two answers, so if the first isn't right the second
        // must be.
        std::size_t right = (*c.CurrentQuestion()->answers)[0].isCorrect ? 0 : 1;
        // The two buttons lie side by side: a positive push goes to the second, a negative one to
        // the first. No push is made when the right one is already selected.
        if (selected() != c.answerObjects[right].Get()) push("Horizontal", right == 1 ? 1.0f : -1.0f);
        ASSERT_EQ(selected(), c.answerObjects[right].Get());
        submit();
        EXPECT_FALSE(c.askingQuestion);
        core::Object* next = c.questionObject->Find("ButtonContinue");
        // The continue button isn't taken as selected by itself; a vertical push must lead from
        // the answers to it.
        push("Vertical", 1);
        ASSERT_EQ(selected(), next) << "question " << asked << ": " << (selected() ? selected()->Path() : "none");
        submit();
    }
    Seconds(1.5f);
    EXPECT_EQ(asked, 6);
    EXPECT_TRUE(c.victoryCanvas->ActiveInHierarchy());
    // And on the end screen the keys reach its buttons, not the ones under it.
    push("Horizontal", 1);
    ASSERT_TRUE(selected());
    EXPECT_TRUE(selected()->IsDescendantOf(c.victoryCanvas.Get())) << selected()->Path();
}

TEST_F(QuizPlayTest, ATimeOutCostsALifeAndScoresNothing) {
    auto& c = Load("QB_Game1");
    ASSERT_TRUE(WaitForQuestion(c));
    Frames(1);
    EXPECT_EQ(TextAt(engine.Find("Canvas/TimerIcon/Text").Get()), "20");
    // Half a second more than the 20 on the timer, so the time is surely up.
    Seconds(20.5f);
    // One life gone of the three that the game starts with.
    EXPECT_EQ(c.players[0].lives, 2.0f);
    EXPECT_EQ(c.players[0].scoreCount, 0.0f);
    EXPECT_FALSE(c.askingQuestion);
    EXPECT_TRUE(c.questionObject->Find("ButtonContinue")->ActiveInHierarchy());
    EXPECT_EQ(TextAt(engine.Find("Canvas/TimerIcon/Text").Get()), "");
}

TEST_F(QuizPlayTest, ThreePlayersTakeTurnsOnThePortraitQuizAndTheResultNamesTheWinnerOrTheDraw) {
    // In the second case Pemain 1 is right on turns 1, 4, 7 and 10 and takes 100, 100, 200 and
    // 200, which makes 600. In the first the tenth turn is a miss, so Pemain 1 stays at the 400
    // that Pemain 2 has too.
    struct Case {
        const char* name;
        std::vector<bool> right;  // per turn of Pemain 1, 2, 3, 1, 2, 3, ...
        const char* result;
    } cases[] = {
        // Levels of 100 and then 200: Pemain 1 and 2 each take 100, 100, 200.
        {"a draw", {true, true, false, true, true, false, true, true, false, false},
         "It's a draw between Pemain 2, and Pemain 1, each with 400 points!"},
        {"one winner", {true, false, false, true, false, false, true, false, false, true},
         "Pemain 1 wins with 600 points!"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        auto& c = Load("QB_GameVertical");
        core::Object* slider = engine.Find("Canvas/StartCanvas/NumberOfPlayers").Get();
        ASSERT_TRUE(slider);
        // A tap two thirds along the slider: 3 players.
        auto corners = slider->WorldCorners();
        // Corners 0 and 2 lie opposite each other, so their x values are the left and right edges
        // of the slider.
        float x = corners[0].x + (corners[2].x - corners[0].x) * 2.0f / 3.0f;
        engine.GetInput().PointerDown({x, slider->WorldPosition().y});
        engine.GetInput().PointerUp({x, slider->WorldPosition().y});
        Frames(1);
        EXPECT_EQ(c.numberOfPlayers, 3);
        EXPECT_EQ(TextAt(slider->Find("HandleSlideArea/Handle/Text")), "3 PLAYERS");
        Tap("Canvas/StartCanvas/ButtonStart");
        std::vector<int> turns;
        // The list sets the number of turns: a quiz that ends early fails at the wait for the next
        // question, and one that goes on fails at the result screen.
        for (bool right : k.right) {
            ASSERT_TRUE(WaitForQuestion(c));
            // Noted before the answer, since the turn passes on afterwards.
            turns.push_back(c.currentPlayer);
            Answer(c, right);
            Seconds(0.5f);
            Continue(c);
        }
        Seconds(2.0f);
        // Players count from 0 here, so Pemain 1 is 0. The turns go round in order, with the tenth
        // back at the first player.
        EXPECT_EQ(turns, (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1, 2, 0}));
        core::Object* victory = c.victoryCanvas.Get();
        ASSERT_TRUE(victory->ActiveInHierarchy());
        EXPECT_EQ(TextAt(victory->Find("TextTitle")), "成績");
        EXPECT_EQ(TextAt(victory->Find("TextResult")), k.result);
        EXPECT_EQ(TextAt(victory->Find("ScoreTexts/Players/Line0")), "Pemain 1");
        EXPECT_FALSE(victory->Find("ScoreTexts/Players/Line3")->ActiveSelf());  // the fourth did not play
        // The third player, wrong on each turn in both cases, must not be marked as a winner.
        EXPECT_FALSE(victory->Find("ScoreTexts/Players/Line2/WinnerIcon")->ActiveSelf());
    }
}

TEST_F(QuizPlayTest, TheWheelPlaysThreeCategoriesAndThenShowsTheOverallVictory) {
    auto& c = Load("QB_GameKategori");
    Zevrana::ZEVCategorySelector* wheel = engine.Find("CategoryWheel")->GetScript<Zevrana::ZEVCategorySelector>();
    // Kept from the start, so that the canvas shown after each of the first two rounds can be told
    // apart from the one for the whole game.
    core::Object* finalVictory = wheel->victoryCanvas.Get();
    std::set<std::string> played;
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Seconds(2.5f);  // the spin
        Zevrana::Types::Category* category = wheel->CategoryAt(wheel->currentCategory);
        EXPECT_EQ(c.questions, category->questions);  // the wheel handed over its bank
        played.insert(category->categoryName);
        Tap("CategoryWheel/ButtonStart");
        // Starting the round must put away the wheel and the category's own object, or they would
        // lie over the questions.
        EXPECT_FALSE(wheel->GetObject().ActiveSelf());
        EXPECT_FALSE(category->categoryObject->ActiveSelf());
        while (WaitForQuestion(c)) {
            Answer(c, true);
            Seconds(0.5f);
            Continue(c);
        }
        Seconds(1.5f);
        if (round < 3) {
            core::Object* roundVictory = c.victoryCanvas.Get();
            ASSERT_NE(roundVictory, finalVictory);
            ASSERT_TRUE(roundVictory->ActiveInHierarchy());
            // Only the first two rounds are continued from their victory screen, which brings the
            // wheel back for the next spin; the third leads to the final one.
            Tap(*roundVictory->Find("ButtonContinue"));
            EXPECT_TRUE(wheel->GetObject().ActiveSelf());
        }
    }
    // A set drops repeats, so three names mean that no category was played twice.
    EXPECT_EQ(played.size(), 3u);
    ASSERT_TRUE(finalVictory->ActiveInHierarchy());
    EXPECT_EQ(TextAt(finalVictory->Find("TextTitle")), "Tahniah");
    bool overallSound = false;
    // Looks through all the sounds played so far, since others may have followed the one sought.
    for (const auto& e : engine.SoundHistory()) overallSound = overallSound || e.clip.key == "victory";
    EXPECT_TRUE(overallSound);
    EXPECT_EQ(engine.Prefs().GetFloat("QB_GameKategoriHighScore"), c.players[0].score);
    // Each round gives two answers at 100 and two at 200, thus 600, and the score carries over
    // from round to round: 1800 in all.
    EXPECT_EQ(c.players[0].score, 3 * (2 * 100 + 2 * 200));
}

// ---- the banks, as the designers check them ----

TEST(QuizBankTest, EveryBankValidatesForItsButtonsAndTheTrueOrFalseBanksKeepTheirShape) {
    const fs::path banks = fs::path(kContent) / "data" / "Banks";
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(banks)) {
        if (entry.path().extension() != ".xml") continue;
        const std::string name = entry.path().stem().string();
        // Told by the file name alone: a bank whose name starts with QB_Game has two answers,
        // except the portrait quiz, which has four buttons like the remaining banks. A new bank
        // must be named to fit.
        const bool trueOrFalse = name.rfind("QB_Game", 0) == 0 && name != "QB_GameVertical";
        std::ostringstream out, err;
        int code = bank::Run({"validate", entry.path().string(), "--answer-objects", trueOrFalse ? "2" : "4"}, out, err);
        EXPECT_EQ(code, 0) << name << ": " << out.str() << err.str();
        // Warnings are looked for separately, so a bank has to be free of them as well as pass
        // with code 0.
        EXPECT_EQ(out.str().find("warning"), std::string::npos) << name << ": " << out.str();
        ++checked;

        core::Log log;
        core::Resources pictures;
        pictures.IndexFolder(kContent);
        // Reads the bank once more with the game's own reader, so that the questions themselves
        // can be checked and not just the tool's verdict.
        auto read = Zevrana::ReadQuestionBank(ReadFile(entry.path().string()), {true, 4, &pictures}, log);
        ASSERT_TRUE(read.Ok()) << name;
        std::set<float> levels;
        for (const auto& q : *read.questions) {
            // The bonus marks the level of a question, so the number of different bonuses is the
            // number of levels: 100, 200 and 300 would make three.
            levels.insert(q->bonus);
            EXPECT_FALSE(q->followup.empty()) << name << ": " << q->question;
            EXPECT_GT(q->time, 0.0f) << name << ": " << q->question;
            int right = 0;
            for (const auto& a : *q->answers) right += a.isCorrect;
            // Exactly one, not at least one: a second right answer would fail here too.
            EXPECT_EQ(right, 1) << name << ": " << q->question;
            if (trueOrFalse) {
                // Stops the test before the two answers are read by index, which would be out of
                // range in a shorter list.
                ASSERT_EQ(q->answers->size(), 2u) << name;
                // The order is fixed as well as the words: "Betul" stands first in each of these
                // banks.
                EXPECT_EQ((*q->answers)[0].answer, "Betul") << name;
                EXPECT_EQ((*q->answers)[1].answer, "Salah") << name;
            }
        }
        if (trueOrFalse) {
            EXPECT_GE(read.questions->size(), 12u) << name;
            EXPECT_TRUE(levels.size() == 2 || levels.size() == 3) << name;
        }
    }
    // Fifteen banks in all. A bank added or removed has to be counted here, and a folder without
    // banks can't pass by checking nothing.
    EXPECT_EQ(checked, 9 + 1 + 5);
}

}  // namespace
