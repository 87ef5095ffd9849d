// The banner script and the interstitial routine the game controllers share, against an SDK
// whose answers the test gives.
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "core/testing/EngineFixture.hpp"
#include "core/testing/ScriptedAdverts.hpp"
#include "services/AdmobController.hpp"
#include "services/AdvertUnits.hpp"
#include "services/Interstitial.hpp"
#include "services/RegisterAdverts.hpp"

namespace services {
namespace {

using core::testing::ScriptedAdverts;

// The engine owns the SDK, and `sdk` is the test's view into it, taken before ownership moves. The
// tests' InterstitialAd objects are locals, so they are gone before the engine is.
class AdvertsTest : public ::testing::Test {
protected:
    AdvertsTest() {
        auto owned = std::make_unique<ScriptedAdverts>();
        sdk = owned.get();
        engine.SetAdverts(std::move(owned));
        RegisterAdverts(engine.Scripts());
    }
    // The log lines of the routine, in order.
    std::vector<std::string> AdvertLines() {
        // Picks out the lines that start with "Interstitial ad" and leaves out everything else in
        // the log. It also checks in passing that each is at Info level, failed loads included.
        std::vector<std::string> lines;
        for (const auto& l : engine.GetLog().Lines()) {
            if (l.text.rfind("Interstitial ad", 0) == 0) {
                EXPECT_EQ(l.level, core::LogLevel::Info) << l.text;
                lines.push_back(l.text);
            }
        }
        return lines;
    }
    // The SDK's answers and notices take effect on the controller's side only when a frame runs,
    // so the tests call this after each CompleteLoad or Close before they look at the outcome.
    void Frame() { core::testing::StepFrames(engine, 1); }

