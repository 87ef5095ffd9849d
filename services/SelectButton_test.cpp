// The selection keepers of the three games: selecting a menu's control when it is shown, giving
// the old selection back, holding on to the control, and menus in scenes without a selection holder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Engine.hpp"
#include "core/testing/EngineFixture.hpp"
#include "services/DORSelectButton.hpp"
#include "services/KUVSelectButton.hpp"
#include "services/RegisterSelectionAndAnimation.hpp"
#include "services/ZEVSelectButton.hpp"

namespace {

using core::testing::LoadSceneText;

// A main screen with two buttons and a hidden pause menu with its own two; the selection holder
// is shown or hidden as the test asks. Button centres: Play (440, 360), Options (840, 360),
// Resume (640, 460), Quit (640, 260); the canvas corner (10, 10) holds nothing clickable.
std::string MenuScene(const std::string& keeperType, bool holderShown) {
    return R"({"objects": [
        {"name": "EventSystem", "active": )" + std::string(holderShown ? "true" : "false") + R"(,
         "selection": {}},
        {"name": "Canvas", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
         "children": [
          {"name": "Play", "rect": {"position": [-200, 0]}, "image": {}, "button": {}},
          {"name": "Options", "rect": {"position": [200, 0]}, "image": {}, "button": {}},
          {"name": "Menu", "active": false,
           "scripts": [{"type": ")" + keeperType + R"(", "fields": {"selectedButton": "Canvas/Menu/Resume"}}],
           "children": [
            {"name": "Resume", "rect": {"position": [0, 100]}, "image": {}, "button": {}},
            {"name": "Quit", "rect": {"position": [0, -100]}, "image": {}, "button": {}}]}]}]})";
}

template <class Keeper>
class SelectButtonTest : public ::testing::Test {
protected:
    // A fresh engine with the scene loaded, so that a table of cases starts each case anew.
    void Load(bool holderShown = true) {
        engine = std::make_unique<core::Engine>();
        holder = nullptr;
        services::RegisterSelectionAndAnimation(engine->Scripts());
        ASSERT_TRUE(LoadSceneText(*engine, "Level1", MenuScene(Keeper::Type().name, holderShown)));
        for (core::Object* root : engine->GetWorld().SceneRoots()) {
            if (root->Name() == "EventSystem") holder = root->Get<core::Selection>();
        }
        ASSERT_NE(holder, nullptr);
        menu = Control("Menu");
        keeper = menu->template GetScript<Keeper>();
        ASSERT_NE(keeper, nullptr);
    }
    // Below the canvas, shown or hidden.
    core::ObjectRef Control(const char* path) const { return engine->Find("Canvas")->Find(path)->Ref(); }
    std::string Selected() const {
        core::Object* o = holder->Selected().Get();
        return o ? o->Name() : std::string("(none)");
    }
    std::string Previous() const {
        core::Object* o = keeper->previousButton.Get();
        return o ? o->Name() : std::string("(none)");
    }
    void Revert() { EXPECT_EQ(engine->SendMessage(menu, "RevertSelection"), 1); }

    std::unique_ptr<core::Engine> engine;
    core::Selection* holder = nullptr;
    core::ObjectRef menu;
    Keeper* keeper = nullptr;
};

struct KeeperNames {
    template <class T>
    static std::string GetName(int) {
        return T::Type().name;
    }
};

using Keepers = ::testing::Types<Zevrana::ZEVSelectButton, Dorlune::DORSelectButton, Kuvesta::KUVSelectButton>;
TYPED_TEST_SUITE(SelectButtonTest, Keepers, KeeperNames);

TYPED_TEST(SelectButtonTest, ScenesSetTheControlAndTheForceFlagAndButtonsReachRevert) {
    core::ScriptRegistry registry;
    services::RegisterSelectionAndAnimation(registry);
    const core::ScriptType* type = registry.Find(TypeParam::Type().name);
    ASSERT_EQ(type, &TypeParam::Type());
    // The remembered control is run-time state: no scene may set it.
    EXPECT_EQ(type->fields.Names(), "selectedButton, forceSelect");
    EXPECT_EQ(type->OpNames(), "RevertSelection");
}

