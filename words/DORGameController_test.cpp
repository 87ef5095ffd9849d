// The word controller on small scenes: entry sizes, the hand-over, the order of the list, the
// tiles of a level and their scramble, swaps and the word test, levels of growing size, the
// clock, the hint, the score label, the end screens, pause and the keys after the end.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/testing/EngineFixture.hpp"
#include "core/testing/RecordingSpeech.hpp"
#include "words/DORGameController.hpp"
#include "words/DORWords.hpp"
#include "words/DORWordsWithHints.hpp"

namespace Dorlune {
namespace {

using core::testing::StepFrames;
using core::testing::StepSeconds;

constexpr float kDt = 0.02f;  // one fixed tick a frame

// A word screen with every object the controller looks up; the tile template has no animation
// player, so each wait of a level build and of a solved entry lasts 0.5 s.
std::string Scene(const std::string& controllerFields, const std::string& listScript) {
    return R"({"objects": [
      {"name": "Canvas", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}, "children": [
        {"name": "LevelText", "text": {}}, {"name": "ScoreText", "text": {}},
        {"name": "TextHint", "text": {}}, {"name": "ImageHint", "image": {}},
        {"name": "ButtonHint", "rect": {"position": [0, -300]}, "image": {}, "button": {},
         "children": [{"name": "Text", "text": {}}]},
        {"name": "TimerIcon", "children": [{"name": "Bar", "image": {}}, {"name": "Text", "text": {}}]},
        {"name": "TimeBonusText", "text": {}},
        {"name": "Cursor", "image": {"raycastTarget": false}},
        {"name": "LettersGrid", "rect": {"size": [1000, 100]}, "grid": {"cellSize": [80, 80]}, "children": [
          {"name": "Letter", "image": {}, "button": {"onClick": [
            {"target": "Controller", "script": "DORGameController", "op": "SelectLetter", "arg": "Canvas/LettersGrid/Letter"}]},
           "children": [{"name": "Text", "text": {}}]}]},
        {"name": "GameOver", "children": [{"name": "TextTitle", "text": {}}, {"name": "ScoreTexts", "children": [
          {"name": "TextScore", "text": {}}, {"name": "TextHighScore", "text": {}}]}]},
        {"name": "Victory", "children": [{"name": "TextTitle", "text": {}}, {"name": "ScoreTexts", "children": [
          {"name": "TextScore", "text": {}}, {"name": "TextHighScore", "text": {}}]}]},
        {"name": "Paused", "children": [{"name": "Resume", "image": {}, "button": {"onClick": [
          {"target": "Controller", "script": "DORGameController", "op": "Unpause"}]}}]},
        {"name": "Start", "active": false}]},
      {"name": "EventSystem", "selection": {}},
      {"name": "Sound", "tag": "Sound", "sound": {}},
      {"name": "Controller", "scripts": [
        {"type": "DORGameController", "fields": {"gameOverCanvas": "Canvas/GameOver", "victoryCanvas": "Canvas/Victory",
          "pauseCanvas": "Canvas/Paused", "soundSelect": "pilih", "soundSwap": "tukar", "soundCorrect": "betul",
          "randomizeList": false)" +
           controllerFields + R"(}}, )" + listScript + R"(]}]})";
}

std::string Words(const std::vector<std::string>& words) {
    std::string list;
    for (const auto& w : words) list += (list.empty() ? "\"" : ", \"") + w + "\"";
    return R"({"type": "DORWords", "fields": {"words": [)" + list + "]}}";
}

class WordTest : public ::testing::Test {
protected:
    WordTest() { Register(); }
    void Register() {
        engine->Scripts().Add(DORGameController::Type());
        engine->Scripts().Add(DORWords::Type());
        engine->Scripts().Add(DORWordsWithHints::Type());
        for (const char* s : {"pilih", "tukar", "betul"}) engine->GetResources().Add(core::AssetKind::Sound, s);
        engine->GetResources().Add(core::AssetKind::Picture, "Images/kucing");
    }
    // An engine whose unit draws are the given ones, in order.
    void ScriptDraws(const std::vector<float>& draws) {
        auto random = std::make_unique<core::ScriptedRandom>();
        for (float d : draws) random->Float(d);
        scripted = random.get();
        core::EngineServices services;
        services.random = std::move(random);
        engine = std::make_unique<core::Engine>(std::move(services));
        Register();
    }
    DORGameController& Start(const std::string& fields, const std::string& list, const std::string& name = "QB_GameWordUji") {
        EXPECT_TRUE(core::testing::LoadSceneText(*engine, name, Scene(fields, list)))
            << engine->GetLog().Lines().back().text;
        c = engine->Find("Controller")->GetScript<DORGameController>();
        return *c;
    }
    core::Object* Obj(const std::string& path) { return core::testing::ObjectAt(*engine, path); }
    std::string TextOf(const std::string& path) { return core::testing::TextAt(*engine, path); }
    bool Shown(const std::string& path) { return Obj(path)->ActiveInHierarchy(); }
    // The grid's children as the scramble sees them: "T" for the template, tiles by their text.
    std::string Children() {
        std::string out;
        for (core::Object* child : c->lettersGrid->Children()) {
            if (!out.empty()) out += ",";
            out += child->Ref() == c->letterDefault ? "T" : DORGameController::TileText(*child);
        }
        return out;
    }
    std::vector<core::Object*> Tiles() {
        std::vector<core::Object*> out;
        for (core::Object* child : c->lettersGrid->Children()) {
            if (child->ActiveSelf()) out.push_back(child);
        }
        return out;
    }
    std::string Reading() {
        std::string out;
        for (core::Object* t : Tiles()) out += (out.empty() ? "" : "|") + DORGameController::TileText(*t);
        return out;
    }
    // Puts the shown tiles in the order of the texts given, as if the scramble had made it.
    void Arrange(const std::vector<std::string>& order) {
        std::vector<core::Object*> pool = Tiles();
        int at = 1;  // after the template
        c->letterDefault->SetSiblingIndex(0);
        for (const auto& text : order) {
            auto it = std::find_if(pool.begin(), pool.end(),
                                   [&](core::Object* t) { return DORGameController::TileText(*t) == text; });
            ASSERT_NE(it, pool.end()) << text;
            (*it)->SetSiblingIndex(at++);
            pool.erase(it);
        }
        engine->GetWorld().ApplyLayouts();
    }
    // A tap on a tile through its button, as the pointer would click it.
    void Tap(std::size_t tile) {
        auto* button = Tiles()[tile]->Get<core::Button>();
        if (button->CanBeClicked()) button->Click(engine->GetLog());
    }
    void Swap(std::size_t a, std::size_t b) {
        Tap(a);
        Tap(b);
        StepFrames(*engine, 21, kDt);  // twenty fixed ticks, then the exchange
    }
    // Solves the entry shown by swaps, then waits out the celebration and the next build.
    void Solve() {
        std::vector<std::string> want;
        if (c->wordsInSentence < 2) {
            for (char ch : c->currentWord) want.emplace_back(1, ch);
        } else {
            std::string w;
            for (char ch : c->completeWord + " ") {
                if (ch == ' ') {
                    want.push_back(w);
                    w.clear();
                } else {
                    w += ch;
                }
            }
        }
        // Solved but for two different tiles, which one swap puts right.
        std::size_t i = 0, j = 1;
        while (j < want.size() && want[i] == want[j]) ++j;
        if (j == want.size()) j = 1;  // all alike: any swap reads right
        std::swap(want[i], want[j]);
        Arrange(want);
        Swap(i, j);
        StepSeconds(*engine, 1.2f, kDt);
    }
    int SoundsPlayed(const std::string& clip) {
        int n = 0;
        for (const auto& e : engine->SoundHistory()) n += e.clip.key == clip;
        return n;
    }

    std::unique_ptr<core::Engine> engine = std::make_unique<core::Engine>();
    core::ScriptedRandom* scripted = nullptr;
    DORGameController* c = nullptr;
};

TEST(WordSizeTest, WordsCountTextUnitsAndSentencesCountTheirSpaces) {
    struct Case {
        const char* text;
        std::int32_t size;
    } cases[] = {
        {"saya suka makan", 3}, {"makan", 5}, {"saya  makan", 3}, {" saya", 2}, {"saya ", 2},
        {"", 0}, {"kafé", 4}, {"\xF0\x9F\x90\x88", 2},  // one character outside the 16-bit range: two units
    };
    for (const auto& k : cases) EXPECT_EQ(DORGameController::EntrySize(k.text), k.size) << k.text;
}

TEST_F(WordTest, TheHandOversGiveTheControllerItsListAndTheHintSettings) {
    auto& plain = Start("", Words({"ibu", "bapa", "adik"}));
    ASSERT_EQ(plain.wordsWithHints->size(), 3u);
    for (const auto& e : *plain.wordsWithHints) {
        EXPECT_FALSE(e.textHint);
        EXPECT_FALSE(e.imageHint);
    }
    EXPECT_EQ((*plain.wordsWithHints)[1].word, "bapa");
    EXPECT_FALSE(Shown("Canvas/TextHint"));  // no hint, nothing shown for it

    auto& hinted = Start("", R"({"type": "DORWordsWithHints", "fields": {"showHintAtStart": true, "hintBonusLoss": 0.25,
        "wordsWithHints": [{"word": "kucing", "textHint": "", "imageHint": "Images/kucing"}]}})");
    auto* list = engine->Find("Controller")->GetScript<DORWordsWithHints>();
    EXPECT_EQ(hinted.wordsWithHints.get(), list->wordsWithHints.get());  // the same list, not a copy
    EXPECT_TRUE(hinted.showHintAtStart);
    EXPECT_EQ(list->hintBonusLoss, 1.0f);  // hints at the start take the whole bonus
    EXPECT_EQ(hinted.hintBonusLoss, 1.0f);
    EXPECT_EQ((*list->wordsWithHints)[0].word, "");  // used up by the first level, in the script's list too
    EXPECT_TRUE(Shown("Canvas/TextHint"));            // an empty hint is a hint
    EXPECT_EQ(TextOf("Canvas/TextHint"), "");
    EXPECT_TRUE(Shown("Canvas/ImageHint"));
    EXPECT_EQ(Obj("Canvas/ImageHint")->Get<core::Image>()->picture.key, "Images/kucing");

    // Without the start setting the hint button offers the hints instead.
    Start("", R"({"type": "DORWordsWithHints", "fields": {"wordsWithHints": [{"word": "kucing", "textHint": "Mengiau."}]}})");
    EXPECT_FALSE(Shown("Canvas/TextHint"));
    EXPECT_TRUE(Shown("Canvas/ButtonHint"));
    EXPECT_EQ(TextOf("Canvas/TextHint"), "Mengiau.");
    EXPECT_EQ(TextOf("Canvas/ButtonHint/Text"), "Hint (-15s)");
}

TEST_F(WordTest, TheFirstLevelTakesTheSmallestSizeAndTheShuffleDrawsOnceAPlace) {
    EXPECT_EQ(Start("", Words({"lampu", "ibu", "bola"})).lettersCount, 3);
    EXPECT_EQ(Start("", Words({"saya suka makan", "kita pergi sekolah", ""})).lettersCount, 3);

    // Draws 1, 2, 2 turn (A, B, C) into (B, C, A); then the four unit draws of the scramble.
    auto random = std::make_unique<core::ScriptedRandom>();
    random->Int(1).Int(2).Int(2);
    for (int i = 0; i < 4; ++i) random->Float(0.2f);
    core::EngineServices services;
    services.random = std::move(random);
    engine = std::make_unique<core::Engine>(std::move(services));
    Register();
    auto& shuffled = Start(R"(, "randomizeList": true)", Words({"AAA", "BBB", "CCC"}));
    std::vector<std::string> order;
    for (const auto& e : *shuffled.wordsWithHints) order.push_back(e.word);
    EXPECT_EQ(order, (std::vector<std::string>{"", "CCC", "AAA"}));  // B was first and is in play
    EXPECT_EQ(shuffled.completeWord, "BBB");
}

TEST_F(WordTest, ALevelLaysOutOneTilePerLetterOrPerWordOfTheSentence) {
    auto& word = Start("", Words({"makan"}));
    EXPECT_EQ(Tiles().size(), 5u);
    EXPECT_EQ(word.currentWord, "makan");
    EXPECT_EQ(word.completeWord, "makan");
    EXPECT_TRUE(word.timeRunning);
    EXPECT_EQ(TextOf("Canvas/LevelText"), "Level 1");

    auto& sentence = Start(R"(, "levelNamePrefix": "Tahap")", Words({"saya suka makan"}));
    std::vector<std::string> texts;
    for (auto* t : Tiles()) texts.push_back(DORGameController::TileText(*t));
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"makan", "saya", "suka"}));
    EXPECT_EQ(sentence.currentWord, "sayasukamakan");
    EXPECT_EQ(sentence.completeWord, "saya suka makan");
    EXPECT_EQ(c->lettersGrid->Get<core::GridLayout>()->cellSize, (core::Vec2{130, 60}));
    EXPECT_EQ(TextOf("Canvas/LevelText"), "Tahap 1");
}

