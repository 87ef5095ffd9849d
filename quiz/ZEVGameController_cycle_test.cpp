// The question cycle and the endings on a small quiz scene: levels of bonus, misses and lives,
// turns, the timer, the question limit, the end screens and the best score.
#include <gtest/gtest.h>

#include <cmath>

#include "core/testing/EngineFixture.hpp"
#include "quiz/ZEVGameController.hpp"

namespace Zevrana {
namespace {

using core::testing::StepFrames;
using core::testing::StepSeconds;

// Builds the JSON of one answer button. The slot goes into both the object's name and the bare
// number passed to ChooseAnswer, so the button at answerObjects[slot] reports its own index. Mark
// starts inactive and the animation doesn't play by itself, so a visible Mark proves that the
// reveal clip ran on this button.
std::string Answer(int slot) {
    std::string n = std::to_string(slot);
    return R"({"name": "Answer)" + n + R"(", "button": {"onClick": [{"target": "Canvas/Controller", "script": "ZEVGameController",
      "op": "ChooseAnswer", "arg": )" + n + R"(}]}, "animation": {"playAutomatically": false},
      "children": [{"name": "Text", "text": {}}, {"name": "Image", "image": {}}, {"name": "Mark", "active": false}]})";
}

// One row of the victory table. The player's name is the text of the row itself, while the score
// and the winner icon are children, so tests read the name at Players/Line<i> without a further
// path.
std::string Line(int i) {
    std::string n = std::to_string(i);
    return R"({"name": "Line)" + n + R"(", "text": {}, "children": [{"name": "Score", "text": {}}, {"name": "WinnerIcon", "image": {}}]})";
}

// One card of the players strip. Turn starts inactive, so the controller has to switch it on for
// the current player. The lives bar is laid out 90 wide, the width that lost lives shrink.
std::string PlayerPanel(int i) {
    std::string n = std::to_string(i);
    return R"({"name": "P)" + n + R"(", "children": [{"name": "Turn", "active": false}, {"name": "Name", "text": {}}, {"name": "Score", "text": {}},
      {"name": "Lives", "rect": {"size": [90, 20]}, "image": {}}]})";
}

// One entry of the controller's players list. The paths must match the objects PlayerPanel(i)
// makes, so the same index has to be given to both functions in Scene.
std::string Player(int i, const char* name) {
    std::string n = std::to_string(i);
    return R"({"name": ")" + std::string(name) + R"(", "nameText": "Canvas/PlayersObject/P)" + n +
           R"(/Name", "scoreText": "Canvas/PlayersObject/P)" + n + R"(/Score", "livesBar": "Canvas/PlayersObject/P)" + n +
           R"(/Lives"})";
}

// A bank of one-answer-right questions: "Q<i>" with bonus b, the right answer in slot 0.
std::string Bank(std::initializer_list<float> bonuses, int answers = 2) {
    // std::to_string writes a float with six decimals, so a bonus of 100 becomes 100.000000, which
    // is still a valid JSON number. The number in "Q<i>" is the position in the list, which is
    // also the value of currentQuestion as long as the bank is given in ascending order of bonus.
    std::string out = "[";
    int i = 0;
    for (float b : bonuses) {
        if (i) out += ", ";
        out += R"({"question": "Q)" + std::to_string(i++) + R"(", "bonus": )" + std::to_string(b) +
               R"(, "time": 10, "followup": "Sebab.", "answers": [)";
        // Only answer 0 gets isCorrect true. The scene turns answer shuffling off, so slot 0 stays
        // the right pick and tests can click fixed slots.
        for (int a = 0; a < answers; ++a) {
            out += std::string(a ? ", " : "") + R"({"answer": "A)" + std::to_string(a) + R"(", "isCorrect": )" +
                   (a == 0 ? "true" : "false") + "}";
        }
        out += "]}";
    }
    return out + "]";
}

