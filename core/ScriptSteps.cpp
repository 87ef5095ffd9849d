// Clips played by name, for the game scripts.
#include "core/ScriptSteps.hpp"

namespace core {

void PlayClipOn(ObjectRef target, const ClipRef& clip, bool queued) {
    Object* o = target.Get();
    if (!o || !clip) return;
    auto* player = o->Get<AnimationPlayer>();
    if (!player) return;
    const std::string name = ClipStateName(clip.key);
    if (!player->State(name)) player->AddClip(o->GetEngine().GetResources().Clip(clip.key));
    if (queued) {
        player->PlayQueued(name);
    } else {
        player->Play(name);
    }
}

}  // namespace core
