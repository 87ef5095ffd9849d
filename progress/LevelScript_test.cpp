// The level-select scripts: which stored best scores open which level buttons, for each of the
// five screens, and the sentence screen that keeps testing while it is shown.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/Engine.hpp"
#include "core/testing/EngineFixture.hpp"
#include "progress/Register.hpp"

namespace {

using core::testing::LoadSceneText;
using core::testing::StepFrames;

// A level-select screen with the buttons Button1 to ButtonN; `open` lists the ones the scene
// shows as interactable already.
std::string LevelSelect(const std::string& script, int buttons, const std::set<int>& open = {}) {
    // Each button ends in a comma because the "Levels" object follows the last one. Each "Lock"
    // starts inactive, so a padlock that shows later was switched on by the script.
    std::string objects;
    for (int n = 1; n <= buttons; ++n) {
        objects += R"({"name": "Button)" + std::to_string(n) + R"(", "button": {"interactable": )" +
                   (open.count(n) ? "true" : "false") + R"(}, "children": [{"name": "Lock", "active": false}]},)";
    }
    return R"({"objects": [)" + objects + R"({"name": "Levels", "scripts": [{"type": ")" + script + R"("}]}]})";
}

// The engine and its stored scores last for a whole test while each Load brings a fresh scene, so
// a test can change a score and show the screen again as a later visit would. The scripts are
// registered before the first Load, since a scene names its script by type.
class LevelScriptTest : public ::testing::Test {
protected:
    LevelScriptTest() { progress::RegisterScripts(engine.Scripts()); }
    void Load(const std::string& script, int buttons, const std::set<int>& open = {}) {
        ASSERT_TRUE(LoadSceneText(engine, "QB_LevelSelect", LevelSelect(script, buttons, open)));
    }
    std::set<int> Open(int buttons) const {
        std::set<int> open;
        for (int n = 1; n <= buttons; ++n) {
            if (engine.Find("Button" + std::to_string(n))->Get<core::Button>()->interactable) open.insert(n);
        }
        return open;
    }
    // The buttons from Button2 whose padlock shows.
    std::set<int> Locked(int buttons) const {
        std::set<int> locked;
        for (int n = 2; n <= buttons; ++n) {
            if (engine.Find("Button" + std::to_string(n))->Find("Lock")->ActiveSelf()) locked.insert(n);
        }
        return locked;
    }
    // Starts at 2 because Button1 is left to the scene: UpTo(4) is {2, 3, 4} and UpTo(1) is empty.
    static std::set<int> UpTo(int last) {
        std::set<int> s;
        for (int n = 2; n <= last; ++n) s.insert(n);
        return s;
    }

    core::Engine engine;
};

// The quiz screen's stored values against the buttons they open.
struct QuizCase {
    const char* what;
    std::map<std::string, float> stored;
    std::set<int> opened;
};

// The cases share one engine, so the stored values are deleted before each. A 900 for level 5
// opens buttons 2 to 6 whatever levels 1 to 4 hold; 899 for level 7 is skipped, and 950 for level
// 3 then opens 2 to 4. QB_Game10 opens nothing because this ladder's tenth scene is
// QB_GameKategori.
TEST_F(LevelScriptTest, QuizScreenOpensUpToTheLevelAfterTheHighestQualifyingScore) {
    const QuizCase cases[] = {
        {"nothing stored", {}, {}},
        {"exactly the threshold", {{"QB_Game1HighScore", 900.0f}}, {2}},
        {"just below it", {{"QB_Game1HighScore", 899.5f}}, {}},
        {"a higher level with the lower ones at 0",
         {{"QB_Game5HighScore", 900.0f}, {"QB_Game4HighScore", 0.0f}, {"QB_Game1HighScore", 0.0f}},
         {2, 3, 4, 5, 6}},
        {"the last level", {{"QB_Game9HighScore", 12000.0f}}, UpTo(10)},
        {"a higher key below the threshold is passed over",
         {{"QB_Game7HighScore", 899.0f}, {"QB_Game3HighScore", 950.0f}},
         {2, 3, 4}},
        {"the first qualifying key wins over larger lower ones",
         {{"QB_Game8HighScore", 900.0f}, {"QB_Game2HighScore", 5000.0f}},
         UpTo(9)},
        {"keys of other screens open nothing", {{"QB_GameWord9HighScore", 5000.0f}, {"QB_Game10HighScore", 5000.0f}}, {}},
    };
    for (const QuizCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [key, value] : engine.Prefs().All()) engine.Prefs().DeleteKey(key);
        for (const auto& [key, value] : c.stored) engine.Prefs().SetFloat(key, value);
        Load("LevelScriptTF", 10);
        EXPECT_EQ(Open(10), c.opened);
    }
}

// Each screen's keys, from the highest level down, as the scenes that write them name them.
struct Screen {
    std::string script;
    float threshold;
    std::vector<std::string> keys;
    bool testsEveryFrame;
    // GoogleTest prints a parameter through this function, so a failure names the script.
    friend void PrintTo(const Screen& s, std::ostream* os) { *os << s.script; }
};