// Joins the whole scene into one JSON text. `fields` lands directly behind the closing bracket of
// the players list, so it must be empty or begin with a comma. A key given there may repeat an
// earlier one: the test without players passes a second "players" and relies on the later value
// winning.
std::string Scene(const std::string& fields, bool timer = true) {
    return R"({"objects": [
      {"name": "Canvas", "children": [
        {"name": "PlayersObject", "children": [)" + PlayerPanel(0) + "," + PlayerPanel(1) + "," + PlayerPanel(2) + R"(]},
        {"name": "Question", "button": {"onClick": [{"target": "Canvas/Controller", "script": "ZEVGameController", "op": "ShowLargerImage"}]},
         "children": [{"name": "Text", "text": {}}, {"name": "Followup", "text": {}}, {"name": "Image", "image": {}},
          {"name": "Result", "children": [{"name": "Right", "active": false}, {"name": "Wrong", "active": false},
            {"name": "TimeUp", "active": false}]},
          {"name": "ButtonContinue", "button": {"onClick": [{"target": "Canvas/Controller", "script": "ZEVGameController", "op": "SkipQuestion"}]}}]},
        )" + Answer(0) + "," + Answer(1) + "," + Answer(2) + "," + Answer(3) + R"(,
        {"name": "Bonus", "children": [{"name": "Text", "text": {}}]},
        )" + (timer ? R"({"name": "TimerIcon", "children": [{"name": "Bar", "image": {"type": "filled"}}, {"name": "Text", "text": {}}]},)" : "") + R"(
        {"name": "Larger", "children": [{"name": "Image", "image": {}}, {"name": "Video"}]},
        {"name": "GameOver", "children": [{"name": "TextTitle", "text": {}}, {"name": "ScoreTexts", "children": [
          {"name": "TextScore", "text": {}}, {"name": "TextHighScore", "text": {}}]}]},
        {"name": "Victory", "children": [{"name": "TextTitle", "text": {}}, {"name": "TextResult", "text": {}},
          {"name": "ScoreTexts", "children": [{"name": "TextScore", "text": {}}, {"name": "TextHighScore", "text": {}},
            {"name": "Players", "children": [)" + Line(0) + "," + Line(1) + "," + Line(2) + R"(]}]}]},
        {"name": "EventSystem", "selection": {}},
        {"name": "Controller", "tag": "GameController", "sound": {}, "scripts": [{"type": "ZEVGameController", "fields": {
          "questionObject": "Canvas/Question", "bonusObject": "Canvas/Bonus",
          "answerObjects": ["Canvas/Answer0", "Canvas/Answer1", "Canvas/Answer2", "Canvas/Answer3"],
          "gameOverCanvas": "Canvas/GameOver", "victoryCanvas": "Canvas/Victory", "largerImageCanvas": "Canvas/Larger",
          "randomizeQuestions": false, "randomizeAnswers": false, "soundVictory": "Sfx/menang", "soundTimeUp": "Sfx/masa",
          "players": [)" + Player(0, "Ali") + "," + Player(1, "Siti") + "," + Player(2, "Muthu") + "]" + fields + R"(}}]}]}]})";
}

// Holds a headless engine and drives the controller through its buttons. A test calls Start first,
// then clicks, steps time and reads texts and visibility back by path. GoogleTest builds a new
// fixture for each TEST_F, so preferences and sound history don't leak between tests, though cases
// looped inside one test share the engine.
class CycleTest : public ::testing::Test {
protected:
    // The script type, sounds, picture and clip are registered before any scene is loaded, because
    // the scene text refers to them by key. The clip's single key sets Mark active at time 0, so
    // the mark shows as soon as the clip is applied.
    CycleTest() {
        engine.Scripts().Add(ZEVGameController::Type());
        engine.GetResources().Add(core::AssetKind::Sound, "Sfx/menang");
        engine.GetResources().Add(core::AssetKind::Sound, "Sfx/masa");
        engine.GetResources().Add(core::AssetKind::Picture, "Images/kucing");
        engine.GetResources().AddClip(
            "Uji/Reveal", core::AnimationClip::Parse("Uji/Reveal", core::Json::parse(R"({"length": 0.2, "curves": [
              {"path": "Mark", "property": "active", "keys": [[0, 1]]}]})"), "test"));
    }
    // Loads a new scene and points `c` at its controller. Tests that loop over cases call this
    // once a case and use only the reference from the latest call. On a failed load the last log
    // line is printed as the reason.
    ZEVGameController& Start(const std::string& fields, bool timer = true) {
        EXPECT_TRUE(core::testing::LoadSceneText(engine, "QB_GameUji", Scene(fields, timer)))
            << engine.GetLog().Lines().back().text;
        c = engine.Find("Controller")->GetScript<ZEVGameController>();
        // The controller needs a few frames to start and ask its first question; tests read
        // currentQuestion and click answers straight after Start.
        StepFrames(engine, 3);
        return *c;
    }
    // Finds an object by its full path, since names such as Text and Image occur many times in the
    // scene. Inactive objects are visited too, which lets Shown report false for a hidden one.
    // ForEach can't be stopped early, so the null check keeps the first match; with no match the
    // result is null.
    core::Object* Obj(const std::string& path) {
        core::Object* o = nullptr;
        engine.GetWorld().ForEach([&](core::Object& x) {
            if (!o && x.Path() == path) o = &x;
        });
        return o;
    }
    std::string TextOf(const std::string& path) { return Obj(path)->Get<core::Text>()->text; }
    // Looks at the whole chain of parents: a child that is active itself still counts as hidden
    // when its canvas is switched off.
    bool Shown(const std::string& path) { return Obj(path)->ActiveInHierarchy(); }
    // Goes through the button's onClick list, so the wiring in the scene is tested along with the
    // controller. ASSERT_TRUE leaves only this function on failure; the calling test carries on
    // with the failure recorded.
    void Click(const std::string& path) {
        auto* b = Obj(path)->Get<core::Button>();
        ASSERT_TRUE(b->CanBeClicked()) << path;
        b->Click(engine.GetLog());
    }
    // Answers the current question in `slot`, then moves on and waits for the next pick.
    void Play(int slot) {
        Click("Canvas/Answer" + std::to_string(slot));
        // The continue button is looked for instead of assumed, so a pick that leaves no such
        // button on screen ends the step here, with no click and no time passed.
        if (Shown("Canvas/Question/ButtonContinue")) {
            Click("Canvas/Question/ButtonContinue");
            StepSeconds(engine, 1.2f);
        }
    }
    int SoundsPlayed(const std::string& clip) {
        int n = 0;
        // Adds the comparison itself, 1 for a match and 0 otherwise. Tests use the count to prove
        // that an ending or a time-out happened once and not twice.
        for (const auto& e : engine.SoundHistory()) n += e.clip.key == clip;
        return n;
    }
    core::Engine engine;
    ZEVGameController* c = nullptr;
};

