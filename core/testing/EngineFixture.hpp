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
// The first object with that path, shown or hidden; nullptr when there is none.
Object* ObjectAt(Engine& engine, const std::string& path);
// The text of that object's label; "<none>" when there is no such object or label.
std::string TextAt(Engine& engine, const std::string& path);
// A pointer press and release at the centre of the object, as a finger taps it; the engine
// handles it in its next step.
void TapCentre(Engine& engine, const Object& target);

}  // namespace core::testing
