// The quiz's pause script: stops game time and gives it back.
#pragma once

#include "core/Engine.hpp"

namespace Zevrana {

class ZEVPause : public core::Script {
public:
    static const core::ScriptType& Type();

    float prevTimeScale = 1.0f;
    bool pauseOnStart = true;

    void OnSceneStart() override {
        if (pauseOnStart) Pause();
    }
    void Pause() {
        prevTimeScale = GetEngine().GetTime().timeScale;
        GetEngine().GetTime().timeScale = 0.0f;
    }
    void Resume() { GetEngine().GetTime().timeScale = prevTimeScale; }
};

}  // namespace Zevrana
