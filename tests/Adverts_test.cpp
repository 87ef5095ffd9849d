// Adverts on the shipped scenes, in the engine, against an SDK whose answers the test gives: one
// banner for a whole run through the menus and games, each game's interstitial requested when
// its scene starts, shown over the victory screen, and the next requested once it is closed.
#include <gtest/gtest.h>

#include <thread>

#include "app/AdvertScreen.hpp"
#include "app/Autoplay.hpp"
#include "app/HouseAdverts.hpp"
#include "core/testing/ScriptedAdverts.hpp"
#include "quiz/ZEVGameController.hpp"
#include "services/AdmobController.hpp"
#include "services/AdvertUnits.hpp"
#include "tests/ContentEngine.hpp"

namespace {

using core::testing::ScriptedAdverts;

class AdvertScenesTest : public e2e::ContentEngineTest {
protected:
    AdvertScenesTest() {
        auto owned = std::make_unique<ScriptedAdverts>();
        sdk = owned.get();
        sdk->holdLoads = false;  // every load brings an advert at once
        engine.SetAdverts(std::move(owned));
    }
    // Plays the loaded level to its victory screen as a child would.
    void Win() {
        app::Autoplayer player(app::Autoplayer::Goal::Win);
        for (int frame = 0; frame < 60 * 60 * 10 && !player.Result(); ++frame) {
            player.BeforeFrame(engine);
            Frames(1);
        }
        ASSERT_TRUE(player.Result());
        ASSERT_EQ(player.Result()->rfind("result: victory", 0), 0u) << *player.Result();
    }
    ScriptedAdverts* sdk = nullptr;
};

TEST_F(AdvertScenesTest, OneBannerForTheRunThroughMenusAndGames) {
    for (const char* scene : {"QB_StartMenu", "QB_LevelSelectQuiz", "QB_Game1", "QB_LevelSelectWord", "QB_GameWord",
                              "QB_LevelSelectGambar", "QB_GameGambar", "QB_GameVertical", "QB_GameKategori",
                              "QB_Progress", "QB_StartMenu"}) {
        ASSERT_TRUE(Load(scene));
        EXPECT_TRUE(services::AdvertUnitsOf(engine).banner == sdk->bannersCreated.at(0)) << scene;
    }
    EXPECT_EQ(sdk->initializations, 1);
    EXPECT_EQ(sdk->bannersCreated.size(), 1u);
    EXPECT_EQ(sdk->bannerLoads, 1);
}

struct Game {
    const char* scene;
    std::string services::AdvertUnits::*unit;
};

class GameAdvertTest : public AdvertScenesTest, public ::testing::WithParamInterface<Game> {};

TEST_P(GameAdvertTest, TheAdvertOfTheGameShowsOverItsVictoryAndTheNextLoadsWhenItCloses) {
    const Game& game = GetParam();
    ASSERT_TRUE(Load(game.scene));
    const std::string unit = services::AdvertUnitsOf(engine).*game.unit;
    ASSERT_EQ(sdk->interstitialLoads, std::vector<std::string>{unit});
    ASSERT_EQ(sdk->adverts.size(), 1u);
    EXPECT_EQ(sdk->adverts[0]->shows, 0);
    Win();
    auto shown = sdk->adverts[0];
    EXPECT_EQ(shown->shows, 1);
    EXPECT_TRUE(shown->Showing());
    shown->Close();
    Frames(1);
    EXPECT_TRUE(shown->destroyed);
    EXPECT_EQ(sdk->interstitialLoads, (std::vector<std::string>{unit, unit}));
    EXPECT_EQ(sdk->adverts.size(), 2u);
    bool loaded = false;
    for (const auto& l : engine.GetLog().Lines()) loaded = loaded || l.text == "Interstitial ad loaded.";
    EXPECT_TRUE(loaded);
}

INSTANTIATE_TEST_SUITE_P(Games, GameAdvertTest,
                         ::testing::Values(Game{"QB_Game1", &services::AdvertUnits::quiz},
                                           Game{"QB_GameWord", &services::AdvertUnits::words},
                                           Game{"QB_GameTextText", &services::AdvertUnits::matching}),
                         [](const auto& info) { return std::string(info.param.scene); });

TEST_F(AdvertScenesTest, ALoadThatEndsAfterItsSceneWentIsDropped) {
    sdk->holdLoads = true;
    ASSERT_TRUE(Load("QB_Game1"));
    ASSERT_TRUE(Load("QB_StartMenu"));
    ASSERT_TRUE(sdk->CompleteLoadOnOtherThread());
    Frames(2);
    ASSERT_EQ(sdk->adverts.size(), 1u);
    EXPECT_TRUE(sdk->adverts[0]->destroyed);
    for (const auto& l : engine.GetLog().Lines()) EXPECT_EQ(l.text.find("Interstitial ad"), std::string::npos) << l.text;
}

}  // namespace

