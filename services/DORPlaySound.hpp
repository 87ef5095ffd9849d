// The word game's effect sound: plays its clip each time its object is shown, and on clicks of
// the button beside it.
#pragma once

#include "core/Engine.hpp"

namespace Dorlune {

class DORPlaySound : public core::Script {
public:
    static const core::ScriptType& Type();

    core::SoundRef sound;
    bool playOnStart = false;
    bool playOnClick = true;  // the click handler is added whatever this says
    std::string soundSourceTag = "Sound";

    void OnEnable() override {
        if (playOnStart) PlaySound();
    }
    void OnSceneStart() override;
    void PlaySound();
};

}  // namespace Dorlune