TEST_F(WordTest, TheScrambleMovesEachPlaceToTheFrontOrTheBackAndASolvedStartIsUndoneOnce) {
    struct Case {
        const char* word;
        std::vector<float> draws;
        const char* children;  // after the scramble and the guard
    } cases[] = {
        // T to the front, A to the back, C to the front, A (now last) to the back: 0.5 goes back.
        {"ABC", {0.7f, 0.3f, 0.9f, 0.5f}, "C,T,B,A"},
        // (A, T, B) reads AB: the guard moves A to the back.
        {"AB", {0.2f, 0.1f, 0.3f}, "T,B,A"},
        // (T, a, a) reads aa as well, and the guard moves only the hidden template: still solved.
        {"aa", {0.9f, 0.2f, 0.2f}, "a,a,T"},
    };
    for (const auto& k : cases) {
        ScriptDraws(k.draws);
        Start("", Words({k.word}));
        EXPECT_EQ(Children(), k.children) << k.word;
        EXPECT_EQ(scripted->Remaining(), 0u) << k.word;
    }
}

TEST_F(WordTest, SwapsExchangeTwoTilesAndTheWordTestReadsTheShownTexts) {
    auto& game = Start("", Words({"kata", "kaki"}));
    Arrange({"a", "k", "t", "a"});
    Swap(0, 2);  // t, k, a, a: not yet
    EXPECT_EQ(Reading(), "t|k|a|a");
    EXPECT_EQ(game.score, 0.0f);
    EXPECT_FALSE(game.isSwapping);
    EXPECT_FALSE(game.letterCurrent);
    Arrange({"a", "k", "t", "a"});
    Swap(0, 1);  // k, a, t, a reads kata
    EXPECT_EQ(game.score, 100.0f);
    EXPECT_TRUE(Shown("Canvas/ButtonHint"));
    for (auto* t : Tiles()) EXPECT_FALSE(t->Get<core::Button>()->enabled);  // no more taps on a solved word
    StepSeconds(*engine, 0.6f, kDt);
    EXPECT_EQ(game.completeWord, "kaki");
    EXPECT_EQ(Tiles().size(), 4u);  // only the new entry's tiles
    EXPECT_EQ(game.wordsCount, 2);

    // A swap moves both tiles towards each other's place tick by tick.
    Arrange({"k", "i", "a", "k"});
    core::Vec2 from = Tiles()[0]->WorldPosition(), to = Tiles()[3]->WorldPosition();
    Tap(0);
    Tap(3);
    StepFrames(*engine, 1, kDt);
    EXPECT_NEAR(Tiles()[0]->WorldPosition().x, from.x + (to.x - from.x) * 0.2f, 0.01f);
    EXPECT_NEAR(Tiles()[3]->WorldPosition().x, to.x + (from.x - to.x) * 0.2f, 0.01f);
}

