// The steps the game controllers share, on a tiny screen: the timer view, the score count-up,
// the end screens with the best score, and pause and resume.
#include <gtest/gtest.h>

#include <optional>

#include "core/testing/EngineFixture.hpp"
#include "services/EndScreens.hpp"
#include "services/GameTimer.hpp"
#include "services/PauseSteps.hpp"
#include "services/ScoreCount.hpp"

namespace services {
namespace {

// A script to pause: the controller whose own object the pause hides.
class Holder : public core::Script {
public:
    static const core::ScriptType& Type() {
        static const core::ScriptType type = core::ScriptClass<Holder>("Holder").Build();
        return type;
    }
};

// The shared steps find these parts by name or path, so the names have to match the ones in the
// services. The score lines start as "-" so that a test can tell an untouched label from a written
// one. End and Paused start hidden, so it is the step under test that shows them.
const char* kScreen = R"({"objects": [
  {"name": "TimerIcon", "children": [{"name": "Bar", "image": {}}, {"name": "Text", "text": {}}]},
  {"name": "End", "active": false, "children": [{"name": "TextTitle", "text": {}}, {"name": "ScoreTexts", "children": [
    {"name": "TextScore", "text": {"text": "-"}}, {"name": "TextHighScore", "text": {"text": "-"}}]}]},
  {"name": "Paused", "active": false},
  {"name": "Tile", "button": {}},
  {"name": "EventSystem", "selection": {}},
  {"name": "Controller", "scripts": [{"type": "Holder"}]}]})";

class GameStepsTest : public ::testing::Test {
protected:
    GameStepsTest() {
        // Holder has to be registered before the scene loads, because the Controller object names
        // it as its script type.
        engine.Scripts().Add(Holder::Type());
        EXPECT_TRUE(core::testing::LoadSceneText(engine, "QB_GameUji", kScreen));
    }
    core::Object* Obj(const std::string& path) { return core::testing::ObjectAt(engine, path); }
    std::string TextOf(const std::string& path) { return core::testing::TextAt(engine, path); }
    core::Engine engine;
};

TEST_F(GameStepsTest, TheTimerShowsTheTimeLeftInWholeSecondsAndAFillOfTheFullTime) {
    core::ObjectRef icon;
    core::Ref<core::Image> bar;
    core::Ref<core::Text> text;
    FindTimer(engine, icon, bar, text);
    ASSERT_TRUE(icon && bar && text);
    // 19.5 and 18.5 both lie on a half and go to the even neighbour, 20 and 18. A time of -3 keeps
    // its sign on the label while the bar stands empty, and a full time of 0 gives an empty bar
    // instead of a division by zero.
    struct Case {
        float left, full, fill;
        const char* label;
    } cases[] = {{20, 20, 1, "20"}, {19.5f, 20, 0.975f, "20"}, {18.5f, 20, 0.925f, "18"}, {0.4f, 20, 0.02f, "0"},
                 {-3, 20, 0, "-3"}, {5, 0, 0, "5"}};
    for (const auto& k : cases) {
        ShowTimeLeft(bar, text, k.left, k.full);
        EXPECT_FLOAT_EQ(bar->fillAmount, k.fill) << k.left << " of " << k.full;
        EXPECT_EQ(text->text, k.label) << k.left;
    }
    // Without the icon nothing is taken, even where a bar and a label exist.
    Obj("TimerIcon")->SetActive(false);
    core::ObjectRef none;
    core::Ref<core::Image> noBar;
    core::Ref<core::Text> noText;
    // Find passes over the hidden icon, so FindTimer returns before it assigns anything and the
    // three empty handles stay empty.
    FindTimer(engine, none, noBar, noText);
    EXPECT_FALSE(none || noBar || noText);
}

TEST(ScoreCountTest, TheShownScoreClosesAFifthOfTheGapAFrameAndOnlyCountsUp) {
    float shown = 0;
    std::vector<std::string> labels;
    for (int i = 0; i < 3; ++i) {
        // A frame of 0.02 s closes a fifth of the gap: 0 + 100/5 = 20, 20 + 80/5 = 36, 36 + 64/5 =
        // 48.8, which the label rounds to 49.
        EXPECT_TRUE(CountScoreUp(shown, 100, 0.02f));
        labels.push_back(ScoreLabel(shown));
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"20", "36", "49"}));
    EXPECT_FALSE(CountScoreUp(shown, 40, 0.02f));  // a lower score leaves the label where it is
    EXPECT_FLOAT_EQ(shown, 48.8f);
    EXPECT_TRUE(CountScoreUp(shown, 100, 0.0f));  // paused: asked, but it stands still
    EXPECT_FLOAT_EQ(shown, 48.8f);
}

