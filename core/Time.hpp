// Frame timing as scripts read it.
#pragma once

#include <cstdint>

namespace core {

struct Time {
    float timeScale = 1.0f;
    float deltaTime = 0.0f;           // scaled frame time; the fixed step inside a fixed tick
    float unscaledDeltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    double time = 0.0;                // scaled seconds since start-up
    double unscaledTime = 0.0;        // unscaled seconds since start-up (sum of frame times)
    double realtimeSinceStartup = 0.0;  // wall clock, or the test's manual clock
    std::uint64_t frameCount = 0;
    bool inFixedStep = false;
};

}  // namespace core