// Trace of the first case: Q0 and Q1 are right, which makes two for level 100, so Q2 is passed
// over and Q3 is asked. Q3 and Q4 then finish level 200 and lead to Q5.
TEST_F(CycleTest, LevelsOfBonusAreLeftAfterEnoughRightAnswers) {
    // Bonuses 100, 100, 100, 200, 200, 300, two right answers a level.
    struct Case {
        const char* name;
        std::vector<int> slots;       // answers given in turn (0 is right)
        std::vector<int> asked;       // currentQuestion before each answer, then after the last
    } cases[] = {
        {"two right answers skip the third 100-question", {0, 0, 0, 0}, {0, 1, 3, 4, 5}},
        {"a miss takes the next question in order", {1, 0, 0}, {0, 1, 2, 3}},
        // Q2 right counts for level 100, and Q3 right completes level 200 at once.
        {"a level that runs out opens the next without a reset", {1, 1, 0, 0}, {0, 1, 2, 3, 5}},
    };
    for (const auto& k : cases) {
        // One allowed miss makes a wrong pick close its question at once, and nine lives keep the
        // misses from ending the quiz before the sequence is through.
        auto& ctl = Start(R"(, "numberOfPlayers": 1, "lives": 9, "maximumMistakes": 1, "questions": )" +
                          Bank({100, 100, 100, 200, 200, 300}));
        for (std::size_t i = 0; i < k.slots.size(); ++i) {
            EXPECT_EQ(ctl.currentQuestion, k.asked[i]) << k.name << ", answer " << i;
            Play(k.slots[i]);
        }
        // `asked` is one longer than `slots`; its last entry is the question standing after the
        // final answer. The text is compared as well, so the index and the card can't drift apart
        // unnoticed.
        EXPECT_EQ(ctl.currentQuestion, k.asked.back()) << k.name;
        EXPECT_EQ(TextOf("Canvas/Question/Text"), "Q" + std::to_string(k.asked.back())) << k.name;
    }
}

// Five questions are answered out of six, because the third 100-question is skipped once its level
// is done. The sum is therefore 900, not 1000.
TEST_F(CycleTest, APerfectQuizEndsInVictoryWithTheSumOfTheBonusesStored) {
    auto& ctl = Start(R"(, "numberOfPlayers": 1, "questions": )" + Bank({100, 100, 100, 200, 200, 300}));
    for (int i = 0; i < 4; ++i) Play(0);  // Q0, Q1, then Q3, Q4
    EXPECT_FALSE(ctl.isGameOver);
    EXPECT_EQ(ctl.currentQuestion, 5);
    Play(0);  // the pick after the last level runs off the end of the bank
    // The victory screen and the counted-up score need time after the last pick, so both are read
    // a second later.
    StepSeconds(engine, 1.0f);
    EXPECT_TRUE(ctl.isGameOver);
    EXPECT_TRUE(Shown("Canvas/Victory"));
    EXPECT_EQ(ctl.players[0].score, 100 + 100 + 200 + 200 + 300);
    // The preference key is the scene's name followed by HighScore, which keeps a best score for
    // each quiz scene.
    EXPECT_EQ(engine.Prefs().GetFloat("QB_GameUjiHighScore"), 900.0f);
    EXPECT_EQ(TextOf("Canvas/Victory/ScoreTexts/TextScore"), "Skor 900");
    EXPECT_EQ(TextOf("Canvas/Victory/ScoreTexts/TextHighScore"), "Skor Tertinggi 900");
    EXPECT_EQ(SoundsPlayed("Sfx/menang"), 1);
}

