// What the read-aloud scripts share: the setting, the label's shown text, the speaker's look.
#include "services/ReadAloudFamily.hpp"

#include <algorithm>
#include <vector>

namespace services {

namespace {

// Takes a pointer's hit at the point, as Engine::HitTest counts one.
bool TakesHit(const core::Object& o, core::Vec2 point) {
    const auto* image = o.Get<core::Image>();
    const auto* text = o.Get<core::Text>();
    const bool target = (image && image->enabled && image->raycastTarget) || (text && text->enabled && text->raycastTarget);
    return target && o.ContainsPoint(point);
}

// Something shown of `root`'s tree (itself shown) takes a hit at the point.
bool TreeTakesHit(const core::Object& root, core::Vec2 point) {
    std::vector<const core::Object*> stack{&root};
    while (!stack.empty()) {
        const core::Object* o = stack.back();
        stack.pop_back();
        if (o->IsBeingRemoved()) continue;
        if (TakesHit(*o, point)) return true;
        for (const core::Object* child : o->Children()) {
            if (child->ActiveSelf()) stack.push_back(child);
        }
    }
    return false;
}

// A screen laid over the label where it stands (a start, pause or end screen): something drawn
// after it, and not part of it, takes a finger's touch there. Only what is drawn later is looked
// at, and hidden trees are passed by whole.
bool Covered(core::Engine& engine, const core::Object& label) {
    core::Vec2 centre{0, 0};
    for (core::Vec2 corner : label.WorldCorners()) centre = centre + corner * 0.25f;
    const core::World& world = engine.GetWorld();
    std::vector<const core::Object*> roots(world.SceneRoots().begin(), world.SceneRoots().end());
    roots.insert(roots.end(), world.Survivors().begin(), world.Survivors().end());
    for (const core::Object* at = &label; at; at = at->Parent()) {
        const std::vector<core::Object*>* siblings = at->Parent() ? &at->Parent()->Children() : nullptr;
        auto later = [&](const auto& list) {
            auto it = std::find(list.begin(), list.end(), at);
            if (it == list.end()) return false;
            for (++it; it != list.end(); ++it) {
                if ((*it)->ActiveSelf() && TreeTakesHit(**it, centre)) return true;
            }
            return false;
        };
        if (siblings ? later(*siblings) : later(roots)) return true;
    }
    return false;
}

}  // namespace

bool ReadsNewTextAloud(core::Engine& engine, const std::string& pref) {
    return engine.Prefs().GetFloat(pref, 0.0f) >= 0.5f;
}

const std::string& ShownText(core::Engine& engine, const core::Object& label, bool coverHides) {
    static const std::string kNothing;
    const auto* text = label.Get<core::Text>();
    if (!text || !text->enabled || !label.ActiveInHierarchy() || label.IsBeingRemoved()) return kNothing;
    if (coverHides && Covered(engine, label)) return kNothing;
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