TEST_F(WordTest, SentencesAcceptAnyOrderThatReadsTheSameLetters) {
    auto& game = Start("", Words({"ab c abc"}));
    Arrange({"c", "ab", "abc"});
    Swap(0, 2);  // abc, ab, c reads abcabc as well
    EXPECT_EQ(game.score, 100.0f);
}

TEST_F(WordTest, TapsSelectReleaseOrSwapAndAreIgnoredWhenNoMoveMayBeMade) {
    auto& game = Start("", Words({"kata"}));
    Tap(1);
    EXPECT_EQ(game.letterCurrent, Tiles()[1]->Ref());
    Tap(1);
    EXPECT_FALSE(game.letterCurrent);
    EXPECT_EQ(SoundsPlayed("pilih"), 2);
    Tap(0);
    Tap(1);
    EXPECT_TRUE(game.isSwapping);
    EXPECT_EQ(SoundsPlayed("tukar"), 1);
    EXPECT_EQ(SoundsPlayed("pilih"), 4);
    Tap(2);  // while swapping
    game.timeRunning = false;
    StepFrames(*engine, 21, kDt);
    Tap(2);  // while the clock stands still
    game.timeRunning = true;
    game.isGameOver = true;
    Tap(2);  // after the end
    EXPECT_EQ(SoundsPlayed("pilih"), 4);
    EXPECT_FALSE(game.letterCurrent);
}

