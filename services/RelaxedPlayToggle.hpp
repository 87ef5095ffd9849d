// The relaxed-play toggle of the start menu: switches relaxed play ("Main santai") on and off,
// keeps it in the preferences, and shows it as the sound toggle shows its state: its own picture
// (a tortoise) while on, its off picture (a stopwatch) dimmed while off.
#pragma once

#include "core/Engine.hpp"

class RelaxedPlayToggle : public core::Script {
public:
    static const core::ScriptType& Type();

    core::PictureRef pictureOff;  // shown while off; none: the button's own picture, dimmed
    bool relaxedPlay = false;     // the state shown, read from the preferences when created

    void OnCreate() override;
    void ToggleRelaxedPlay();

private:
    void Show();
    core::PictureRef pictureOn_;
};