    core::Engine engine;
    ScriptedAdverts* sdk = nullptr;
};

TEST_F(AdvertsTest, OneInitialisationAndOneBannerAcrossSceneLoads) {
    const char* withBanner = R"({"objects": [{"name": "Ads", "scripts": [{"type": "AdmobController"}]}]})";
    for (const char* scene : {"QB_StartMenu", "QB_LevelSelectQuiz", "QB_Game1", "QB_StartMenu"}) {
        ASSERT_TRUE(core::testing::LoadSceneText(engine, scene, withBanner));
        Frame();
    }
    // A scene without the banner script doesn't take the banner away, because the run holds it and
    // not the scene.
    ASSERT_TRUE(core::testing::LoadSceneText(engine, "Tanpa", R"({"objects": [{"name": "X"}]})"));
    Frame();
    EXPECT_EQ(sdk->initializations, 1);
    // Comparing the whole list checks two things at once: that a single banner was made over the
    // four loads, and that it used the banner unit.
    EXPECT_EQ(sdk->bannersCreated, std::vector<std::string>{AdvertUnitsOf(engine).banner});
    EXPECT_EQ(sdk->bannerLoads, 1);
    EXPECT_TRUE(AdmobController::Of(engine).bannerView);
    EXPECT_EQ(AdmobController::Of(engine).init, 1);
}

TEST_F(AdvertsTest, WhatALoadBringsIsSaidAndHeldOnlyAnAdvertCanBeShown) {
    // An answer has two parts, whether an advert came and an optional error. The error decides: an
    // advert that arrives together with "Timed out" is not held. With neither advert nor error the
    // line says only that loading failed.
    struct Case {
        ScriptedAdverts::Answer answer;
        const char* line;
        bool held;
    } cases[] = {
        {{true, std::nullopt}, "Interstitial ad loaded.", true},
        {{false, "No fill"}, "Interstitial ad failed to load with error: No fill", false},
        {{true, "Timed out"}, "Interstitial ad failed to load with error: Timed out", false},
        {{false, std::nullopt}, "Interstitial ad failed to load.", false},
    };
    for (const Case& c : cases) {
        engine.GetLog().Clear();
        sdk->WillAnswer(c.answer);
        InterstitialAd ad;
        ad.Request(engine, "unit");
        ad.ShowIfReady();  // before the load is in: nothing, and the caller goes on
        ASSERT_TRUE(sdk->CompleteLoad());
        EXPECT_FALSE(ad.Held()) << "not before the main thread takes it";
        Frame();
        EXPECT_EQ(AdvertLines(), std::vector<std::string>{c.line});
        EXPECT_EQ(ad.Held(), c.held) << c.line;
        ad.ShowIfReady();
        int shows = 0;
        // Shows are summed over every advert the SDK made, so showing one that came with an error
        // would be counted as well.
        for (const auto& a : sdk->adverts) shows += a->shows;
        EXPECT_EQ(shows, c.held ? 1 : 0) << c.line;
        // Leaves the next case to count only its own adverts.
        sdk->adverts.clear();
    }
}

TEST_F(AdvertsTest, AnAdvertThatCannotBeShownIsNotShown) {
    InterstitialAd ad;
    ad.Request(engine, "unit");
    sdk->CompleteLoad();
    Frame();
    ASSERT_TRUE(ad.Held());
    // Held and showable are separate: the advert is loaded and held, yet the SDK says it can't be
    // shown now, and ShowIfReady then does nothing.
    sdk->adverts[0]->canShow = false;
    ad.ShowIfReady();
    EXPECT_EQ(sdk->adverts[0]->shows, 0);
}

TEST_F(AdvertsTest, ClosingOrFailingToShowDestroysTheAdvertAndLoadsTheNextAtOnce) {
    // Both endings must lead to the same place. An advert that fails to show reports this by
    // itself, so only the other case needs an explicit Close.
    for (bool fail : {false, true}) {
        InterstitialAd ad;
        ad.Request(engine, "unit");
        sdk->CompleteLoad();
        Frame();
        // Kept under its own name, because adverts.back() will mean the next advert once that one
        // has loaded, and the late notice below has to come from this one.
        auto shown = sdk->adverts.back();
        shown->failToShow = fail;
        ad.ShowIfReady();
        if (!fail) shown->Close();
        // Counted after Close but before the frame. The next load is requested in the frame that
        // handles the notice, not inside the SDK's callback, so the count must rise by one across
        // Frame.
        const std::size_t loadsBefore = sdk->interstitialLoads.size();
        Frame();
        EXPECT_TRUE(shown->destroyed) << fail;
        EXPECT_EQ(sdk->interstitialLoads.size(), loadsBefore + 1) << fail;
        EXPECT_FALSE(ad.Held());
        ad.ShowIfReady();  // the next one is still loading
        EXPECT_EQ(shown->shows, 1);
        sdk->CompleteLoad();
        Frame();
        EXPECT_TRUE(ad.Held());
        // A late notice of the advert that went changes nothing.
        const std::size_t loads = sdk->interstitialLoads.size();
        shown->Close();
        Frame();
        EXPECT_EQ(sdk->interstitialLoads.size(), loads);
        EXPECT_TRUE(ad.Held());
    }
}

TEST_F(AdvertsTest, ARequestWhileHeldDestroysTheHeldAdvertFirst) {
    InterstitialAd ad;
    ad.Request(engine, "unit");
    sdk->CompleteLoad();
    Frame();
    ASSERT_TRUE(ad.Held());
    // The old advert is destroyed within Request itself, with no frame in between. Nothing is held
    // until the new load comes in, and the destroy count of 1 rules out a second destroy of the
    // same advert.
    ad.Request(engine, "unit");
    EXPECT_TRUE(sdk->adverts[0]->destroyed);
    EXPECT_EQ(sdk->destroys, 1);
    EXPECT_FALSE(ad.Held());
    EXPECT_EQ(sdk->interstitialLoads.size(), 2u);
}

TEST_F(AdvertsTest, AnAnswerFromAnotherThreadWaitsForTheMainThread) {
    InterstitialAd ad;
    ad.Request(engine, "unit");
    ASSERT_TRUE(sdk->CompleteLoadOnOtherThread());
    EXPECT_FALSE(ad.Held());
    // The log line waits as well as the advert: nothing the answer causes happens on the thread
    // that brought it.
    EXPECT_TRUE(AdvertLines().empty());
    Frame();
    EXPECT_TRUE(ad.Held());
    EXPECT_EQ(AdvertLines(), std::vector<std::string>{"Interstitial ad loaded."});
}

TEST_F(AdvertsTest, AnAnswerAfterItsControllerWentIsDroppedAndAHeldAdvertGoesWithIt) {
    {
        // The object goes while its load is still under way, so the answer finds nobody to take
        // it. The advert it brings must still be destroyed and not left with the SDK, and no line
        // is logged.
        InterstitialAd gone;
        gone.Request(engine, "unit");
    }
    sdk->CompleteLoadOnOtherThread();
    Frame();
    EXPECT_TRUE(AdvertLines().empty());
    ASSERT_EQ(sdk->adverts.size(), 1u);
    EXPECT_TRUE(sdk->adverts[0]->destroyed);
    {
        InterstitialAd held;
        held.Request(engine, "unit");
        sdk->CompleteLoad();
        Frame();
        ASSERT_TRUE(held.Held());
    }
    // Checked without a frame: the destructor destroys a held advert directly. The total of 2 is
    // one for each advert in this test.
    EXPECT_TRUE(sdk->adverts[1]->destroyed);
    EXPECT_EQ(sdk->destroys, 2);
}

TEST_F(AdvertsTest, UnitsAreTheAppsOwnUnlessTheContentSetsThem) {
    // A copy taken from an engine without a data file, to compare the other runs against.
    const AdvertUnits own = AdvertUnitsOf(engine);
    EXPECT_FALSE(own.banner.empty());
    EXPECT_NE(own.quiz, own.words);
    EXPECT_NE(own.words, own.matching);
    // A null `quiz` means that the default is expected. The first case sets one key alone and
    // leaves the banner as it was; the last is JSON cut off in the middle, whose error must name
    // the data file.
    struct Case {
        const char* file;
        const char* quiz;
        const char* error;  // part of the error line, or none
    } cases[] = {
        {R"({"quiz": "kuiz-lain"})", "kuiz-lain", nullptr},
        {R"({"quiz": 7})", nullptr, "/quiz: expected a unit identifier in a string"},
        {R"({"quiz": ""})", nullptr, "/quiz: expected a unit identifier in a string"},
        {R"([1])", nullptr, "expected an object of advert units"},
        {R"({"quiz": )", nullptr, "AdvertUnits"},
    };
    for (const Case& c : cases) {
        // Units are read once for a run, so each file needs an engine of its own, with the file
        // added before the first AdvertUnitsOf.
        core::Engine run;
        run.GetResources().AddDataText("AdvertUnits", c.file);
        const AdvertUnits& units = AdvertUnitsOf(run);
        EXPECT_EQ(units.quiz, c.quiz ? c.quiz : own.quiz) << c.file;
        EXPECT_EQ(units.banner, own.banner) << c.file;
        bool said = false;
        for (const auto& l : run.GetLog().Lines()) {
            said = said || (l.level == core::LogLevel::Error && c.error && l.text.find(c.error) != std::string::npos);
        }
        EXPECT_EQ(said, c.error != nullptr) << c.file;
    }
}

}  // namespace
}  // namespace services
