// The shared timer of the game screens.
#include "services/GameTimer.hpp"

#include "core/NumberText.hpp"

namespace services {

void FindTimer(core::Engine& engine, core::ObjectRef& timerIcon, core::Ref<core::Image>& timerBar,
               core::Ref<core::Text>& timerText) {
    core::ObjectRef icon = engine.Find("TimerIcon");
    // Returning before the first assignment leaves the caller's handles as they were.
    if (!icon) return;
    timerIcon = icon;
    if (core::ObjectRef bar = engine.Find("TimerIcon/Bar")) timerBar = core::Ref<core::Image>(bar);
    if (core::ObjectRef text = engine.Find("TimerIcon/Text")) timerText = core::Ref<core::Text>(text);
}

void ShowTimeLeft(const core::Ref<core::Image>& timerBar, const core::Ref<core::Text>& timerText, float timeLeft,
                  float fullTime) {
    // Testing the full time first avoids a division by zero. The quotient is not limited here:
    // 19.5 of 20 hands 0.975 to SetFillAmount, and -3 of 20 hands it -0.15.
    if (core::Image* bar = timerBar.Get()) bar->SetFillAmount(fullTime > 0.0f ? timeLeft / fullTime : 0.0f);
    if (core::Text* text = timerText.Get()) text->text = core::FormatWhole(timeLeft);
}

void PlayTimeUp(core::ObjectRef timerIcon) {
    if (!timerIcon) return;
    // An icon without a player is passed over.
    if (auto* player = timerIcon->Get<core::AnimationPlayer>()) player->Play();
}

}  // namespace services
