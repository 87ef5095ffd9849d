// What the read-aloud scripts share: the setting, the label's shown text, the speaker's look.
#include "services/ReadAloudFamily.hpp"

#include <algorithm>
#include <vector>

namespace services {

namespace {

// The objects from o's root down to o.
std::vector<const core::Object*> Chain(const core::Object* o) {
    std::vector<const core::Object*> chain;
    for (; o; o = o->Parent()) chain.push_back(o);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

// Where a root comes in the drawing: the scene's roots, then those kept across scenes.
std::size_t RootOrder(const core::World& world, const core::Object* root) {
    const auto& scene = world.SceneRoots();
    if (auto it = std::find(scene.begin(), scene.end(), root); it != scene.end()) return static_cast<std::size_t>(it - scene.begin());
    const auto& kept = world.Survivors();
    auto it = std::find(kept.begin(), kept.end(), root);
    return scene.size() + static_cast<std::size_t>(it - kept.begin());
}

// True when `over` is drawn after `label` and is not part of it, nor holds it.
bool DrawnOver(const core::World& world, const core::Object& over, const core::Object& label) {
    const auto a = Chain(&over);
    const auto b = Chain(&label);
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    if (i == a.size() || i == b.size()) return false;  // one holds the other
    if (i == 0) return RootOrder(world, a[0]) > RootOrder(world, b[0]);
    return a[i]->SiblingIndex() > b[i]->SiblingIndex();
}

// A screen laid over the label where it stands (a start, pause or end screen): what a finger
// would touch there is drawn over it.
bool Covered(core::Engine& engine, const core::Object& label) {
    core::Vec2 centre{0, 0};
    for (core::Vec2 corner : label.WorldCorners()) centre = centre + corner * 0.25f;
    const core::Object* hit = engine.HitTest(centre);
    return hit && DrawnOver(engine.GetWorld(), *hit, label);
}

}  // namespace

bool ReadsNewTextAloud(core::Engine& engine, const std::string& pref) {
    return engine.Prefs().GetFloat(pref, 0.0f) >= 0.5f;
}

std::string ShownText(core::Engine& engine, const core::Object& label) {
    const auto* text = label.Get<core::Text>();
    if (!text || !text->enabled || !label.ActiveInHierarchy() || label.IsBeingRemoved()) return {};
    if (Covered(engine, label)) return {};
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