TEST_F(GameStepsTest, EndScreensShowTheirTitleAndScoresAndStoreOnlyABetterScore) {
    struct Case {
        const char* name;
        Ending ending;
        // No value means no key in the prefs, for which ReadBestScore gives 0.
        std::optional<float> stored;
        float score;
        const char* missing;  // a label the screen lacks
        float kept;           // stored afterwards (0: nothing stored)
        const char* best;     // the best-score line shown
    } cases[] = {
        {"a first game over", Ending::GameOver, std::nullopt, 400, nullptr, 400, "Skor Tertinggi 400"},
        {"a better victory", Ending::Victory, 1200, 1500, nullptr, 1500, "Skor Tertinggi 1500"},
        {"an equal score", Ending::Victory, 1200, 1200, nullptr, 1200, "Skor Tertinggi 1200"},
        {"a lower score", Ending::GameOver, 1200, 300, nullptr, 1200, "Skor Tertinggi 1200"},
        {"a game over without its score line", Ending::GameOver, 100, 900, "TextScore", 900, "Skor Tertinggi 900"},
        {"a victory without its best line", Ending::Victory, 100, 900, "TextHighScore", 100, nullptr},
        {"a victory without its score line", Ending::Victory, 100, 900, "TextScore", 100, "-"},
    };
    for (const auto& k : cases) {
        // Loading again brings back the labels an earlier case removed, the "-" texts and the
        // hidden end screen.
        EXPECT_TRUE(core::testing::LoadSceneText(engine, "QB_GameUji", kScreen));
        // The prefs belong to the engine and outlast the scene load, so the key is cleared for the
        // case that starts without a best.
        engine.Prefs().DeleteKey("QB_GameUjiHighScore");
        if (k.stored) engine.Prefs().SetFloat("QB_GameUjiHighScore", *k.stored);
        if (k.missing) engine.Remove(Obj(std::string("End/ScoreTexts/") + k.missing)->Ref());
        // A frame runs between the removal and the opening, so that the label is gone when
        // OpenEndScreen looks for it.
        core::testing::StepFrames(engine, 1);
        // Read after the prefs are set up, as this is the value OpenEndScreen compares the score
        // with; it does not read the stored one itself.
        float highScore = ReadBestScore(engine);
        core::Object* screen = OpenEndScreen(engine, Obj("End")->Ref(), k.ending, k.score, highScore);
        ASSERT_EQ(screen, Obj("End")) << k.name;
        EXPECT_TRUE(screen->ActiveSelf()) << k.name;
        EXPECT_EQ(TextOf("End/TextTitle"), k.ending == Ending::GameOver ? "Tamat" : "Tahniah") << k.name;
        EXPECT_EQ(engine.Prefs().GetFloat(BestScoreKey("QB_GameUji")), k.kept) << k.name;
        // Null where the best line is the label that was removed, so there is no text to read. A
        // "-" means that OpenEndScreen returned before writing the line.
        if (k.best) {
            EXPECT_EQ(TextOf("End/ScoreTexts/TextHighScore"), k.best) << k.name;
        }
        if (!k.missing) {
            EXPECT_EQ(TextOf("End/ScoreTexts/TextScore"), "Skor " + core::FormatNumber(k.score)) << k.name;
        }
    }
    float best = 0;
    EXPECT_EQ(OpenEndScreen(engine, {}, Ending::Victory, 500, best), nullptr);  // no screen: nothing stored
    EXPECT_EQ(best, 0.0f);
}

TEST_F(GameStepsTest, APauseStopsTimeAndResumingGivesBackTheSelectionOfBefore) {
    auto& controller = *engine.Find("Controller")->GetScript<Holder>();
    core::ObjectRef eventSystem = engine.Find("EventSystem");
    auto* selection = eventSystem->Get<core::Selection>();
    struct Case {
        bool showMenu;
        bool selected;
    } cases[] = {{true, true}, {true, false}, {false, true}};
    for (const auto& k : cases) {
        selection->SetSelected(k.selected ? engine.Find("Tile") : core::ObjectRef{});
        // PauseGame fills this and ResumeGame reads it, so one handle has to go through both
        // calls. It stays empty when nothing was selected, and resuming then clears the selection.
        core::ObjectRef before;
        PauseGame(controller, eventSystem, before, Obj("Paused")->Ref(), k.showMenu);
        EXPECT_EQ(engine.GetTime().timeScale, 0.0f);
        EXPECT_EQ(Obj("Paused")->ActiveSelf(), k.showMenu);
        EXPECT_EQ(controller.GetObject().ActiveSelf(), !k.showMenu);  // its per-frame step stops with the menu
        // Moves the selection during the pause, so that the check after resuming fails unless the
        // earlier one was really put back.
        selection->SetSelected(engine.Find("EventSystem"));
        ResumeGame(controller, eventSystem, before, Obj("Paused")->Ref());
        EXPECT_EQ(engine.GetTime().timeScale, 1.0f);
        EXPECT_FALSE(Obj("Paused")->ActiveSelf());
        EXPECT_TRUE(controller.GetObject().ActiveSelf());
        EXPECT_EQ(selection->Selected(), k.selected ? engine.Find("Tile") : core::ObjectRef{});
    }
}

}  // namespace
}  // namespace services
