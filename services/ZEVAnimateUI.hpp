// The quiz's intro animator: plays a menu's intro clip on real time, so that menus shown while
// the game is paused (time scale 0) still animate in.
#pragma once

#include "core/Engine.hpp"

class ZEVAnimateUI : public core::Script {
public:
    static const core::ScriptType& Type();

    // Set in the scenes: introAnimation and playOnEnabled; the rest is run-time state.
    float currentTime = 0.0f;   // real time at the last step
    float previousTime = 0.0f;  // real time at the step before; equals currentTime after a step
    float deltaTime = 0.0f;     // real time elapsed in the last step
    core::ClipRef introAnimation;
    core::Ref<core::AnimationPlayer> animationObject;  // the player beside this script
    float animationTime = 0.0f;  // position reached in the clip
    bool isAnimating = false;
    bool playOnEnabled = true;

    void OnCreate() override;
    void OnEnable() override;
    void OnFrame() override;

    void PlayAnimation();

private:
    float RealTime() const;
};