// Runs on the default limits: the second miss on a question is the last allowed one and three
// lives are given at the start. Four answers a question are needed so that two different wrong
// buttons exist.
TEST_F(CycleTest, MissesHalveTheBonusAndTheLastAllowedMissCostsALife) {
    auto& ctl = Start(R"(, "numberOfPlayers": 1, "questions": )" + Bank({100, 100, 200}, 4));
    Click("Canvas/Answer1");
    EXPECT_EQ(TextOf("Canvas/Bonus/Text"), "50");
    EXPECT_FALSE(Obj("Canvas/Answer1")->Get<core::Button>()->interactable);
    EXPECT_TRUE(ctl.askingQuestion);
    Click("Canvas/Answer0");
    // The shown score climbs over several frames, so the label is read only after sixty of them.
    // The bonus had been halved from 100 to 50 by the first miss, and 50 is what the right answer
    // then earns.
    StepFrames(engine, 60);
    EXPECT_EQ(ctl.players[0].scoreCount, 50.0f);
    EXPECT_EQ(TextOf("Canvas/PlayersObject/P0/Score"), "50");
    EXPECT_EQ(TextOf("Canvas/Question/Followup"), "Sebab.");
    Click("Canvas/Question/ButtonContinue");
    EXPECT_FALSE(Shown("Canvas/Question/ButtonContinue"));  // one result, one clearing
    StepSeconds(engine, 1.2f);
    Click("Canvas/Answer1");
    Click("Canvas/Answer2");
    EXPECT_EQ(TextOf("Canvas/Bonus/Text"), "0");
    EXPECT_FALSE(ctl.askingQuestion);
    EXPECT_EQ(ctl.players[0].lives, 2.0f);
    EXPECT_EQ(ctl.players[0].scoreCount, 50.0f);
    // Once the result shows, answer taps do nothing.
    ctl.ChooseAnswer(0);
    // Slot 0 holds the right answer, so this direct call, which goes past the button's own check,
    // would add points if ChooseAnswer didn't first look at whether a question is open.
    EXPECT_EQ(ctl.players[0].scoreCount, 50.0f);
}

TEST_F(CycleTest, TheLastLifeGoneEndsTheQuizWithGameOver) {
    // Stored before the scene starts and equal to the score this run reaches, so the game over
    // screen must show 100 for both the score and the best.
    engine.Prefs().SetFloat("QB_GameUjiHighScore", 100.0f);
    // Two lives and one allowed miss: Q0 is right, the miss on Q1 leaves one life, and the miss on
    // Q2 takes the last one. Q3 remains in the bank, so the quiz ends for want of lives and not of
    // questions.
    auto& ctl = Start(R"(, "numberOfPlayers": 1, "lives": 2, "maximumMistakes": 1, "questions": )" +
                      Bank({100, 100, 100, 100}));
    Play(0);
    Play(1);
    EXPECT_FALSE(ctl.isGameOver);
    Play(1);
    StepSeconds(engine, 1.0f);
    EXPECT_TRUE(Shown("Canvas/GameOver"));
    EXPECT_FALSE(Shown("Canvas/Victory"));
    EXPECT_EQ(TextOf("Canvas/GameOver/TextTitle"), "Tamat");
    EXPECT_EQ(TextOf("Canvas/GameOver/ScoreTexts/TextScore"), "Skor 100");
    EXPECT_EQ(TextOf("Canvas/GameOver/ScoreTexts/TextHighScore"), "Skor Tertinggi 100");
    EXPECT_EQ(ctl.players[0].lives, 0.0f);
    // The bar glides to its new width, hence the tolerance of half a unit in place of an exact
    // zero.
    EXPECT_NEAR(Obj("Canvas/PlayersObject/P0/Lives")->Size().x, 0.0f, 0.5f);
    EXPECT_FALSE(Shown("Canvas/Answer0") && TextOf("Canvas/Question/Text") == "Q3");  // no new question
}

// Sharing a width of 90 among 0 lives would give infinity, and infinity times 0 lives is not a
// number. Such a width would spread through the later easing, so the bar is checked after two
// seconds of frames.
TEST_F(CycleTest, WithNoStartingLivesTheBarIsEmptyAndItsWidthStaysANumber) {
    auto& ctl = Start(R"(, "numberOfPlayers": 1, "lives": 0, "questions": )" + Bank({100, 100}));
    EXPECT_EQ(ctl.livesBarWidth, 128.0f);  // nothing to share the laid-out width among
    StepSeconds(engine, 2.0f);
    float width = Obj("Canvas/PlayersObject/P0/Lives")->Size().x;
    EXPECT_TRUE(std::isfinite(width));
    EXPECT_NEAR(width, 0.0f, 0.5f);
}

