// The quiz's intro animator.
#include "services/ZEVAnimateUI.hpp"

#include <string>

float ZEVAnimateUI::RealTime() const { return static_cast<float>(GetEngine().GetTime().realtimeSinceStartup); }

void ZEVAnimateUI::OnCreate() {
    currentTime = previousTime = RealTime();
    // The handle would resolve anew on each use; bind it only to a player there at creation.
    if (GetObject().Get<core::AnimationPlayer>()) animationObject = core::Ref<core::AnimationPlayer>(Self());
}

void ZEVAnimateUI::OnEnable() {
    if (playOnEnabled) PlayAnimation();
}

void ZEVAnimateUI::PlayAnimation() {
    if (!introAnimation) return;
    core::AnimationPlayer* player = animationObject.Get();
    if (!player) return;
    animationTime = 0.0f;
    currentTime = previousTime = RealTime();
    isAnimating = true;
    player->Play();
}

void ZEVAnimateUI::OnFrame() {
    if (!introAnimation || !isAnimating) return;
    core::AnimationPlayer* player = animationObject.Get();
    if (!player) {
        // The player went away under a running intro: nothing is left to pose.
        isAnimating = false;
        return;
    }
    float now = RealTime();
    deltaTime = now - previousTime;
    currentTime = previousTime = now;

    // The player itself advances on scaled time, which stands still in a pause: pose it by hand.
    const std::string name = core::ClipStateName(introAnimation.key);
    player->SetTime(name, animationTime);
    player->Sample();
    animationTime += deltaTime;

    float length = player->ClipLength(core::ClipStateName(player->defaultClip.key));
    if (animationTime >= length) {
        player->SetTime(name, length);
        player->Sample();
        isAnimating = false;
    }
}

const core::ScriptType& ZEVAnimateUI::Type() {
    static const core::ScriptType type = core::ScriptClass<ZEVAnimateUI>("ZEVAnimateUI")
                                             .Field("introAnimation", &ZEVAnimateUI::introAnimation)
                                             .Field("playOnEnabled", &ZEVAnimateUI::playOnEnabled)
                                             .Op("PlayAnimation", &ZEVAnimateUI::PlayAnimation)
                                             .Build();
    return type;
}