TEST_F(WordTest, LevelsPlayEntriesOfGrowingSizeAndAnEmptySizeWinsTheGame) {
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> played;  // in the order shown
        std::int32_t lastLevel;
    } cases[] = {
        {{"aab", "ccd", "eeef", "gggh", "iiij", "kkkkkl"}, {"aab", "ccd", "eeef", "gggh"}, 3},
        {{"aab", "ccde", "fffg"}, {"aab", "ccde", "fffg"}, 3},
    };
    for (const auto& k : cases) {
        auto& game = Start(R"(, "wordsPerLevel": 2)", Words(k.words));
        std::vector<std::string> played;
        for (int guard = 0; guard < 10 && !game.isGameOver; ++guard) {
            played.push_back(game.completeWord);
            Solve();
        }
        EXPECT_EQ(played, k.played);
        EXPECT_EQ(game.currentLevel, k.lastLevel);
        EXPECT_EQ(TextOf("Canvas/LevelText"), "Level " + std::to_string(k.lastLevel));  // the raised level shows
        EXPECT_FALSE(game.timeRunning);
        EXPECT_FALSE(Shown("Canvas/Victory"));  // half a second before the screen
        StepSeconds(*engine, 0.6f, kDt);
        EXPECT_TRUE(Shown("Canvas/Victory"));
        EXPECT_EQ(TextOf("Canvas/Victory/TextTitle"), "Tahniah");
        EXPECT_EQ(game.score, 100.0f * static_cast<float>(k.played.size()));
    }
}

