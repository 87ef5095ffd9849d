// The category wheel on a small scene: slices and their angles, the turn to each game's
// category, the questions handed to the controller and the overall victory hand-over.
#include <gtest/gtest.h>

#include "core/testing/EngineFixture.hpp"
#include "quiz/ZEVCategorySelector.hpp"
#include "quiz/ZEVGameController.hpp"

namespace Zevrana {
namespace {

// Checks the wheel together with a real controller, on scenes assembled as JSON text. Category and
// Scene write the text, and the fixture registers the scripts and loads it, after which the tests
// play games by calling StartGame and switching the wheel off and on. The category number runs
// through object name, label and question text, so a single string shows which category arrived.
// The last test alters the text to provoke a refused load.
std::string Category(int i) {
    std::string n = std::to_string(i);
    return R"({"name": "K)" + n + R"(", "scripts": [{"type": "Category", "fields": {"categoryName": "Kategori )" + n +
           R"(", "categoryColor": "#ff0000", "questions": [{"question": "Soalan )" + n +
           R"(", "bonus": 100, "answers": [{"answer": "Ya", "isCorrect": true}]}]}}]})";
}

// The order of the top-level objects matters: the null-bank test expects Categories at index 0 and
// Controller at index 4 in its error paths. Text in wheelFields must start with a comma, since it
// is appended after soundVictory.
std::string Scene(int categories, const std::string& wheelFields) {
    std::string list, refs;
    for (int i = 0; i < categories; ++i) {
        list += (i ? "," : "") + Category(i);
        // The list refers to categories by path, so these names must match the ones Category
        // writes.
        refs += std::string(i ? "," : "") + "\"Categories/K" + std::to_string(i) + "\"";
    }
    return R"({"objects": [
      {"name": "Categories", "children": [)" + list + R"(]},
      {"name": "CategoryWheel", "rect": {"position": [0, 0], "size": [400, 400]}, "scripts": [{"type": "ZEVCategorySelector",
        "fields": {"categories": [)" + refs + R"(], "victoryCanvas": "FinalVictory", "soundVictory": "Sfx/juara")" + wheelFields + R"(}}],
       "children": [{"name": "Pointer"}, {"name": "WheelHolder", "children": [{"name": "Wheel", "children": [
         {"name": "Category", "rect": {"position": [0, 100], "size": [200, 200]}, "children": [
           {"name": "Slice", "image": {"type": "filled", "fillMethod": "radial360"}}, {"name": "Text", "text": {}},
           {"name": "Icon", "rect": {"position": [0, 50]}, "image": {}}]}]}]}]},
      {"name": "FinalVictory", "active": false},
      {"name": "Start", "active": false},
      {"name": "Controller", "tag": "GameController", "scripts": [{"type": "ZEVGameController", "fields": {
        "startCanvas": "Start", "players": [{"name": "Ali"}]}}]}]})";
}

// Holds one engine per test. The controller pointer belongs to the loaded scene, so it has to be
// fetched again after each load, which Load does.
class WheelTest : public ::testing::Test {
protected:
    WheelTest() {
        engine.Scripts().Add(ZEVGameController::Type());
        engine.Scripts().Add(ZEVCategorySelector::Type());
        engine.Scripts().Add(Types::Category::Type());
        engine.GetResources().Add(core::AssetKind::Sound, "Sfx/juara");
    }
    // Shuffling is off by default here, so position i holds category Ki; pass other fields to
    // change that. On a failed load the last log line is printed with the failure.
    ZEVCategorySelector& Load(int categories, const std::string& fields = R"(, "randomize": false)") {
        EXPECT_TRUE(core::testing::LoadSceneText(engine, "QB_GameKategori", Scene(categories, fields)))
            << engine.GetLog().Lines().back().text;
        controller = engine.Find("Controller")->GetScript<ZEVGameController>();
        return *engine.Find("CategoryWheel")->GetScript<ZEVCategorySelector>();
    }
    // Gives the first question's text, enough to tell the banks apart as each holds one question,
    // or an empty string for an empty bank.
    std::string QuestionsAtController() {
        return controller->questions->empty() ? "" : controller->questions->at(0)->question;
    }
    core::Engine engine;
    ZEVGameController* controller = nullptr;
};

