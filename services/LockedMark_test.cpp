// The padlock of a level that is not open yet goes as soon as its button can be pressed.
#include <gtest/gtest.h>

#include "core/testing/EngineFixture.hpp"
#include "services/LockedMark.hpp"

namespace {

TEST(LockedMarkTest, ThePadlockShowsExactlyWhileTheButtonCannotBePressed) {
    core::Engine engine;
    engine.Scripts().Add(LockedMark::Type());
    ASSERT_TRUE(core::testing::LoadSceneText(engine, "Tahap", R"({"objects": [
      {"name": "Button2", "button": {"interactable": false}, "scripts": [{"type": "LockedMark", "fields": {"mark": "Button2/Lock"}}],
       "children": [{"name": "Lock", "active": false, "image": {}}]}]})"));
    core::Object* button = core::testing::ObjectAt(engine, "Button2");
    core::Object* lock = core::testing::ObjectAt(engine, "Button2/Lock");
    for (bool open : {false, true, false}) {
        button->Get<core::Button>()->interactable = open;
        core::testing::StepFrames(engine, 1);
        EXPECT_EQ(lock->ActiveSelf(), !open) << open;
    }
}

}  // namespace
