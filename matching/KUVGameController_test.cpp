// The matching controller on small scenes: the mode and the shuffle, the levels' sizes and the
// slots of their buttons, the scramble's draws, the match rule, picks, the penalty and the
// clock's label, level changes to the victory, pause during a level change, the cursor.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/testing/EngineFixture.hpp"
#include "matching/KUVGameController.hpp"
#include "matching/KUVPairsImageText.hpp"
#include "matching/KUVPairsTextText.hpp"

namespace Kuvesta {
namespace {

using core::testing::StepFrames;
using core::testing::StepSeconds;

// Drives the controller through scenes written as JSON text: a test loads one, clicks buttons,
// steps frames and reads back labels, score and animation states. MatchTest owns the engine and
// keeps the controller of the latest Start; ScriptDraws puts a new engine in place, so it has to
// come before Start. Tests address buttons by their slot in pairsArray: pair i has its first
// button at 2i and the partner at 2i + 1, wherever the scramble has moved them within their
// groups. Clicks take effect at once, while level changes and end screens need frames to pass.
constexpr float kDt = 0.02f;

// Pair i is "a" and "b" followed by i, so a label alone tells which pair and which side a button
// belongs to. The comma goes in front of every entry but the first, which keeps the JSON valid for
// any n, 0 included.
std::string TextPairs(int n) {
    std::string list;
    for (int i = 0; i < n; ++i) {
        list += std::string(list.empty() ? "" : ", ") + R"({"firstText": "a)" + std::to_string(i) +
                R"(", "secondText": "b)" + std::to_string(i) + R"("})";
    }
    return R"({"type": "KUVPairsTextText", "fields": {"pairsTextText": [)" + list + "]}}";
}

// Takes bare names and adds the "Images/" prefix, under which Register lists the pictures.
std::string Pictures(const std::vector<std::string>& names) {
    std::string list;
    for (const auto& n : names) list += std::string(list.empty() ? "\"" : ", \"") + "Images/" + n + "\"";
    return R"({"type": "KUVPairsImageText", "fields": {"pairs": [)" + list + "]}}";
}

