// Clips played by name and the score lines of end screens, for the game scripts.
#include "core/ScriptSteps.hpp"

#include "core/NumberText.hpp"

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

void ShowScoreAndBest(Engine& engine, Object* scoreLabel, Object* bestLabel, float score, float& highScore) {
    SetLabel(scoreLabel, "Skor " + FormatNumber(score));
    StoreBestScore(engine, score, highScore);
    SetLabel(bestLabel, "Skor Tertinggi " + FormatNumber(highScore));
}

}  // namespace core