TEST_F(WordTest, TheClockCountsDownOnceForTheWholeGameAndTheHintCostsFifteenSeconds) {
    auto& game = Start(R"(, "time": 10)", Words({"kata", "kaki"}));
    struct Case {
        float left;
        const char* label;
    } labels[] = {{20.0f, "20"}, {19.5f, "20"}, {18.5f, "18"}, {0.4f, "0"}};
    for (const auto& k : labels) {
        game.timeLeft = k.left + kDt;
        StepFrames(*engine, 1, kDt);
        EXPECT_EQ(TextOf("Canvas/TimerIcon/Text"), k.label) << k.left;
        EXPECT_NEAR(Obj("Canvas/TimerIcon/Bar")->Get<core::Image>()->fillAmount, k.left / 20.0f, 1e-4f);
    }
    game.timeLeft = 12.0f;
    Obj("Canvas/ButtonHint")->Get<core::Button>()->Click(engine->GetLog());
    EXPECT_EQ(game.timeLeft, -3.0f);
    EXPECT_EQ(TextOf("Canvas/TextHint"), "kata");  // the answer
    EXPECT_FALSE(Shown("Canvas/ButtonHint"));
    game.timeRunning = false;  // the time-up does not wait for the clock
    StepFrames(*engine, 1, kDt);
    EXPECT_TRUE(game.isGameOver);
    EXPECT_EQ(TextOf("Canvas/TimerIcon/Text"), "-3");
    StepSeconds(*engine, 2.1f, kDt);
    EXPECT_TRUE(Shown("Canvas/GameOver"));
    EXPECT_EQ(TextOf("Canvas/GameOver/TextTitle"), "Tamat");
    EXPECT_EQ(TextOf("Canvas/GameOver/ScoreTexts/TextScore"), "Skor 0");
}