TEST_F(CycleTest, ATimeOutCostsALifeAndScoresNothing) {
    auto& ctl = Start(R"(, "numberOfPlayers": 1, "questions": )" + Bank({100, 100}));
    // Opening the larger picture first lets the test check that a time-out also closes it.
    ctl.ShowLargerImage();
    EXPECT_GT(ctl.timeLeft, 19.9f);  // twice the question's time
    // 1.75 and 0.25 are exact in binary, so the steps land precisely on the halves. One step
    // leaves 1.5, which shows as 2; four more leave 0.5, which shows as 0; the last three use up
    // what is left.
    ctl.timeLeft = 1.75f;
    StepFrames(engine, 1, 0.25f);
    EXPECT_EQ(TextOf("Canvas/TimerIcon/Text"), "2");  // 1.5 s left: halves go to the even
    StepFrames(engine, 4, 0.25f);
    EXPECT_EQ(TextOf("Canvas/TimerIcon/Text"), "0");  // 0.5 s left
    StepFrames(engine, 3, 0.25f);
    EXPECT_EQ(ctl.players[0].lives, 2.0f);
    EXPECT_EQ(ctl.players[0].scoreCount, 0.0f);
    EXPECT_TRUE(Shown("Canvas/Question/ButtonContinue"));
    EXPECT_FALSE(Shown("Canvas/Larger"));
    EXPECT_EQ(TextOf("Canvas/TimerIcon/Text"), "");
    EXPECT_EQ(SoundsPlayed("Sfx/masa"), 1);
    // Time goes on while the result is shown. The second lives check proves that an expired timer
    // isn't charged again on later frames.
    StepSeconds(engine, 2.0f);
    EXPECT_EQ(ctl.players[0].lives, 2.0f);  // once a question
}

// Thirty seconds is well past the 20 that a 10-second question gets when there is a timer, so an
// open question and three untouched lives show that no countdown is acting.
TEST_F(CycleTest, WithoutATimerDisplayAQuestionNeverTimesOut) {
    auto& ctl = Start(R"(, "numberOfPlayers": 1, "questions": )" + Bank({100}), false);
    StepSeconds(engine, 30.0f);
    EXPECT_TRUE(ctl.askingQuestion);
    EXPECT_EQ(ctl.players[0].lives, 3.0f);
}

// Three questions for three players give each a single turn before the bank runs out. A draw names
// the players from the last in the list to the first, and a draw at 0 points lights no winner
// icon.
TEST_F(CycleTest, PlayersTakeTurnsAndTheResultNamesTheWinnerOrTheDraw) {
    struct Case {
        std::vector<int> slots;  // one answer a turn: Ali, Siti, Muthu, Ali, ...
        const char* result;
        std::vector<bool> winnerIcons;
    } cases[] = {
        {{0, 1, 1}, "Ali wins with 100 points!", {true, false, false}},
        {{0, 0, 1}, "It's a draw between Siti, and Ali, each with 100 points!", {true, true, false}},
        {{1, 1, 1}, "It's a draw between Muthu, Siti, and Ali, each with 0 points!", {false, false, false}},
    };
    for (const auto& k : cases) {
        auto& ctl = Start(R"(, "numberOfPlayers": 3, "questionsPerGroup": 1, "maximumMistakes": 3, "questions": )" +
                          Bank({100, 100, 100}));
        std::vector<int> turns;
        for (int slot : k.slots) {
            // The player is noted before the pick, since Play moves on to the next question and
            // with it to the next player.
            turns.push_back(ctl.currentPlayer);
            Play(slot);
        }
        EXPECT_EQ(turns, (std::vector<int>{0, 1, 2}));
        StepSeconds(engine, 1.0f);
        ASSERT_TRUE(Shown("Canvas/Victory"));
        EXPECT_EQ(TextOf("Canvas/Victory/TextTitle"), "成績");
        EXPECT_EQ(TextOf("Canvas/Victory/TextResult"), k.result);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Shown("Canvas/Victory/ScoreTexts/Players/Line" + std::to_string(i) + "/WinnerIcon"),
                      k.winnerIcons[static_cast<std::size_t>(i)])
                << k.result << ", line " << i;
        }
        EXPECT_EQ(TextOf("Canvas/Victory/ScoreTexts/Players/Line0"), "Ali");
        EXPECT_EQ(ctl.players[0].lives, 3.0f);  // a miss in turns ends the turn, not a life
    }
}

// With one allowed miss, the same wrong pick both ends the turn and uses up the last miss. Either
// rule alone leads to the result, so the test checks that a single life goes and a single
// animation is scheduled.
TEST_F(CycleTest, AMissInTurnsThatIsAlsoTheLastAllowedShowsTheResultOnce) {
    // The second answer has no isCorrect field and counts as wrong. The zoom of 20 starts the
    // picture with its left edge 20 units outside its frame.
    auto& ctl = Start(R"(, "numberOfPlayers": 2, "maximumMistakes": 1, "imageCloseupZoom": 20, "questions": [
        {"question": "Kucing?", "image": "Images/kucing", "bonus": 100, "time": 10,
         "answers": [{"answer": "Ya", "isCorrect": true}, {"answer": "Tidak"}]}])");
    EXPECT_EQ(Obj("Canvas/Question/Image")->OffsetMin().x, -20.0f);  // a close-up
    // Nothing is scheduled before the click, so the count of one after it comes from the result
    // alone.
    EXPECT_EQ(engine.GetScheduler().CountFor(&ctl), 0u);
    Click("Canvas/Answer1");
    EXPECT_EQ(ctl.players[0].lives, 2.0f);
    EXPECT_EQ(engine.GetScheduler().CountFor(&ctl), 1u);  // one picture opening out, not two
    StepSeconds(engine, 1.2f);
    EXPECT_EQ(Obj("Canvas/Question/Image")->OffsetMin().x, 0.0f);
}

