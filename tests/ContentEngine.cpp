// The engine of the end-to-end tests that play the shipped scenes in the process.
#include "tests/ContentEngine.hpp"

#include "app/Scripts.hpp"
#include "core/testing/EngineFixture.hpp"

namespace e2e {

// Each test gets its own engine, given the scripts and the content index before a scene can load,
// and time moves only through Frames, in fixed steps of kFrame.
const std::string kContent = std::string(BIJAK_SOURCE_DIR) + "/content";

ContentEngineTest::ContentEngineTest() {
    app::RegisterScripts(engine.Scripts());
    engine.GetResources().IndexFolder(kContent);
}

bool ContentEngineTest::Load(const std::string& scene) {
    const bool loaded = engine.LoadSceneNow(scene);
    // The message is evaluated only on failure, so a log without lines does no harm after a good
    // load.
    EXPECT_TRUE(loaded) << engine.GetLog().Lines().back().text;
    Frames(3);
    return loaded;
}

void ContentEngineTest::Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(kFrame);
}

void ContentEngineTest::Press(const char* button) {
    engine.GetInput().PressButton(button);
    // Without a step here, press and release would fall between the same two frames.
    Frames(1);
    engine.GetInput().ReleaseButton(button);
    Frames(1);
}

void ContentEngineTest::Tap(const core::Object& target, int frames) {
    core::testing::TapCentre(engine, target);
    Frames(frames);
}

}  // namespace e2e