TEST_F(WheelTest, FourSlicesAQuarterEachAndTheWheelTurnsToEachGamesCategory) {
    auto& wheel = Load(4);
    EXPECT_EQ(wheel.sliceSize, 0.25f);
    EXPECT_EQ(wheel.sliceAngle, 90.0f);
    for (int i = 0; i < 4; ++i) {
        Types::Category* category = wheel.CategoryAt(i);
        core::Object* slice = category->categoryObject.Get();
        ASSERT_TRUE(slice);
        // Measured in the world, so it covers the parent's turn that BuildWheel takes off.
        EXPECT_FLOAT_EQ(slice->WorldRotation(), 90.0f * static_cast<float>(i)) << i;
        EXPECT_EQ(slice->Find("Text")->Get<core::Text>()->text, "Kategori " + std::to_string(i));
        EXPECT_EQ(slice->Find("Slice")->Get<core::Image>()->fillAmount, 0.25f);
        // The icon went half a slice further round the wheel's centre.
        EXPECT_NEAR(slice->Find("Icon")->WorldRotation(), 90.0f * static_cast<float>(i) + 45.0f, 1e-3) << i;
    }
    EXPECT_FALSE(wheel.categoryObject->ActiveSelf());  // the template hides
    EXPECT_EQ(QuestionsAtController(), "Soalan 0");

    core::Object* inner = engine.Find("CategoryWheel/WheelHolder/Wheel").Get();
    // Three games on four categories leave one unplayed, so position 3 still has questions to send
    // after the last start.
    for (int game = 1; game <= 3; ++game) {
        wheel.StartGame();
        EXPECT_FALSE(wheel.CategoryAt(game - 1)->categoryObject->ActiveSelf());
        EXPECT_TRUE(wheel.CategoryAt(game - 1)->alreadyUsed);
        ASSERT_TRUE(wheel.victoryCanvas);
        // True only at the third game, because categoriesToVictory keeps its default of 3.
        EXPECT_EQ(controller->victoryCanvas == wheel.victoryCanvas, game == 3) << game;
        wheel.GetObject().SetActive(false);
        // Enabling calls SetCategory with the position StartGame has just moved on, which gives
        // turns of -90, -180 and -270.
        wheel.GetObject().SetActive(true);  // shown again after the game
        EXPECT_FLOAT_EQ(inner->Rect().localRotation, -90.0f * static_cast<float>(game));
        EXPECT_EQ(QuestionsAtController(), "Soalan " + std::to_string(game));
    }
    EXPECT_EQ(controller->soundVictory.key, "Sfx/juara");
}

TEST_F(WheelTest, TheHeaderNamesTheCategoryBeingPlayed) {
    std::string scene = Scene(3, R"(, "randomize": false, "titleText": "Title")");
    // The scene has no Title object, so one is put in front of FinalVictory. Searching with the
    // opening brace and name finds that object and not the earlier victoryCanvas field.
    scene.insert(scene.find("{\"name\": \"FinalVictory\""), R"({"name": "Title", "text": {"text": "Roda Kategori"}},)");
    ASSERT_TRUE(core::testing::LoadSceneText(engine, "QB_GameKategori", scene)) << engine.GetLog().Lines().back().text;
    auto& wheel = *engine.Find("CategoryWheel")->GetScript<ZEVCategorySelector>();
    for (int game = 0; game < 3; ++game) {
        wheel.StartGame();
        // The label must keep the category just started, although currentCategory already points
        // at the next one.
        EXPECT_EQ(core::testing::TextAt(engine, "Title"), "Kategori " + std::to_string(game));
    }
}