TEST_F(WordTest, TheTimeUpPutsTheAnswerWithItsSpacesInTheHintLabel) {
    auto& game = Start("", Words({"saya suka makan"}));
    game.timeLeft = 0.01f;
    StepFrames(*engine, 2, kDt);
    EXPECT_EQ(TextOf("Canvas/TextHint"), "saya suka makan");
    EXPECT_TRUE(game.isGameOver);
}

TEST_F(WordTest, TheWordBeingSolvedIsWithheldFromSpeechUntilItIsFound) {
    core::testing::InstallRecordingSpeech(*engine);
    for (const auto& [entry, next] : {std::pair{"kata", "kaki"}, std::pair{"saya suka makan", "ibu suka masak"}}) {
        SCOPED_TRACE(entry);
        Start("", Words({entry, next}));
        EXPECT_EQ(engine->CanSay(entry), core::SpeechVerdict::Withheld);
        EXPECT_EQ(engine->CanSay(std::string("Jawapannya: ") + entry + "!"), core::SpeechVerdict::Withheld);
        EXPECT_EQ(engine->CanSay(next), core::SpeechVerdict::Said);
        Obj("Canvas/ButtonHint")->Get<core::Button>()->Click(engine->GetLog());
        EXPECT_EQ(TextOf("Canvas/TextHint"), entry);  // shown by the hint button, never said
        EXPECT_EQ(engine->CanSay(TextOf("Canvas/TextHint")), core::SpeechVerdict::Withheld);
        Solve();
        EXPECT_EQ(engine->CanSay(entry), core::SpeechVerdict::Said);
        EXPECT_EQ(engine->CanSay(next), core::SpeechVerdict::Withheld);  // the one being solved now
    }
}

TEST_F(WordTest, TheScoreLabelCountsUpAndNeverDown) {
    auto& game = Start("", Words({"aab"}));
    game.ChangeScore(100.0f);
    std::vector<std::string> shown;
    for (int i = 0; i < 3; ++i) {
        StepFrames(*engine, 1, kDt);
        shown.push_back(TextOf("Canvas/ScoreText"));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"20", "36", "49"}));
    game.ChangeScore(-80.0f);
    StepFrames(*engine, 5, kDt);
    EXPECT_EQ(game.score, 20.0f);
    EXPECT_EQ(TextOf("Canvas/ScoreText"), "49");
}

TEST_F(WordTest, TheEndScreensStoreOnlyABetterScore) {
    struct Case {
        const char* name;
        bool victory;
        float stored, score, kept;
        bool withBestLabel;
    } cases[] = {
        {"a better game over", false, 1200, 1500, 1500, true},
        {"an equal game over", false, 1200, 1200, 1200, true},
        {"a worse victory", true, 1200, 900, 1200, true},
        {"a better victory without its best label", true, 100, 900, 100, false},
    };
    for (const auto& k : cases) {
        engine->Prefs().SetFloat("QB_GameWord2HighScore", k.stored);
        auto& game = Start("", Words({"kata"}), "QB_GameWord2");
        if (!k.withBestLabel) engine->Remove(Obj("Canvas/Victory/ScoreTexts/TextHighScore")->Ref());
        StepFrames(*engine, 1, kDt);
        game.score = k.score;
        game.StartRoutine(k.victory ? game.Victory(0.5f) : game.GameOver(2.0f));
        StepSeconds(*engine, 2.1f, kDt);
        EXPECT_EQ(engine->Prefs().GetFloat("QB_GameWord2HighScore"), k.kept) << k.name;
        const std::string screen = k.victory ? "Canvas/Victory" : "Canvas/GameOver";
        if (k.withBestLabel) {
            EXPECT_EQ(TextOf(screen + "/ScoreTexts/TextHighScore"),
                      "Skor Tertinggi " + std::to_string(static_cast<int>(k.kept))) << k.name;
        }
    }
}