TEST_F(CycleTest, TheQuestionLimitEndsTheQuizOnceEvenWhenTheBankRunsOutTooAndFewAnswersHideButtons) {
    // Limit and bank both run out at the same pick. Sorting is switched off because, with levels
    // in force, two right answers would skip the third 100-question and the limit would not be
    // reached.
    auto& ctl = Start(R"(, "numberOfPlayers": 1, "questionLimit": 3, "sortQuestions": false, "questions": )" +
                      Bank({100, 100, 100}));
    EXPECT_FALSE(Shown("Canvas/Answer2"));  // two answers on four buttons
    EXPECT_FALSE(Shown("Canvas/Answer3"));
    EXPECT_TRUE(Shown("Canvas/Answer1"));
    Play(0);
    Play(0);
    Play(0);
    StepSeconds(engine, 1.0f);
    EXPECT_TRUE(ctl.isGameOver);
    // Three questions were asked and the fourth pick, the one that ends the quiz, is counted too.
    // The victory sound heard once shows that only one of the two endings was carried out.
    EXPECT_EQ(ctl.questionLimitCount, 4);
    EXPECT_EQ(SoundsPlayed("Sfx/menang"), 1);
}

// After one frame the label shows a whole number on its way to 100. Two seconds later the score
// stands at exactly 100, with no overshoot.
TEST_F(CycleTest, TheDisplayedScoreCountsUpInWholeSteps) {
    auto& ctl = Start(R"(, "numberOfPlayers": 1, "questions": )" + Bank({100, 100}));
    Click("Canvas/Answer0");
    StepFrames(engine, 1, 1.0f / 60.0f);
    EXPECT_EQ(TextOf("Canvas/PlayersObject/P0/Score"), "17");
    StepFrames(engine, 120, 1.0f / 60.0f);
    EXPECT_EQ(ctl.players[0].score, 100.0f);
}

// One allowed miss makes the wrong pick final, so each case ends in one banner. The reveal clip
// must run on slot 0 only, and only when the player didn't pick it.
TEST_F(CycleTest, TheCardSaysRightWrongOrTimeUpAndAMissMarksTheRightAnswer) {
    struct Case {
        const char* name;
        int slot;  // the answer picked (0 is right); -1: none, the time runs out
        const char* banner;
        bool marked;  // the right answer's reveal clip played
    } cases[] = {{"right", 0, "Right", false}, {"wrong", 1, "Wrong", true}, {"time up", -1, "TimeUp", true}};
    for (const Case& k : cases) {
        auto& ctl = Start(R"(, "numberOfPlayers": 1, "maximumMistakes": 1, "animationReveal": "Uji/Reveal", "questions": )" +
                          Bank({100, 100}));
        for (const char* b : {"Right", "Wrong", "TimeUp"}) EXPECT_FALSE(Shown(std::string("Canvas/Question/Result/") + b));
        if (k.slot >= 0) {
            Click("Canvas/Answer" + std::to_string(k.slot));
        } else {
            StepSeconds(engine, 20.5f);  // twice the bank's 10 s
        }
        // Gives the banner and the first key of the reveal clip their frames before they are read.
        StepFrames(engine, 2);
        for (const char* b : {"Right", "Wrong", "TimeUp"}) {
            EXPECT_EQ(Shown(std::string("Canvas/Question/Result/") + b), std::string(b) == k.banner) << k.name << ": " << b;
        }
        EXPECT_EQ(Shown("Canvas/Answer0/Mark"), k.marked) << k.name;
        EXPECT_FALSE(Shown("Canvas/Answer1/Mark")) << k.name;
        // The next question comes with a clear card.
        Click("Canvas/Question/ButtonContinue");
        StepSeconds(engine, 1.5f);
        // Stops the test if the next question hasn't come, as hidden banners would then prove
        // nothing about the clearing.
        ASSERT_EQ(ctl.currentQuestion, 1) << k.name;
        for (const char* b : {"Right", "Wrong", "TimeUp"}) {
            EXPECT_FALSE(Shown(std::string("Canvas/Question/Result/") + b)) << k.name << ": " << b;
        }
    }
}