namespace {

// The app's own advert layer on the shipped quiz: a level won with more than five questions asked
// ends under the house interstitial; a tap on its close control takes it away at once and the
// next one is requested.
class HouseAdvertsOnAQuizTest : public e2e::ContentEngineTest {
protected:
    HouseAdvertsOnAQuizTest() {
        auto owned = std::make_unique<app::HouseAdverts>(app::AdvertMode::House, 0.0);
        adverts = owned.get();
        std::string error;
        if (auto set = app::ReadHouseAdverts(engine.GetResources(), error)) adverts->UseAdverts(*set);
        EXPECT_EQ(error, "");
        engine.SetAdverts(std::move(owned));
        screen = std::make_unique<app::AdvertScreen>(*adverts, engine.GetResources(), engine.GetLog());
    }
    // A frame as a headless run makes it: the layer's answers in first, then the screen's look.
    void Frame() {
        while (adverts->InFlight() > 0) std::this_thread::yield();
        screen->Refresh(1280, 720, engine.CanvasSize());
        Frames(1);
    }
    app::HouseAdverts* adverts = nullptr;
    std::unique_ptr<app::AdvertScreen> screen;
};

TEST_F(HouseAdvertsOnAQuizTest, TheVictoryEndsUnderTheAdvertAndItsCloseControlTakesItAway) {
    ASSERT_TRUE(Load("QB_Game1"));
    app::Autoplayer player(app::Autoplayer::Goal::Win);
    for (int frame = 0; frame < 60 * 60 * 10 && !player.Result(); ++frame) {
        player.BeforeFrame(engine);
        Frame();
    }
    ASSERT_TRUE(player.Result());
    ASSERT_EQ(player.Result()->rfind("result: victory", 0), 0u) << *player.Result();
    auto* quiz = app::autoplay::FindScript<Zevrana::ZEVGameController>(engine);
    ASSERT_NE(quiz, nullptr);
    EXPECT_GT(quiz->QuestionNumber(), 5);
    EXPECT_TRUE(quiz->victoryCanvas->ActiveInHierarchy());
    ASSERT_TRUE(screen->InterstitialShown());
    const int loads = adverts->Current().loads;
    const SDL_Rect close = app::CloseControl(1280, 720);
    const core::Vec2 at{static_cast<float>(close.x + close.w / 2), static_cast<float>(close.y + close.h / 2)};
    EXPECT_EQ(screen->Pointer(true, at), app::SceneWindow::Route::Taken);
    EXPECT_EQ(screen->Pointer(false, at), app::SceneWindow::Route::Taken);
    EXPECT_FALSE(screen->InterstitialShown());
    Frame();  // the closed notice reaches the controller, which asks for the next advert
    EXPECT_EQ(adverts->Current().loads, loads + 1);
    Frame();
    int loaded = 0;
    for (const auto& l : engine.GetLog().Lines()) loaded += l.text == "Interstitial ad loaded.";
    EXPECT_EQ(loaded, 2);
}

}  // namespace
