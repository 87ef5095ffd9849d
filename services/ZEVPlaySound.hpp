// The quiz's click and effect sound: plays its clip at a random pitch when it starts.
#pragma once

#include "core/Engine.hpp"

namespace Zevrana {

class ZEVPlaySound : public core::Script {
public:
    static const core::ScriptType& Type();

    core::SoundRef sound;
    std::string soundSourceTag = "GameController";
    bool playOnStart = true;
    core::Vec2 pitchRange{0.9f, 1.1f};

    void OnSceneStart() override {
        if (playOnStart) PlaySound();
    }
    void PlaySound();
};

}  // namespace Zevrana
