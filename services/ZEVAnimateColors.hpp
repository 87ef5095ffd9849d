// The quiz's colour cycler: fades the colour of its object's text and image through a list of
// colours, one after another, optionally looping or starting from a random one.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Engine.hpp"

namespace Zevrana {

class ZEVAnimateColors : public core::Script {
public:
    static const core::ScriptType& Type();

    std::vector<core::Color> colorList;
    std::int32_t colorIndex = 0;     // the colour being approached
    float changeTime = 1.0f;         // seconds between moves; 0 or less: no moves
    float changeTimeCount = 0.0f;    // countdown to the next move
    float changeSpeed = 1.0f;        // fade rate, per second
    bool isPaused = false;
    bool isLooping = true;
    bool randomColor = false;

    void OnSceneStart() override { SetColor(); }
    void OnFrame() override;

    // Applies the start colour (colour 0, or a random one) without touching colorIndex.
    void SetColor();
    void Pause(bool pauseState) { isPaused = pauseState; }
};

}  // namespace Zevrana
