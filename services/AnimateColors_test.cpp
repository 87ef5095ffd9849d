// The quiz's colour cycler: the start colour, the moves along the list with and without looping,
// the fade on scaled time, the random start, the pause, the drawn elements it colours, and lists
// or indices that leave nothing to approach.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/Engine.hpp"
#include "core/testing/EngineFixture.hpp"
#include "services/RegisterSelectionAndAnimation.hpp"
#include "services/ZEVAnimateColors.hpp"

namespace {

using core::Color;
using core::testing::LoadSceneText;
using Zevrana::ZEVAnimateColors;

const Color kRed{1, 0, 0, 1};
const Color kGreen{0, 1, 0, 1};
const Color kBlue{0, 0, 1, 0.5f};
const char* const kColors = R"("colorList": [[1, 0, 0, 1], [0, 1, 0, 1], [0, 0, 1, 0.5]])";

std::string Describe(const Color& c) {
    std::ostringstream out;
    out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
    return out.str();
}

::testing::AssertionResult Near(const Color& actual, const Color& expected) {
    const float tolerance = 1e-5f;
    if (std::fabs(actual.r - expected.r) <= tolerance && std::fabs(actual.g - expected.g) <= tolerance &&
        std::fabs(actual.b - expected.b) <= tolerance && std::fabs(actual.a - expected.a) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << Describe(actual) << " is not " << Describe(expected);
}

class AnimateColorsTest : public ::testing::Test {
protected:
    // A fresh engine each time, so that a table of cases starts each case anew. `fields` are the
    // script's fields after the colour list; `drawn` the title's text and image components.
    void Load(const std::string& fields, const std::string& drawn = R"("text": {"text": "Bijak"}, "image": {})",
              std::unique_ptr<core::ScriptedRandom> random = nullptr) {
        engine = std::make_unique<core::Engine>();
        draws = nullptr;
        if (random) {
            draws = random.get();
            engine->SetRandom(std::move(random));
        }
        services::RegisterSelectionAndAnimation(engine->Scripts());
        std::string title = R"({"name": "Title", )" + drawn + (drawn.empty() ? "" : ", ") +
                            R"("scripts": [{"type": "ZEVAnimateColors", "fields": {)" + fields + "}}]}";
        ASSERT_TRUE(LoadSceneText(*engine, "QB_StartMenu", R"({"objects": [)" + title + "]}"));
        title_ = engine->Find("Title");
        cycler = title_->GetScript<ZEVAnimateColors>();
    }
    // Frames of a quarter second: a countdown of one second runs out in four of them.
    void Frames(int n) { core::testing::StepFrames(*engine, n, 0.25f); }
    Color TextColor() const { return title_->Get<core::Text>()->color; }
    Color ImageColor() const { return title_->Get<core::Image>()->color; }

    std::unique_ptr<core::Engine> engine;
    core::ScriptedRandom* draws = nullptr;
    core::ObjectRef title_;
    ZEVAnimateColors* cycler = nullptr;
};

TEST_F(AnimateColorsTest, ScenesSetEveryFieldInTableOrderAndNoOperationIsReachableByName) {
    core::ScriptRegistry registry;
    services::RegisterSelectionAndAnimation(registry);
    const core::ScriptType* type = registry.Find("ZEVAnimateColors");
    ASSERT_EQ(type, &ZEVAnimateColors::Type());
    EXPECT_EQ(type->fields.Names(),
              "colorList, colorIndex, changeTime, changeTimeCount, changeSpeed, isPaused, isLooping, randomColor");
    EXPECT_EQ(type->OpNames(), "none");
}

TEST_F(AnimateColorsTest, SceneStartColoursTheTextAndTheImageWithTheFirstColour) {
    ASSERT_NO_FATAL_FAILURE(Load(std::string(kColors) + R"(, "changeSpeed": 0)"));
    Frames(1);
    EXPECT_TRUE(Near(TextColor(), kRed));
    EXPECT_TRUE(Near(ImageColor(), kRed));
    EXPECT_EQ(cycler->colorIndex, 1);  // the first frame already moved on
}

TEST_F(AnimateColorsTest, TheIndexMovesOncePerChangeTimePlusAFrameAndLoopsOnlyWhenAsked) {
    struct Case {
        const char* name;
        const char* looping;
        std::vector<int> indices;  // after each frame
    };
    // Moves on frames 1, 6, 11 and 16: a countdown of four frames, then the frame that moves.
    const Case cases[] = {
        {"looping", "true", {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 1}},
        {"not looping", "false", {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Load(std::string(kColors) + R"(, "isLooping": )" + c.looping));
        std::vector<int> seen;
        for (std::size_t i = 0; i < c.indices.size(); ++i) {
            Frames(1);
            seen.push_back(cycler->colorIndex);
        }
        EXPECT_EQ(seen, c.indices);
    }
}

TEST_F(AnimateColorsTest, TheFadeMovesEachChannelByChangeSpeedTimesScaledTimeLimitedToOne) {
    struct Case {
        const char* speed;
        float t;  // part of the way covered in a quarter-second frame
    };
    for (const Case c : {Case{"2", 0.5f}, Case{"8", 1.0f}, Case{"-1", 0.0f}}) {
        SCOPED_TRACE(std::string("changeSpeed ") + c.speed);
        ASSERT_NO_FATAL_FAILURE(Load(std::string(kColors) + R"(, "changeSpeed": )" + c.speed));
        Frames(1);  // from red towards green
        const Color expected{1 - c.t, c.t, 0, 1};
        EXPECT_TRUE(Near(TextColor(), expected));
        EXPECT_TRUE(Near(ImageColor(), expected));
    }

    // On scaled time: the fade stands still while the game is paused.
    ASSERT_NO_FATAL_FAILURE(Load(std::string(kColors) + R"(, "changeSpeed": 2)"));
    Frames(2);
    ASSERT_TRUE(Near(TextColor(), {0.25f, 0.75f, 0, 1}));
    engine->GetTime().timeScale = 0.0f;
    Frames(8);
    EXPECT_TRUE(Near(TextColor(), {0.25f, 0.75f, 0, 1}));
    EXPECT_EQ(cycler->colorIndex, 1);
}

TEST_F(AnimateColorsTest, WithoutChangeTimeTheIndexStaysAndTheColourSettlesOnTheFirst) {
    // Starts from the random colour 2, then heads for colour 0 and stays there.
    auto random = std::make_unique<core::ScriptedRandom>();
    random->Float(0.9f);
    ASSERT_NO_FATAL_FAILURE(Load(std::string(kColors) + R"(, "changeTime": 0, "changeSpeed": 2, "randomColor": true)",
                                 R"("text": {"text": "Bijak"}, "image": {})", std::move(random)));
    Frames(1);
    EXPECT_TRUE(Near(TextColor(), {0.5f, 0, 0.5f, 0.75f}));
    Frames(40);
    EXPECT_TRUE(Near(TextColor(), kRed));
    EXPECT_TRUE(Near(ImageColor(), kRed));
    EXPECT_EQ(cycler->colorIndex, 0);
    EXPECT_FLOAT_EQ(cycler->changeTimeCount, 0.0f);
}

TEST_F(AnimateColorsTest, ARandomStartPicksItsColourFromAUnitDrawAndLeavesTheIndexAlone) {
    struct Case {
        float draw;
        Color start;
    };
    // A draw of exactly 1 would be one past the end: it takes the last colour.
    for (const Case c : {Case{0.0f, kRed}, Case{0.5f, kGreen}, Case{0.99f, kBlue}, Case{1.0f, kBlue}}) {
        SCOPED_TRACE(::testing::Message() << "draw " << c.draw);
        auto random = std::make_unique<core::ScriptedRandom>();
        random->Float(c.draw);
        ASSERT_NO_FATAL_FAILURE(Load(std::string(kColors) + R"(, "changeSpeed": 0, "randomColor": true)",
                                     R"("text": {"text": "Bijak"}, "image": {})", std::move(random)));
        Frames(1);
        EXPECT_TRUE(Near(TextColor(), c.start));
        EXPECT_TRUE(Near(ImageColor(), c.start));
        EXPECT_EQ(cycler->colorIndex, 1);  // not the start colour's index: the fade heads for colour 1
        EXPECT_EQ(draws->Remaining(), 0u);
    }
    // Without randomColor nothing is drawn (a draw from the empty script would be logged).
    ASSERT_NO_FATAL_FAILURE(Load(std::string(kColors) + R"(, "changeSpeed": 0)", R"("text": {"text": "Bijak"}, "image": {})",
                                 std::make_unique<core::ScriptedRandom>()));
    Frames(3);
    EXPECT_TRUE(Near(TextColor(), kRed));
    EXPECT_TRUE(engine->GetLog().Lines().empty());
}

TEST_F(AnimateColorsTest, WhilePausedTheStartColourIsSetAgainEachFrameAndNothingMoves) {
    auto random = std::make_unique<core::ScriptedRandom>();
    random->Float(0.0f).Float(0.5f).Float(0.99f);
    ASSERT_NO_FATAL_FAILURE(Load(std::string(kColors) + R"(, "changeSpeed": 2, "randomColor": true)",
                                 R"("text": {"text": "Bijak"}, "image": {})", std::move(random)));
    Frames(1);
    ASSERT_EQ(cycler->colorIndex, 1);
    cycler->Pause(true);
    // With randomColor each paused frame draws a new start colour.
    Frames(1);
    EXPECT_TRUE(Near(TextColor(), kGreen));
    Frames(1);
    EXPECT_TRUE(Near(TextColor(), kBlue));
    EXPECT_TRUE(Near(ImageColor(), kBlue));
    EXPECT_EQ(cycler->colorIndex, 1);
    EXPECT_FLOAT_EQ(cycler->changeTimeCount, 1.0f);

    cycler->Pause(false);
    Frames(1);  // the countdown and the fade go on from where they were
    EXPECT_FLOAT_EQ(cycler->changeTimeCount, 0.75f);
    EXPECT_TRUE(Near(TextColor(), {0, 0.5f, 0.5f, 0.75f}));
    EXPECT_EQ(draws->Remaining(), 0u);
}

TEST_F(AnimateColorsTest, OnlyTheDrawnElementsTheObjectCarriesAreColoured) {
    struct Case {
        const char* name;
        const char* drawn;
    };
    for (const Case c : {Case{"text only", R"("text": {"text": "Bijak"})"}, Case{"image only", R"("image": {})"},
                         Case{"neither", ""}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Load(std::string(kColors) + R"(, "changeSpeed": 2)", c.drawn));
        Frames(2);
        if (title_->Get<core::Text>()) {
            EXPECT_TRUE(Near(TextColor(), {0.25f, 0.75f, 0, 1}));
        }
        if (title_->Get<core::Image>()) {
            EXPECT_TRUE(Near(ImageColor(), {0.25f, 0.75f, 0, 1}));
        }
        EXPECT_EQ(cycler->colorIndex, 1);
        EXPECT_TRUE(engine->GetLog().Lines().empty());
    }
}

TEST_F(AnimateColorsTest, AListOrAnIndexThatLeavesNothingToApproachFadesNothing) {
    const Color untouchedText = core::Text{}.color;
    struct Case {
        const char* name;
        std::string fields;
        Color text;
    };
    const Case cases[] = {
        {"empty list", R"("colorList": [])", untouchedText},
        {"index past the end, not looping", std::string(kColors) + R"(, "colorIndex": 5, "isLooping": false)", kRed},
        {"negative index, no moves", std::string(kColors) + R"(, "colorIndex": -1, "changeTime": 0)", kRed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Load(c.fields));
        Frames(6);
        EXPECT_TRUE(Near(TextColor(), c.text));
        EXPECT_TRUE(engine->GetLog().Lines().empty());
    }
}

}  // namespace
