// Small steps that the game scripts share: labels, showing and hiding, one-shot sounds, clips
// played by name and easing towards a target.
#pragma once

#include <string>

#include "core/Engine.hpp"
#include "core/Object.hpp"

namespace core {

// Sets the text of an object's label; nothing when the object or its label is missing.
inline void SetLabel(Object* o, const std::string& text) {
    if (!o) return;
    if (auto* t = o->Get<Text>()) t->text = text;
}
inline void SetLabel(ObjectRef o, const std::string& text) { SetLabel(o.Get(), text); }

inline void SetShown(Object* o, bool shown) {
    if (o) o->SetActive(shown);
}
inline void SetShown(ObjectRef o, bool shown) { SetShown(o.Get(), shown); }

// A one-shot on the sound source of `source`, when both it and the clip are set.
inline void PlayOneShotOn(ObjectRef source, const SoundRef& clip) {
    if (!source || !clip) return;
    if (auto* s = source->Get<SoundSource>()) s->PlayOneShot(clip);
}

// Plays a clip by name on an object's animation player, first adding the clip to the player
// under its own name if the player has none of that name. `queued`: after what is playing.
void PlayClipOn(ObjectRef target, const ClipRef& clip, bool queued = false);

// v moved towards `target` by the fraction dt * rate of the way, the fraction kept in 0..1.
inline float Approach(float v, float target, float dt, float rate) {
    float t = dt * rate;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return v + (target - v) * t;
}

}  // namespace core
