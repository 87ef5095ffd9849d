// Helpers for tests that drive an engine frame by frame.
#pragma once

#include <string>

#include "core/Engine.hpp"

namespace core::testing {

// Steps the engine `frames` times by `dt`.
void StepFrames(Engine& engine, int frames, float dt = 0.02f);
// Steps until `seconds` of unscaled time have passed, in frames of `dt`.
void StepSeconds(Engine& engine, float seconds, float dt = 0.02f);
// Registers a scene text and loads it at once; fails the test when it does not load.
bool LoadSceneText(Engine& engine, const std::string& name, const std::string& json);

}  // namespace core::testing
