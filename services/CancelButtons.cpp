#include "services/CancelButtons.hpp"

void CancelButtons::OnFrame() {
    core::Engine& engine = GetEngine();
    if (!engine.GetInput().GetButtonDown("Cancel")) return;
    for (const core::ObjectRef& ref : buttons) {
        core::Object* o = ref.Get();
        if (!o || !o->ActiveInHierarchy()) continue;
        core::Button* button = o->Get<core::Button>();
        if (!button || !button->CanBeClicked()) continue;
        // A button under a pause or end screen is out of a finger's reach, and of this key's.
        const auto corners = o->WorldCorners();
        core::Vec2 centre{0, 0};
        for (const core::Vec2& c : corners) centre = centre + c * 0.25f;
        if (engine.ButtonAt(centre) != o) continue;
        button->Click(engine.GetLog());
        return;
    }
}

const core::ScriptType& CancelButtons::Type() {
    static const core::ScriptType type =
        core::ScriptClass<CancelButtons>("CancelButtons").Field("buttons", &CancelButtons::buttons).Build();
    return type;
}
