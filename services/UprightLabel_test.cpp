// A label on a turning wheel never reads upside down, and a level mark stays level.
#include <gtest/gtest.h>

#include <cmath>

#include "core/testing/EngineFixture.hpp"
#include "services/UprightLabel.hpp"

namespace {

float Normalised(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    if (r > 180.0f) r -= 360.0f;
    if (r <= -180.0f) r += 360.0f;
    return r;
}

TEST(UprightLabelTest, ALabelTurnsHalfATurnWhenItWouldReadUpsideDownAndALevelMarkStaysLevel) {
    core::Engine engine;
    engine.Scripts().Add(UprightLabel::Type());
    ASSERT_TRUE(core::testing::LoadSceneText(engine, "Roda", R"({"objects": [
      {"name": "Wheel", "children": [
        {"name": "Label", "rect": {"rotation": 36}, "text": {"text": "Haiwan"}, "scripts": [{"type": "UprightLabel"}]},
        {"name": "Tick", "rect": {"rotation": 108}, "image": {}, "scripts": [{"type": "UprightLabel", "fields": {"level": true}}]}]}]})"));
    core::Object* wheel = core::testing::ObjectAt(engine, "Wheel");
    for (float turn : {0.0f, 40.0f, 60.0f, 144.0f, 200.0f, -100.0f, 300.0f, 725.0f}) {
        wheel->Rect().localRotation = turn;
        core::testing::StepFrames(engine, 1);
        const float label = Normalised(core::testing::ObjectAt(engine, "Wheel/Label")->WorldRotation());
        EXPECT_LE(std::fabs(label), 90.0f + 1e-3f) << turn;
        // Its line still runs along the slice: the same direction, or the opposite one.
        const float along = std::fabs(Normalised(label - (turn + 36.0f)));
        EXPECT_TRUE(along < 1e-2f || std::fabs(along - 180.0f) < 1e-2f) << turn << ": " << label;
        EXPECT_NEAR(Normalised(core::testing::ObjectAt(engine, "Wheel/Tick")->WorldRotation()), 0.0f, 1e-3f) << turn;
    }
}

}  // namespace
