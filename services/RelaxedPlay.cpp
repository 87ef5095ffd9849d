// Relaxed play: the setting and the timer that shows it.
#include "services/RelaxedPlay.hpp"

#include "core/ScriptSteps.hpp"

namespace services {

bool RelaxedPlayOn(core::Engine& engine) { return engine.Prefs().GetFloat(kRelaxedPlayKey, 0.0f) == 1.0f; }

void SetRelaxedPlay(core::Engine& engine, bool on) { engine.Prefs().SetFloat(kRelaxedPlayKey, on ? 1.0f : 0.0f); }

// The three parts are independent: a missing bar, label or icon is skipped and the others are
// still set. Nothing here hides the sign again.
void ShowRelaxedTimer(core::ObjectRef timerIcon, const core::Ref<core::Image>& timerBar,
                      const core::Ref<core::Text>& timerText) {
    if (core::Image* bar = timerBar.Get()) bar->SetFillAmount(1.0f);
    if (core::Text* text = timerText.Get(); text && !text->text.empty()) text->text.clear();
    if (core::Object* icon = timerIcon.Get()) {
        if (core::Object* sign = icon->Find("Santai")) sign->SetActive(true);
    }
}

}  // namespace services