// firstNumbered tells whether level 1 carries its number: Keys("QB_GameGambar", 2, false) gives
// QB_GameGambar2HighScore, then QB_GameGambarHighScore.
std::vector<std::string> Keys(const std::string& stem, int levels, bool firstNumbered) {
    std::vector<std::string> keys;
    for (int k = levels; k >= 1; --k) {
        bool numbered = k > 1 || firstNumbered;
        keys.push_back(stem + (numbered ? std::to_string(k) : "") + "HighScore");
    }
    return keys;
}

class LevelScreenTest : public LevelScriptTest, public ::testing::WithParamInterface<Screen> {
protected:
    // One button more than keys, as a score opens the level after its own and the last level has
    // none to open: 9 keys go with 10 buttons.
    int Buttons() const { return static_cast<int>(GetParam().keys.size()) + 1; }
    // Loading again puts the buttons back to the state in the scene text, so what is open
    // afterwards comes from `open` and the stored scores alone.
    void Show(const std::set<int>& open = {}) {
        Load(GetParam().script, Buttons(), open);
        // The sentence screen tests in its per-frame step only.
        if (GetParam().testsEveryFrame) engine.Step(0.02f);
    }
};

INSTANTIATE_TEST_SUITE_P(Screens, LevelScreenTest,
                         ::testing::Values(Screen{"LevelScriptTF", 900.0f, Keys("QB_Game", 9, true), false},
                                           Screen{"LevelScript", 1000.0f, Keys("QB_GameWord", 9, false), false},
                                           Screen{"LevelScriptBA", 1000.0f, Keys("QB_GameWordBA", 9, false), true},
                                           Screen{"LevelScriptSame", 1500.0f, Keys("QB_GameTextText", 4, false), false},
                                           Screen{"LevelScriptDiff", 1500.0f, Keys("QB_GameTextTextD", 4, false), false},
                                           Screen{"LevelScriptGambar", 1500.0f, Keys("QB_GameGambar", 4, false), false}),
                         [](const auto& info) { return info.param.script; });

// Index 0 of 9 keys is level 9 and index 2 is level 7, which opens buttons 2 to 8 and leaves 9 and
// 10 locked. Half a point below the threshold nothing opens, and the padlocks from Button2 on all
// show.
TEST_P(LevelScreenTest, EachKeyAtTheThresholdOpensEveryLevelUpToTheNextOne) {
    const auto& keys = GetParam().keys;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string& key = keys[i];
        const int level = static_cast<int>(keys.size() - i);
        SCOPED_TRACE(key);
        for (const auto& [k, v] : engine.Prefs().All()) engine.Prefs().DeleteKey(k);
        engine.Prefs().SetFloat(key, GetParam().threshold - 0.5f);
        Show();
        EXPECT_TRUE(Open(Buttons()).empty());
        EXPECT_EQ(Locked(Buttons()), UpTo(Buttons()));
        engine.Prefs().SetFloat(key, GetParam().threshold);
        Show();
        EXPECT_EQ(Open(Buttons()), UpTo(level + 1));
        std::set<int> locked = UpTo(Buttons());
        for (int n : UpTo(level + 1)) locked.erase(n);
        EXPECT_EQ(Locked(Buttons()), locked);
    }
}

// Button 5 exists on the five-button screens too, as their last. In the second Show the scene
// leaves Button1 closed, and UpTo does not contain 1, so even a top score must leave that button
// alone.
TEST_P(LevelScreenTest, FirstButtonIsNeverTouchedAndOpenButtonsAreNeverClosed) {
    Show({5});
    EXPECT_EQ(Open(Buttons()), std::set<int>{5});
    engine.Prefs().SetFloat(GetParam().keys.front(), GetParam().threshold * 10);
    Show();
    EXPECT_EQ(Open(Buttons()), UpTo(Buttons()));
    Show({1});
    EXPECT_TRUE(Open(Buttons()).count(1));
}

TEST_P(LevelScreenTest, ScoreReachedWhileTheScreenIsShown) {
    Show();
    // The last key is level 1's, so reaching the threshold opens Button2.
    engine.Prefs().SetFloat(GetParam().keys.back(), GetParam().threshold);
    engine.Step(0.02f);
    // Only the sentence screen tests again; the others show the new state on the next visit.
    EXPECT_EQ(Open(Buttons()), GetParam().testsEveryFrame ? std::set<int>{2} : std::set<int>{});
    Show();
    EXPECT_EQ(Open(Buttons()), std::set<int>{2});
}

// The second score arrives without a new Load, so buttons 5 to 7 open through the per-frame test
// alone.
TEST_F(LevelScriptTest, SentenceScreenOpensMoreAsHigherScoresArrive) {
    engine.Prefs().SetFloat("QB_GameWordBA3HighScore", 1000.0f);
    Load("LevelScriptBA", 10);
    engine.Step(0.02f);
    EXPECT_EQ(Open(10), UpTo(4));
    engine.Prefs().SetFloat("QB_GameWordBA6HighScore", 1000.0f);
    engine.Step(0.02f);
    EXPECT_EQ(Open(10), UpTo(7));
}

}  // namespace
