// The sound toggle, written once for the three games: switches a sound source between an on and
// an off volume, and every other sound of the app with it (the engine's listener volume), keeps
// the choice in the preferences, and shows it by dimming its button and, when the scene gives
// one, by its off picture (a crossed-out speaker).
#pragma once

#include <string>

#include "core/Engine.hpp"
#include "services/ToggleLook.hpp"

namespace services {

template <class Member>
class ToggleSoundFamily : public core::Script {
public:
    std::string soundObjectTag;
    core::ObjectRef soundObject;
    std::string playerPref = "SoundVolume";
    float currentState = 1.0f;
    float volumeOn = 1.0f;
    float volumeOff = 0.0f;
    core::PictureRef pictureOff;  // shown while off; none: the button's own picture, dimmed

    void OnCreate() override {
        if (auto* image = GetObject().template Get<core::Image>()) pictureOn_ = image->picture;
        FindSoundObject();
        float fallback = currentState;
        if (auto* source = SoundSourceOf()) fallback = source->volume;
        currentState = GetEngine().Prefs().GetFloat(playerPref, fallback);
        SetSound();
    }

    // A music object that this screen brings along steps aside in its own creation step, which
    // may come after this toggle's: the state then goes to the music that plays on.
    void OnSceneStart() override {
        if (core::Object* o = soundObject.Get(); o && o->IsBeingRemoved()) SetSound();
    }

    void SetSound() {
        FindSoundObject();
        GetEngine().Prefs().SetFloat(playerPref, currentState);
        if (auto* image = GetObject().template Get<core::Image>()) {
            ShowToggleState(*image, currentState == volumeOn, pictureOn_, pictureOff);
        }
        if (auto* source = SoundSourceOf()) source->volume = currentState;
        GetEngine().SetListenerVolume(currentState);
    }

    void ToggleSound() {
        currentState = currentState == volumeOn ? volumeOff : volumeOn;
        SetSound();
    }

    void StartSound() {
        if (auto* source = SoundSourceOf()) source->Play();
    }

protected:
    explicit ToggleSoundFamily(std::string defaultTag) : soundObjectTag(std::move(defaultTag)) {}

    static core::ScriptClass<Member> Table(std::string name) {
        return core::ScriptClass<Member>(std::move(name))
            .Field("soundObjectTag", &Member::soundObjectTag)
            .Field("soundObject", &Member::soundObject)
            .Field("playerPref", &Member::playerPref)
            .Field("volumeOn", &Member::volumeOn)
            .Field("volumeOff", &Member::volumeOff)
            .Field("pictureOff", &Member::pictureOff)
            .Op("SetSound", &Member::SetSound)
            .Op("ToggleSound", &Member::ToggleSound)
            .Op("StartSound", &Member::StartSound);
    }

private:
    core::PictureRef pictureOn_;
    void FindSoundObject() {
        // An object on its way out counts as gone, as it will by the end of the frame.
        if (core::Object* o = soundObject.Get(); o && o->IsBeingRemoved()) soundObject = {};
        if (!soundObject && !soundObjectTag.empty()) soundObject = GetEngine().FindWithTag(soundObjectTag);
    }
    core::SoundSource* SoundSourceOf() const {
        core::Object* o = soundObject.Get();
        return o ? o->Get<core::SoundSource>() : nullptr;
    }
};

}  // namespace services
