// What the read-aloud scripts share: the setting, the label's shown text, the speaker's look.
#include "services/ReadAloudFamily.hpp"

namespace services {

bool ReadsNewTextAloud(core::Engine& engine, const std::string& pref) {
    return engine.Prefs().GetFloat(pref, 0.0f) >= 0.5f;
}

std::string ShownText(const core::Object& label) {
    const auto* text = label.Get<core::Text>();
    if (!text || !text->enabled || !label.ActiveInHierarchy() || label.IsBeingRemoved()) return {};
    return text->text;
}

void ShowDimmed(core::Object& button, bool dimmed) {
    if (auto* image = button.Get<core::Image>()) image->color.a = dimmed ? 0.5f : 1.0f;
}

void ShowSpeaker(core::Object& label, core::ObjectRef speaker, core::SpeechVerdict verdict) {
    core::Object* button = speaker.Get();
    if (!button) return;
    const bool there = verdict == core::SpeechVerdict::Said || verdict == core::SpeechVerdict::Muted;
    ShowDimmed(*button, verdict == core::SpeechVerdict::Muted);
    bool holdsLabel = false;
    for (const core::Object* o = &label; o && !holdsLabel; o = o->Parent()) holdsLabel = o == button;
    if (!holdsLabel && button->ActiveSelf() != there) button->SetActive(there);
}

}  // namespace services
