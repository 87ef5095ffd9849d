// An engine with the app's scripts and the real content, stepped at the frame rate of a headless
// run, for the end-to-end tests that play the shipped scenes in the process.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/Engine.hpp"

namespace e2e {

inline constexpr float kFrame = 1.0f / 60.0f;
extern const std::string kContent;  // the source tree's content/

class ContentEngineTest : public ::testing::Test {
protected:
    ContentEngineTest();
    // Loads a shipped scene and runs its first frames; false (and a failure) when it does not load.
    bool Load(const std::string& scene);
    void Frames(int n);
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
    // A named button down for one frame, then up.
    void Press(const char* button);
    // A finger's tap at the object's centre, and the frames a child takes to look.
    void Tap(const core::Object& target, int frames = 10);

    core::Engine engine;
};

}  // namespace e2e