TYPED_TEST(SelectButtonTest, ShowingTheMenuSelectsItsControlAndRevertGivesBackTheOneBefore) {
    ASSERT_NO_FATAL_FAILURE(this->Load());
    this->holder->SetSelected(this->Control("Options"));
    this->menu->SetActive(true);
    EXPECT_EQ(this->Selected(), "Resume");
    EXPECT_EQ(this->Previous(), "Options");
    this->Revert();
    EXPECT_EQ(this->Selected(), "Options");

    // Each showing remembers afresh.
    this->menu->SetActive(false);
    this->holder->SetSelected(this->Control("Play"));
    this->menu->SetActive(true);
    EXPECT_EQ(this->Selected(), "Resume");
    EXPECT_EQ(this->Previous(), "Play");
    this->Revert();
    EXPECT_EQ(this->Selected(), "Play");
}

TYPED_TEST(SelectButtonTest, RevertClearsTheSelectionWhenNothingWasSelectedBefore) {
    ASSERT_NO_FATAL_FAILURE(this->Load());
    this->holder->Clear();
    this->menu->SetActive(true);
    EXPECT_EQ(this->Selected(), "Resume");
    EXPECT_EQ(this->Previous(), "(none)");
    this->Revert();
    EXPECT_EQ(this->Selected(), "(none)");
}

TYPED_TEST(SelectButtonTest, WithoutAControlToSelectShowingKeepsTheSelectionButStillRemembersIt) {
    ASSERT_NO_FATAL_FAILURE(this->Load());
    this->keeper->selectedButton = {};
    this->holder->SetSelected(this->Control("Options"));
    this->menu->SetActive(true);
    EXPECT_EQ(this->Selected(), "Options");
    EXPECT_EQ(this->Previous(), "Options");
}

TYPED_TEST(SelectButtonTest, ForceSelectTakesBackTheControlOnTheFrameAfterTheSelectionIsLost) {
    struct Case {
        bool forceSelect;
        const char* afterClickOnNothing;
    };
    for (const Case c : {Case{true, "Resume"}, Case{false, "(none)"}}) {
        SCOPED_TRACE(c.forceSelect ? "forced" : "not forced");
        ASSERT_NO_FATAL_FAILURE(this->Load());
        this->keeper->forceSelect = c.forceSelect;
        this->menu->SetActive(true);
        this->engine->Step(0.02f);
        ASSERT_EQ(this->Selected(), "Resume");

        EXPECT_FALSE(this->engine->ClickAt({10, 10}));  // a click on empty space drops the selection
        EXPECT_EQ(this->Selected(), "(none)");
        this->engine->Step(0.02f);
        EXPECT_EQ(this->Selected(), c.afterClickOnNothing);

        // Another control chosen by the player is left alone.
        this->holder->SetSelected(this->Control("Menu/Quit"));
        core::testing::StepFrames(*this->engine, 3);
        EXPECT_EQ(this->Selected(), "Quit");
    }
}

TYPED_TEST(SelectButtonTest, WithoutAShownSelectionHolderNothingIsSelectedOrRemembered) {
    ASSERT_NO_FATAL_FAILURE(this->Load(/*holderShown=*/false));
    // A hidden holder is no holder: what it holds stays as it was.
    this->holder->SetSelected(this->Control("Play"));
    this->keeper->forceSelect = true;
    this->menu->SetActive(true);
    EXPECT_EQ(this->Previous(), "(none)");
    core::testing::StepFrames(*this->engine, 2);
    this->keeper->previousButton = this->Control("Options");
    this->Revert();
    EXPECT_EQ(this->Selected(), "Play");
    EXPECT_EQ(this->engine->CurrentSelection(), nullptr);
    EXPECT_TRUE(this->engine->GetLog().Lines().empty());
}

}  // namespace