TEST_F(WordTest, APauseInTheMiddleOfASwapHoldsItAndTheSwapEndsAfterResuming) {
    auto& game = Start("", Words({"kata"}));
    Arrange({"a", "k", "t", "a"});
    Tap(0);
    Tap(1);
    StepFrames(*engine, 8, kDt);
    Obj("EventSystem")->Get<core::Selection>()->SetSelected(Tiles()[2]->Ref());
    game.Pause(true);
    EXPECT_TRUE(Shown("Canvas/Paused"));
    EXPECT_FALSE(engine->Find("Controller"));
    core::Vec2 held = Tiles()[0]->WorldPosition();
    StepSeconds(*engine, 3.0f, kDt);
    EXPECT_EQ(Tiles()[0]->WorldPosition(), held);
    EXPECT_TRUE(game.isSwapping);
    Obj("EventSystem")->Get<core::Selection>()->Clear();
    Obj("Canvas/Paused/Resume")->Get<core::Button>()->Click(engine->GetLog());  // the pause screen's button
    EXPECT_EQ(engine->GetTime().timeScale, 1.0f);
    EXPECT_EQ(Obj("EventSystem")->Get<core::Selection>()->Selected(), Tiles()[2]->Ref());
    StepFrames(*engine, 14, kDt);
    EXPECT_FALSE(game.isSwapping);
    EXPECT_EQ(game.score, 100.0f);  // and its word test ran
}

TEST_F(WordTest, ThePauseButtonPausesAndResumesAndAfterTheEndRestartsOrLeaves) {
    auto& game = Start(R"(, "mainMenuLevelName": "QB_Menu")", Words({"kata"}));
    engine->GetResources().AddSceneText("QB_Menu", R"({"objects": []})");
    engine->GetInput().PressButton("Cancel");
    StepFrames(*engine, 1, kDt);
    engine->GetInput().ReleaseButton("Cancel");
    EXPECT_TRUE(game.isPaused);
    EXPECT_TRUE(Shown("Canvas/Paused"));
    // With the pause screen up the controller does not listen: only its resume control does.
    engine->GetInput().PressButton("Cancel");
    StepFrames(*engine, 1, kDt);
    engine->GetInput().ReleaseButton("Cancel");
    EXPECT_TRUE(game.isPaused);
    game.Unpause();
    StepFrames(*engine, 1, kDt);
    game.isGameOver = true;
    engine->GetInput().PressButton("Submit");
    engine->GetInput().PressButton("Cancel");
    StepFrames(*engine, 1, kDt);
    EXPECT_EQ(engine->SceneName(), "QB_Menu");  // both asked for, the restart first
}

TEST_F(WordTest, ACursorFollowsTheSelectionForSticksAndATouchHidesIt) {
    auto& game = Start("", Words({"kata"}));
    Obj("EventSystem")->Get<core::Selection>()->SetSelected(Tiles()[1]->Ref());
    engine->GetInput().SetAxis("Horizontal", 1.0f);
    StepFrames(*engine, 2, kDt);
    EXPECT_TRUE(Shown("Canvas/Cursor"));
    EXPECT_EQ(Obj("Canvas/Cursor")->WorldPosition(), Tiles()[1]->WorldPosition());
    engine->GetInput().SetTouchCount(1);  // a stick and a finger in one frame: the finger wins
    StepFrames(*engine, 1, kDt);
    EXPECT_FALSE(Shown("Canvas/Cursor"));
    EXPECT_FALSE(game.isGameOver);
}

}  // namespace
}  // namespace Dorlune
