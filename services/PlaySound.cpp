// The play-sound scripts of the quiz and the word game.
#include "services/PlaySound.hpp"

#include "services/DORPlaySound.hpp"
#include "services/ZEVPlaySound.hpp"

namespace services {

// Plays a script's clip as a one-shot on the sound source found through a tag. Both scripts share
// this lookup and repeat it for each play, so no source pointer is kept between plays. The Zevrana
// one first sets the source's pitch from a random draw; the Dorlune one leaves the pitch alone and
// also hooks itself to a button on its own object. Either stays silent when the tag, clip, object
// or source is missing.
core::SoundSource* TaggedSoundSource(core::Engine& engine, const std::string& tag) {
    if (tag.empty()) return nullptr;
    core::Object* o = engine.FindWithTag(tag).Get();
    return o ? o->Get<core::SoundSource>() : nullptr;
}

}  // namespace services

namespace Zevrana {

void ZEVPlaySound::PlaySound() {
    if (soundSourceTag.empty() || !sound) return;
    core::SoundSource* source = services::TaggedSoundSource(GetEngine(), soundSourceTag);
    // Leaving before the draw means a sound that cannot play uses up no random number and changes
    // no pitch.
    if (!source) return;
    // The pitch stays on the source for whatever it plays next.
    source->pitch = GetEngine().GetRandom().Range(pitchRange.x, pitchRange.y);
    source->PlayOneShot(sound);
}

const core::ScriptType& ZEVPlaySound::Type() {
    static const core::ScriptType type = core::ScriptClass<ZEVPlaySound>("ZEVPlaySound")
                                             .Field("sound", &ZEVPlaySound::sound)
                                             .Field("soundSourceTag", &ZEVPlaySound::soundSourceTag)
                                             .Field("playOnStart", &ZEVPlaySound::playOnStart)
                                             .Field("pitchRange", &ZEVPlaySound::pitchRange)
                                             .Build();
    return type;
}

}  // namespace Zevrana

namespace Dorlune {

void DORPlaySound::OnSceneStart() {
    if (auto* button = GetObject().Get<core::Button>()) {
        // The listener holds a reference, not `this`, and looks up object and script again at each
        // click, so a click after either is gone does nothing. It is added without reading
        // playOnClick.
        core::ObjectRef self = Self();
        button->AddListener([self] {
            if (core::Object* o = self.Get()) {
                if (auto* s = o->GetScript<DORPlaySound>()) s->PlaySound();
            }
        });
    }
}

void DORPlaySound::PlaySound() {
    if (soundSourceTag.empty() || !sound) return;
    if (core::SoundSource* source = services::TaggedSoundSource(GetEngine(), soundSourceTag)) {
        source->PlayOneShot(sound);
    }
}

const core::ScriptType& DORPlaySound::Type() {
    // Built once, on the first call. The Op entry is what lets another object's button run
    // PlaySound by name.
    static const core::ScriptType type = core::ScriptClass<DORPlaySound>("DORPlaySound")
                                             .Field("sound", &DORPlaySound::sound)
                                             .Field("playOnStart", &DORPlaySound::playOnStart)
                                             .Field("playOnClick", &DORPlaySound::playOnClick)
                                             .Field("soundSourceTag", &DORPlaySound::soundSourceTag)
                                             .Op("PlaySound", &DORPlaySound::PlaySound)
                                             .Build();
    return type;
}

}  // namespace Dorlune