TEST_F(CycleTest, ThePlayersStripKeepsEveryCardOnTheScreenAndMarksWhoseTurnItIs) {
    // Cards 170 apart from 80 fit the 1280 canvas: the strip holds still, centred; cards 600
    // apart do not: the current player's card comes to the middle.
    for (float spacing : {170.0f, 600.0f}) {
        auto& ctl = Start(R"(, "numberOfPlayers": 3, "questionsPerGroup": 1, "maximumMistakes": 3, "questions": )" +
                          Bank({100, 100, 100}));
        core::Object* strip = Obj("Canvas/PlayersObject");
        for (int i = 0; i < 3; ++i) {
            core::Object* card = Obj("Canvas/PlayersObject/P" + std::to_string(i));
            // The cards are moved after the start, so the strip must follow their present places.
            // Each is 160 wide around its anchor: with spacing 170 they span 0 to 500, with
            // spacing 600 they span 0 to 1360, wider than the canvas.
            card->Rect().anchoredPosition = {80.0f + spacing * static_cast<float>(i), 0.0f};
            card->Rect().sizeDelta = {160.0f, 100.0f};
        }
        for (int turn = 0; turn < 3; ++turn) {
            ASSERT_EQ(ctl.currentPlayer, turn);
            StepSeconds(engine, 2.0f);
            // A fitting strip is shifted by minus its middle, -250, whatever the turn. The wide
            // one is shifted by minus the current card's place: -80, then -680, then -1280.
            const float expected = spacing == 170.0f ? -(0.0f + 500.0f) / 2.0f : -(80.0f + spacing * static_cast<float>(turn));
            EXPECT_NEAR(strip->Rect().anchoredPosition.x, expected, 1.0f) << spacing << ", turn " << turn;
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(Shown("Canvas/PlayersObject/P" + std::to_string(i) + "/Turn"), i == turn) << turn << " " << i;
            }
            Play(1);  // a miss ends the turn
        }
    }
}

TEST_F(CycleTest, FaultsOfTheSceneOrTheCallerDoNotBreakTheQuiz) {
    auto& ctl = Start(R"(, "numberOfPlayers": 1, "questions": )" + Bank({100}));
    // Both indexes are ignored without counting as a miss: the question stays open and no life
    // goes. Slot 3 has a button but the question has only two answers; -1 lies outside the list.
    ctl.ChooseAnswer(3);  // no answer in that slot
    ctl.ChooseAnswer(-1);
    EXPECT_TRUE(ctl.askingQuestion);
    EXPECT_EQ(ctl.players[0].lives, 3.0f);

    // No players: the error is logged and nothing is asked.
    auto& none = Start(R"(, "players": [], "questions": )" + Bank({100}));
    EXPECT_TRUE(engine.GetLog().Contains(core::LogLevel::Error, "without setting up at least one player"));
    EXPECT_FALSE(none.askingQuestion);
    EXPECT_FALSE(Shown("Canvas/Answer0"));
    // No check follows: running a second of frames with an empty players list is itself the test.
    StepSeconds(engine, 1.0f);
}