// The fields text lands directly behind the controller's last field, so it must be empty or begin
// with a comma; sets goes behind the controller's script and gets its comma here. The sets have to
// sit on the controller's own object, because their hand-over looks for it there. A field given
// again, such as randomizePairs, stands twice in the object, and the shuffle test counts on the
// later value winning.
std::string Scene(const std::string& fields, const std::string& sets) {
    return R"({"objects": [
      {"name": "Canvas", "children": [
        {"name": "LevelText", "text": {}}, {"name": "ScoreText", "text": {}},
        {"name": "TimerIcon", "children": [{"name": "Bar", "image": {}}, {"name": "Text", "text": {}}]},
        {"name": "Cursor", "image": {"raycastTarget": false}},
        {"name": "First", "grid": {}}, {"name": "Second", "grid": {}},
        {"name": "Pair", "image": {"picture": "Images/templat"}, "button": {"onClick": [{"target": "Canvas/Bound", "op": "SetActive", "arg": true}]},
         "animator": {"states": [{"name": "PairIdle"}, {"name": "PairSelect"}, {"name": "PairCorrect"}, {"name": "PairWrong"}]},
         "children": [{"name": "Text", "text": {"text": "templat"}}, {"name": "Text2", "text": {}}]},
        {"name": "Bound", "active": false},
        {"name": "GameOver", "children": [{"name": "TextTitle", "text": {}}, {"name": "ScoreTexts", "children": [
          {"name": "TextScore", "text": {}}, {"name": "TextHighScore", "text": {}}]}]},
        {"name": "Victory", "children": [{"name": "TextTitle", "text": {}}, {"name": "ScoreTexts", "children": [
          {"name": "TextScore", "text": {}}, {"name": "TextHighScore", "text": {}}]}]},
        {"name": "Paused"}]},
      {"name": "EventSystem", "selection": {}},
      {"name": "Sound", "tag": "Sound", "sound": {}},
      {"name": "Controller", "scripts": [
        {"type": "KUVGameController", "fields": {"defaultButton": "Canvas/Pair", "firstGroup": "Canvas/First",
          "secondGroup": "Canvas/Second", "gameOverCanvas": "Canvas/GameOver", "victoryCanvas": "Canvas/Victory",
          "pauseCanvas": "Canvas/Paused", "bonusPerLevel": 100, "randomizePairs": false,
          "soundSelect": "pilih", "soundCorrect": "betul", "soundWrong": "salah")" +
           fields + "}}" + (sets.empty() ? "" : ", " + sets) + "]}]}";
}

class MatchTest : public ::testing::Test {
protected:
    MatchTest() { Register(); }
    // Script types and assets belong to one engine, so ScriptDraws has to call this again for the
    // engine it builds. The sound names are those the scene gives the controller.
    void Register() {
        engine->Scripts().Add(KUVGameController::Type());
        engine->Scripts().Add(KUVPairsImageText::Type());
        engine->Scripts().Add(KUVPairsTextText::Type());
        for (const char* s : {"pilih", "betul", "salah"}) engine->GetResources().Add(core::AssetKind::Sound, s);
        for (const char* p : {"templat", "kucing", "anjing", "ikan", "ayam", "itik"}) {
            engine->GetResources().Add(core::AssetKind::Picture, std::string("Images/") + p);
        }
    }
    // Replaces the whole engine, since the random source is handed over when an engine is built. A
    // controller or object taken from the earlier engine must not be used afterwards.
    void ScriptDraws(const std::vector<std::int32_t>& draws) {
        auto random = std::make_unique<core::ScriptedRandom>();
        for (auto d : draws) random->Int(d);
        // Taken before the move below empties the unique_ptr. The object then belongs to the
        // engine's services, so this pointer is good for as long as that engine lives.
        scripted = random.get();
        core::EngineServices services;
        services.random = std::move(random);
        engine = std::make_unique<core::Engine>(std::move(services));
        Register();
    }
    // Uses EXPECT because a fatal ASSERT needs a function that returns void. The log's last line
    // is read just when loading fails. After a second Start, work with the reference it returns
    // and not with the earlier one.
    KUVGameController& Start(const std::string& fields, const std::string& sets) {
        EXPECT_TRUE(core::testing::LoadSceneText(*engine, "QB_GameTextTextUji", Scene(fields, sets)))
            << engine->GetLog().Lines().back().text;
        c = engine->Find("Controller")->GetScript<KUVGameController>();
        return *c;
    }
    std::string TextOf(const std::string& path) { return core::testing::TextAt(*engine, path); }
    static std::string Label(core::ObjectRef button, const char* child) {
        return button->Find(child)->Get<core::Text>()->text;
    }
    void Pick(core::ObjectRef button) { button->Get<core::Button>()->Click(engine->GetLog()); }
    // Matches every pair of the level in slot order, with no frame in between, so the slots cannot
    // be rebuilt during the loop. Writing i + 1 < size keeps an empty array from wrapping the
    // unsigned size below zero.
    void MatchAll() {
        for (std::size_t i = 0; i + 1 < c->pairsArray.size(); i += 2) {
            // A level with fewer pairs than places has null slots at its end: three pairs in eight
            // slots leave 6 and 7 empty.
            if (!c->pairsArray[i]) continue;
            Pick(c->pairsArray[i]);
            Pick(c->pairsArray[i + 1]);
        }
    }
    int Shown(const char* group) {
        int n = 0;
        for (core::Object* b : engine->Find(std::string("Canvas/") + group)->Children()) n += b->ActiveSelf();
        return n;
    }
    // Counts over the engine's whole history. Each test gets a new fixture and with it a new
    // engine, so the count starts at zero there.
    int SoundsPlayed(const std::string& clip) {
        int n = 0;
        for (const auto& e : engine->SoundHistory()) n += e.clip.key == clip;
        return n;
    }
    std::string State(core::ObjectRef button) { return button->Get<core::AnimationStateMachine>()->CurrentState(); }

    // Member initializers run before the constructor's body, which is why MatchTest() can already
    // call Register() on this engine.
    std::unique_ptr<core::Engine> engine = std::make_unique<core::Engine>();
    core::ScriptedRandom* scripted = nullptr;
    KUVGameController* c = nullptr;
};

// Without fields a level starts at 4 pairs and grows by 2 up to 8: 26 pairs give 4, 6, 8 and the
// remaining 8. The last case shows that the maximum does not cut the first level: 10 pairs come
// first although the maximum is 3, then 3, then the 1 left of 14.
TEST_F(MatchTest, LevelsGrowByTheIncreaseUpToTheMaximumAndTheLastTakesWhatIsLeft) {
    struct Case {
        int pairs;
        const char* fields;
        std::vector<int> shown;  // pairs shown per level
    } cases[] = {
        {8, "", {4, 4}},
        {10, "", {4, 6}},
        {12, "", {4, 6, 2}},
        {26, "", {4, 6, 8, 8}},
        {3, "", {3}},
        {14, R"(, "pairsCount": 10, "pairsMaximum": 3)", {10, 3, 1}},
    };
    for (const auto& k : cases) {
        auto& game = Start(k.fields, TextPairs(k.pairs));
        std::vector<int> shown;
        // The limit of 10 levels ends the loop if the game fails to finish, so a broken level
        // change shows up as a wrong list and not as a hang.
        while (!game.isGameOver && shown.size() < 10) {
            shown.push_back(game.pairsLeft);
            EXPECT_EQ(Shown("First"), game.pairsLeft);
            EXPECT_EQ(Shown("Second"), game.pairsLeft);
            EXPECT_EQ(TextOf("Canvas/LevelText"), "Level " + std::to_string(shown.size()));
            MatchAll();
            // Thirty frames, a little more than the half second a level change waits. After the
            // last level the same wait sets isGameOver, which ends the loop.
            StepSeconds(*engine, 0.6f, kDt);
        }
        EXPECT_EQ(shown, k.shown) << k.pairs << " pairs";
        EXPECT_FALSE(engine->Find("Canvas/Victory"));  // another half second
        StepSeconds(*engine, 0.6f, kDt);
        EXPECT_EQ(TextOf("Canvas/Victory/TextTitle"), "Tahniah") << k.pairs << " pairs";
        // The bonus of 100 counts once a pair, whatever its field's name suggests: 12 pairs over
        // three levels make 1200.
        EXPECT_EQ(game.score, 100.0f * static_cast<float>(k.pairs));
    }
}

TEST_F(MatchTest, TheSlotsHoldEachFirstButtonFollowedByItsPartnerAndEmptySlotsStayEmpty) {
    auto& game = Start("", TextPairs(3));
    // The array is sized for the level's four places, 2 x 4, and not for the three pairs given.
    // The check is fatal because slots 6 and 7 are read next.
    ASSERT_EQ(game.pairsArray.size(), 8u);
    EXPECT_EQ(game.pairsLeft, 3);
    EXPECT_FALSE(game.pairsArray[6] || game.pairsArray[7]);
    for (std::size_t i = 0; i < 6; i += 2) {
        core::ObjectRef first = game.pairsArray[i], second = game.pairsArray[i + 1];
        const std::string key = "a" + std::to_string(i / 2);
        EXPECT_EQ(first->Parent(), engine->Find("Canvas/First").Get());
        EXPECT_EQ(second->Parent(), engine->Find("Canvas/Second").Get());
        EXPECT_EQ(Label(first, "Text"), key);
        EXPECT_EQ(Label(second, "Text"), "b" + std::to_string(i / 2));
        EXPECT_EQ(Label(first, "Text2"), key);
        // The second button carries the first text here, not its own: "b1" has the key "a1", which
        // ties the two together.
        EXPECT_EQ(Label(second, "Text2"), key);
        EXPECT_FALSE(first->Get<core::Image>()->enabled);
    }
    EXPECT_FALSE(engine->Find("Canvas/Pair"));  // the template stays hidden
    EXPECT_EQ(engine->CurrentSelection()->Selected(), core::ObjectRef{});  // a text level selects nothing
}

TEST_F(MatchTest, PictureLevelsPairEachPictureWithItsOwnNameAndSelectTheLastButtonBuilt) {
    auto& game = Start("", Pictures({"kucing", "anjing"}));
    EXPECT_EQ(game.pairsType, "ImageText");
    core::ObjectRef picture = game.pairsArray[0], name = game.pairsArray[1];
    EXPECT_TRUE(picture->Get<core::Image>()->enabled);
    EXPECT_EQ(picture->Get<core::Image>()->picture.key, "Images/kucing");
    EXPECT_FALSE(picture->Find("Text")->Get<core::Text>()->enabled);
    // On picture levels Text2 tells the side, "Text1" for a picture and "Text2" for a name, and is
    // no key shared by the two as on text levels.
    EXPECT_EQ(Label(picture, "Text2"), "Text1");
    EXPECT_FALSE(name->Get<core::Image>()->enabled);
    EXPECT_EQ(Label(name, "Text"), "kucing");
    EXPECT_EQ(Label(name, "Text2"), "Text2");
    // Two pairs fill slots 0 to 3, so slot 3, the second name, was built last.
    EXPECT_EQ(engine->CurrentSelection()->Selected(), game.pairsArray[3]);
}

TEST_F(MatchTest, TheModeFollowsTheSetPresentAndTheShuffleDrawsOnceAPlace) {
    // Draws 2, 1, 2 turn (A, B, C) into (C, B, A); then the scramble's 2 x 7 draws.
    std::vector<std::int32_t> draws{2, 1, 2};
    // Three pictures still leave eight slots to scramble, so k runs from 7 to 1 with two draws
    // each. The 14 zeros do for a test that does not look at the buttons' order; with the
    // shuffle's three, 17 draws are queued.
    for (std::int32_t k = 7; k >= 1; --k) draws.insert(draws.end(), {0, 0});
    ScriptDraws(draws);
    auto& game = Start(R"(, "randomizePairs": true)", R"({"type": "KUVPairsImageText", "fields": {"pairs": ["Images/ikan", "Images/ayam", "Images/itik"]}},
        {"type": "KUVPairsTextText", "fields": {"pairsTextText": [{"firstText": "x", "secondText": "y"}]}})");
    EXPECT_EQ(game.pairsType, "ImageText");  // pictures win over texts
    // Swapping place 0 with drawn place 2 gives C, B, A; places 1 and 2 then draw themselves and
    // change nothing.
    EXPECT_EQ((*game.pairs)[0].key, "Images/itik");
    EXPECT_EQ((*game.pairs)[2].key, "Images/ikan");
    EXPECT_EQ(game.pairsTextText->size(), 1u);  // not shuffled: no draw for it
    EXPECT_EQ(scripted->Remaining(), 0u);        // the scramble took 2 x (8 - 1) draws
    // Both hold the same list, so the script's own set has been reordered as well.
    EXPECT_EQ(engine->Find("Controller")->GetScript<KUVPairsImageText>()->pairs.get(), game.pairs.get());

    auto& none = Start("", "");
    EXPECT_EQ(none.pairsType, "");
    EXPECT_TRUE(none.pairsArray.empty());
    EXPECT_EQ(none.timeLeft, 20.0f);  // the rest of the game still runs
}

TEST_F(MatchTest, TheScrambleMovesDrawnSlotsToTheFrontAndTheBackOfTheirGroup) {
    // Two pairs: slots a0, b0, a1, b1; draws for k = 3, 2, 1 (each twice), slot 3 never drawn.
    ScriptDraws({1, 2, 0, 0, 0, 0});
    // With pairsCount 2 there are four slots and the scramble takes 2 x 3 draws. The default of
    // four places would ask for 14. The shuffle stays off, or it would use up the first draws.
    auto& game = Start(R"(, "pairsCount": 2, "randomizePairs": false)", TextPairs(2));
    // k = 3: b0 to the front of Second, a1 to the back of First; k = 2, 1: a0 to front, then back.
    std::vector<std::string> first, second;
    for (core::Object* b : engine->Find("Canvas/First")->Children()) first.push_back(Label(b->Ref(), "Text"));
    for (core::Object* b : engine->Find("Canvas/Second")->Children()) second.push_back(Label(b->Ref(), "Text"));
    // Each round moves a0 to the front and then to the back, so it ends behind a1. In the other
    // group b0 was in front already, and its move changes nothing.
    EXPECT_EQ(first, (std::vector<std::string>{"a1", "a0"}));
    EXPECT_EQ(second, (std::vector<std::string>{"b0", "b1"}));
    EXPECT_EQ(game.pairsLeft, 2);
    EXPECT_EQ(scripted->Remaining(), 0u);
}

// The components compared may be disabled: a picture button has its text off and a name button its
// image off, yet the rule still tells them apart. The order of the two picks does not matter.
TEST_F(MatchTest, TheMatchRuleComparesNamesAndKeysExactlyEvenWhenSwitchedOff) {
    struct Case {
        const char* name;
        bool pictures;
        std::size_t first, second;
        bool match;
    } cases[] = {
        {"a picture and its name", true, 0, 1, true},
        {"its name and the picture", true, 1, 0, true},
        {"a picture and another's name", true, 0, 3, false},
        {"two pictures", true, 0, 2, false},
        {"two names", true, 1, 3, false},
        {"a text and its partner", false, 0, 1, true},
        {"two first texts", false, 0, 2, false},
        {"a text and another's partner", false, 2, 1, false},
    };
    for (const auto& k : cases) {
        auto& game = Start("", k.pictures ? Pictures({"kucing", "anjing"}) : TextPairs(2));
        // No frame passes between here and the checks, so the penalty alone can change the time
        // and the values can be compared exactly: 20 stays 20 or becomes 17.
        const float before = game.timeLeft;
        Pick(game.pairsArray[k.first]);
        Pick(game.pairsArray[k.second]);
        EXPECT_EQ(game.score, k.match ? 100.0f : 0.0f) << k.name;
        EXPECT_EQ(game.timeLeft, k.match ? before : before - 3.0f) << k.name;
        EXPECT_EQ(State(game.pairsArray[k.first]), k.match ? "PairCorrect" : "PairWrong") << k.name;
        // True means that the next pick begins a new pair, which holds after a right pair as well
        // as after a wrong one.
        EXPECT_TRUE(game.firstOfPair) << k.name;
    }
    // Case counts: "Kucing" is not "kucing".
    auto& game = Start("", Pictures({"kucing"}));
    // The rule reads the label as it stands at the pick, so changing one letter here is enough to
    // make the right pair wrong.
    game.pairsArray[1]->Find("Text")->Get<core::Text>()->text = "Kucing";
    Pick(game.pairsArray[0]);
    Pick(game.pairsArray[1]);
    EXPECT_EQ(game.score, 0.0f);
}

// Letting go is no wrong pair: it costs no time, plays neither the select nor the wrong sound and
// leaves the button ready to be picked again.
TEST_F(MatchTest, PickingTheFirstAgainLetsGoAndAMatchedButtonTakesNoMorePicks) {
    auto& game = Start("", TextPairs(2));
    core::ObjectRef a0 = game.pairsArray[0], b0 = game.pairsArray[1], a1 = game.pairsArray[2];
    Pick(a0);
    EXPECT_EQ(State(a0), "PairSelect");
    EXPECT_EQ(SoundsPlayed("pilih"), 1);
    const float left = game.timeLeft;
    Pick(a0);
    EXPECT_EQ(State(a0), "PairIdle");
    EXPECT_TRUE(game.firstOfPair);
    EXPECT_EQ(game.timeLeft, left);
    EXPECT_EQ(SoundsPlayed("pilih"), 1);
    EXPECT_EQ(SoundsPlayed("salah"), 0);

    Pick(a0);
    Pick(b0);
    EXPECT_EQ(game.pairsLeft, 1);
    EXPECT_EQ(SoundsPlayed("betul"), 1);
    // A match takes away the listener the game added at run time. The onClick from the scene file
    // is a separate binding and stays.
    EXPECT_EQ(a0->Get<core::Button>()->RuntimeListenerCount(), 0u);
    Pick(a0);  // matched: the scene's own binding still runs, the game hears nothing
    EXPECT_TRUE(engine->Find("Canvas/Bound"));
    EXPECT_TRUE(game.firstOfPair);
    Pick(a1);
    // b0 was matched with a0 above, so this click does not reach the game. Had it been heard, a1
    // and b0 would have been judged as a pair and firstOfPair would be true again.
    Pick(b0);
    EXPECT_EQ(game.pairsLeft, 1);
    EXPECT_FALSE(game.firstOfPair);  // a1 still waits for its partner
}

TEST_F(MatchTest, WrongPairsCostThreeSecondsAndTheLabelRoundsHalvesToEven) {
    auto& game = Start(R"(, "time": 10)", TextPairs(2));
    struct Case {
        float left;
        const char* label;
    } labels[] = {{20.0f, "20"}, {2.5f, "2"}, {3.5f, "4"}};
    for (const auto& k : labels) {
        // The frame takes kDt off before it writes the label, so kDt is added here to have the
        // label show k.left. Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
        game.timeLeft = k.left + kDt;
        StepFrames(*engine, 1, kDt);
        EXPECT_EQ(TextOf("Canvas/TimerIcon/Text"), k.label) << k.left;
    }
    game.timeLeft = 1.3f + kDt;
    Pick(game.pairsArray[0]);
    // Slots 0 and 2 are both first texts, a pair that cannot match.
    Pick(game.pairsArray[2]);  // wrong: 1.3 - 3 = -1.7
    StepFrames(*engine, 1, kDt);
    EXPECT_EQ(TextOf("Canvas/TimerIcon/Text"), "-2");
    // The game is over in the very frame that finds the time used up; the screen follows after the
    // half-second wait stepped below.
    EXPECT_TRUE(game.isGameOver);
    StepSeconds(*engine, 0.6f, kDt);
    EXPECT_EQ(TextOf("Canvas/GameOver/TextTitle"), "Tamat");
    EXPECT_EQ(TextOf("Canvas/TimerIcon/Text"), "-2");  // the label stops with the game
}

// Pictures decide the mode, so the four text pairs are not shown, but they keep the game from
// counting as won after the one picture. Level 2 then has nothing to build.
TEST_F(MatchTest, WhenThePicturesRunOutFirstTheTextPairsStillMakeAnEmptyLevelAndOnlyTimeEndsIt) {
    auto& game = Start(R"(, "time": 5)", Pictures({"kucing"}) + ", " + TextPairs(4));
    MatchAll();
    StepSeconds(*engine, 0.6f, kDt);
    EXPECT_EQ(game.currentLevel, 2);
    EXPECT_EQ(game.pairsLeft, 0);
    EXPECT_EQ(Shown("First") + Shown("Second"), 0);
    EXPECT_FALSE(game.isGameOver);
    // With no button to pick, no further level change can come. Ten seconds outlast both the clock
    // of 5 and the wait before the end screen.
    StepSeconds(*engine, 10.0f, kDt);
    EXPECT_EQ(TextOf("Canvas/GameOver/TextTitle"), "Tamat");
}

// Three pairs are at hand, so the empty level comes from pairsCount alone. The error has to name
// the scene and the field, and the level label is still written.
TEST_F(MatchTest, ALevelOfNoPairsSaysSoAndBuildsNothing) {
    auto& game = Start(R"(, "pairsCount": 0)", TextPairs(3));
    EXPECT_TRUE(engine->GetLog().Contains(core::LogLevel::Error, "QB_GameTextTextUji"));
    EXPECT_TRUE(engine->GetLog().Contains(core::LogLevel::Error, "pairsCount is 0"));
    EXPECT_TRUE(game.pairsArray.empty());
    EXPECT_EQ(Shown("First") + Shown("Second"), 0);
    EXPECT_EQ(TextOf("Canvas/LevelText"), "Level 1");
}

TEST_F(MatchTest, ALevelChangeUnderWayWhenPausedFinishesAfterResuming) {
    auto& game = Start("", TextPairs(6));
    MatchAll();
    // Five frames use up 0.1 of the half second, so the pause falls in the middle of the wait.
    StepFrames(*engine, 5, kDt);
    game.Pause(true);
    EXPECT_FALSE(engine->Find("Controller"));
    StepSeconds(*engine, 2.0f, kDt);
    EXPECT_EQ(game.currentLevel, 1);  // its wait stands still
    EXPECT_TRUE(engine->Find("Canvas/Paused"));
    // Called through the reference because Find does not return the controller's object while it
    // is switched off.
    game.Unpause();
    EXPECT_FALSE(engine->Find("Canvas/Paused"));
    // About 0.4 seconds of the wait were left, so half a second finishes it. Six pairs less the
    // first four leave 2.
    StepSeconds(*engine, 0.5f, kDt);
    EXPECT_EQ(game.currentLevel, 2);
    EXPECT_EQ(game.pairsLeft, 2);
}

TEST_F(MatchTest, TheCursorIsLeftOutOnAHandheldDevice) {
    // The device kind is set before the scene starts, here and for the desktop below, because the
    // controller's cursor is already settled when Start returns.
    engine->GetInput().deviceKind = core::DeviceKind::Handheld;
    auto& handheld = Start("", TextPairs(2));
    EXPECT_FALSE(handheld.cursor);
    EXPECT_FALSE(engine->Find("Canvas/Cursor"));
    engine->GetInput().SetAxis("Horizontal", 1.0f);
    StepFrames(*engine, 2, kDt);
    EXPECT_FALSE(engine->Find("Canvas/Cursor"));

    // Both scenes share the engine's input, so the axis goes back to rest before the second one is
    // loaded.
    engine->GetInput().SetAxis("Horizontal", 0.0f);
    engine->GetInput().deviceKind = core::DeviceKind::Desktop;
    auto& desktop = Start("", TextPairs(2));
    EXPECT_TRUE(desktop.cursor);
    engine->GetInput().SetAxis("Horizontal", 1.0f);
    StepFrames(*engine, 2, kDt);
    EXPECT_TRUE(engine->Find("Canvas/Cursor"));
}

}  // namespace
}  // namespace Kuvesta
