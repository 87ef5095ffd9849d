// Helpers for tests that drive an engine frame by frame.
#include "core/testing/EngineFixture.hpp"

#include <cmath>

namespace core::testing {

void StepFrames(Engine& engine, int frames, float dt) {
    for (int i = 0; i < frames; ++i) engine.Step(dt);
}

void StepSeconds(Engine& engine, float seconds, float dt) {
    int frames = static_cast<int>(std::lround(seconds / dt));
    StepFrames(engine, frames, dt);
}

bool LoadSceneText(Engine& engine, const std::string& name, const std::string& json) {
    engine.GetResources().AddSceneText(name, json);
    return engine.LoadSceneNow(name);
}

}  // namespace core::testing