// Numbers at the ends of their range, as a careless or hostile scene file may hold them: each
// quiz starts, asks what its bank allows and ends, with every player index inside the list.
TEST_F(CycleTest, ExtremeNumbersInTheSceneStillGiveAQuizThatStartsPlaysAndEnds) {
    const std::string kMax = "2147483647", kMin = "-2147483648";
    // A firstQuestion past the end of the bank is the one case that asks nothing, while negative
    // ones still start with a question. The life count 1e-45 becomes the smallest positive float,
    // so dividing a width by it overflows to infinity.
    struct Case {
        std::string fields;
        bool asks;       // the first question of the sorted bank is shown
        bool missFirst;  // a wrong answer before the right one
    } cases[] = {
        {R"("numberOfPlayers": )" + kMax, true, false},
        {R"("numberOfPlayers": )" + kMin, true, false},
        {R"("numberOfPlayers": 0)", true, true},
        {R"("numberOfPlayers": -1)", true, true},
        {R"("numberOfPlayers": 2, "questionsPerGroup": )" + kMax, true, false},
        {R"("numberOfPlayers": 3, "questionsPerGroup": )" + kMin, true, false},
        {R"("questionsPerGroup": 0)", true, false},
        {R"("questionsPerGroup": -1)", true, true},
        {R"("firstQuestion": )" + kMax, false, false},
        {R"("firstQuestion": )" + kMin, true, false},
        {R"("firstQuestion": -2147483647)", true, false},
        {R"("firstQuestion": 0)", true, false},
        {R"("firstQuestion": -1)", true, false},
        {R"("questionLimit": )" + kMax, true, false},
        {R"("questionLimit": )" + kMin, true, false},
        {R"("questionLimit": -1)", true, false},
        {R"("maximumMistakes": )" + kMax, true, true},
        {R"("maximumMistakes": )" + kMin, true, true},
        {R"("maximumMistakes": 0)", true, true},
        {R"("lives": 3.4e38)", true, true},
        {R"("lives": -3.4e38)", true, true},
        {R"("lives": 1e-45, "maximumMistakes": 1)", true, true},
        {R"("lives": -1)", true, true},
        {R"("bonusLoss": 3.4e38)", true, true},
        {R"("bonusLoss": -3.4e38, "numberOfPlayers": 2)", true, true},
    };
    // 3.4e38 lies just below the largest float, so doubling the time overflows. Q1 has the lowest
    // bonus and is sorted to the front, which is why the first question expected from this bank is
    // Q1.
    const std::string huge = R"([{"question": "Q0", "bonus": 3.4e38, "time": 3.4e38, "answers": [
        {"answer": "A0", "isCorrect": true}, {"answer": "A1"}]},
      {"question": "Q1", "bonus": -3.4e38, "time": -3.4e38, "answers": [{"answer": "A0", "isCorrect": true}, {"answer": "A1"}]}])";
    for (const auto& k : cases) {
        for (const std::string& bank : {Bank({100, 200}), huge}) {
            auto& ctl = Start(", " + k.fields + R"(, "questions": )" + bank);
            SCOPED_TRACE(k.fields + (bank == huge ? " (huge bank)" : ""));
            EXPECT_GE(ctl.numberOfPlayers, 1);
            EXPECT_LE(ctl.numberOfPlayers, 3);
            EXPECT_EQ(Shown("Canvas/Answer0") && TextOf("Canvas/Question/Text") == (bank == huge ? "Q1" : "Q0"), k.asks);
            // The cap of 20 rounds keeps a quiz that never ends from hanging the test; the
            // isGameOver check after the loop then reports it.
            for (int pick = 0; pick < 20 && !ctl.isGameOver; ++pick) {
                EXPECT_TRUE(ctl.CurrentPlayer());
                const float fill = Obj("Canvas/TimerIcon/Bar")->Get<core::Image>()->fillAmount;
                // Written as two comparisons joined by "and", which also fails for a fill that is
                // not a number, as an infinite time divided by itself would give.
                EXPECT_TRUE(fill >= 0.0f && fill <= 1.0f) << fill;
                // Asks before clicking, because Click fails the test on a button that can't be
                // pressed, and here a miss, a time-out or the end may already have closed the
                // question.
                auto clickable = [&](const char* path) {
                    core::Object* o = Obj(path);
                    return o && o->Get<core::Button>()->CanBeClicked();
                };
                if (k.missFirst && clickable("Canvas/Answer1")) Click("Canvas/Answer1");
                if (clickable("Canvas/Answer0")) Click("Canvas/Answer0");
                if (clickable("Canvas/Question/ButtonContinue")) Click("Canvas/Question/ButtonContinue");
                StepSeconds(engine, 1.5f);
            }
            StepSeconds(engine, 2.0f);
            EXPECT_TRUE(ctl.isGameOver);
            EXPECT_TRUE(Shown("Canvas/Victory") || Shown("Canvas/GameOver"));
            for (int i = 0; i < 3; ++i) {
                // All three bars are checked, including those of players who take no part in the
                // quiz.
                EXPECT_TRUE(std::isfinite(Obj("Canvas/PlayersObject/P" + std::to_string(i) + "/Lives")->Size().x));
            }
        }
    }
}

// A float beyond the range of a 32-bit integer has no defined conversion in C++, so the value must
// be limited first. 2.5 gives 2 players and 4 questions a group; 0.4 and NaN give 0, raised to 1
// player while the group size stays 0.
TEST_F(CycleTest, TheNumberOfPlayersFromTheSliderSaturatesAndStaysWithinThePlayers) {
    auto& ctl = Start(R"(, "numberOfPlayers": 2, "questions": )" + Bank({100}));
    struct Case {
        float value;
        std::int32_t players;
        std::int32_t perGroup;  // two a player, reckoned before the limit of the list
    } cases[] = {
        {2147483648.0f, 3, 2147483647},  {-2147483648.0f, 1, -2147483647 - 1},
        {3.4e38f, 3, 2147483647},        {-3.4e38f, 1, -2147483647 - 1},
        {INFINITY, 3, 2147483647},       {-INFINITY, 1, -2147483647 - 1},
        {NAN, 1, 0},                     {0.4f, 1, 0},
        {2.5f, 2, 4},
    };
    for (const auto& k : cases) {
        // The same controller takes the values one after another, so each call must replace what
        // the previous extreme left behind.
        ctl.SetNumberOfPlayers(k.value);
        EXPECT_EQ(ctl.numberOfPlayers, k.players) << k.value;
        EXPECT_EQ(ctl.questionsPerGroup, k.perGroup) << k.value;
        EXPECT_EQ(ctl.currentPlayer, 0) << k.value;
    }
}

}  // namespace
}  // namespace Zevrana