TEST_F(WheelTest, SevenCategoriesStepByWholeDegreesAndTheStartShuffleFixesTheOrder) {
    auto random = std::make_unique<core::ScriptedRandom>();
    // Seven draws, one per position including the last. Swapping each position with entry 6 turns
    // 0,1,2,3,4,5,6 into 6,0,1,2,3,4,5, so category 6 leads.
    for (int i = 6; i >= 0; --i) random->Int(6);  // each draw the last entry
    engine.SetRandom(std::move(random));
    // The scripted draws must be in place by now, as the shuffle runs while the scene starts.
    // Empty fields leave randomize at its default of true.
    auto& wheel = Load(7, "");
    EXPECT_EQ(wheel.sliceAngle, 51.0f);
    EXPECT_FLOAT_EQ(wheel.sliceSize, 1.0f / 7.0f);
    EXPECT_EQ(wheel.CategoryAt(0)->categoryName, "Kategori 6");
    EXPECT_EQ(QuestionsAtController(), "Soalan 6");
}

TEST_F(WheelTest, AnEmptyListBuildsNothingSendsNothingAndStartOnlyStartsTheGame) {
    auto& wheel = Load(0);
    EXPECT_EQ(wheel.sliceSize, 0.0f);
    // No category means no SetQuestions message, so the controller still has the empty bank it was
    // created with.
    EXPECT_TRUE(controller->questions->empty());
    wheel.StartGame();
    EXPECT_EQ(wheel.currentCategory, 0);
    core::testing::StepFrames(engine, 3);
    // The first pick is question 0 of a bank of size 0, so AskQuestion goes straight to Victory.
    EXPECT_TRUE(controller->isGameOver);  // the game started, on an empty bank
}

// Each case swaps one piece of the scene text for a null bank and expects the load to fail with
// the path of that field. The running scene must survive, which is shown by playing a game on it.
TEST_F(WheelTest, ANullBankOnACategoryOrTheControllerIsRefusedNamingTheFieldAndTheOldSceneGoesOn) {
    struct Case {
        const char* where;
        std::string from, to;
        const char* path;
    } cases[] = {
        {"category", R"("questions": [{"question": "Soalan 1", "bonus": 100, "answers": [{"answer": "Ya", "isCorrect": true}]}])",
         R"("questions": null)", "QB_Rosak.json: /objects/0/children/1/scripts/0/fields/questions: "},
        {"controller", R"("startCanvas": "Start",)", R"("startCanvas": "Start", "questions": null,)",
         "QB_Rosak.json: /objects/4/scripts/0/fields/questions: "},
    };
    for (const auto& k : cases) {
        // Loads afresh for each case, since the game played at the end of the previous one moved
        // its wheel on.
        Load(2);
        std::string text = Scene(2, R"(, "randomize": false)");
        const auto at = text.find(k.from);
        // Catches a pattern that no longer matches the text built above; replacing at npos would
        // throw instead of naming the case.
        ASSERT_NE(at, std::string::npos) << k.where;
        text.replace(at, k.from.size(), k.to);
        engine.GetResources().AddSceneText("QB_Rosak", text);
        EXPECT_FALSE(engine.LoadSceneNow("QB_Rosak")) << k.where;
        const std::string error = engine.GetLog().Lines().back().text;
        EXPECT_NE(error.find(std::string(k.path) +
                             "expected an array of Question objects or the name of a question bank, found null"),
                  std::string::npos)
            << error;
        // The quiz that was there still plays its category's bank.
        ASSERT_EQ(engine.SceneName(), "QB_GameKategori") << k.where;
        auto& wheel = *engine.Find("CategoryWheel")->GetScript<ZEVCategorySelector>();
        wheel.StartGame();
        // StartGame is a routine, so a few frames pass before its question is looked for.
        core::testing::StepFrames(engine, 3);
        EXPECT_TRUE(controller->askingQuestion) << k.where;
        EXPECT_EQ(controller->CurrentQuestion()->question, "Soalan 0") << k.where;
    }
}

}  // namespace
}  // namespace Zevrana
