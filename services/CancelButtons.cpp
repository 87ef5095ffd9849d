#include "services/CancelButtons.hpp"

void CancelButtons::OnFrame() {
    core::Engine& engine = GetEngine();
    if (!engine.GetInput().GetButtonDown("Cancel")) return;
    for (const core::ObjectRef& ref : buttons) {
        core::Object* o = ref.Get();
        core::Button* button = o ? o->Get<core::Button>() : nullptr;
        // A button under a pause or end screen is out of a finger's reach, and of this key's.
        if (!button || !engine.Navigable(*o)) continue;
        button->Click(engine.GetLog());
        return;
    }
    if (quitWhenNone) engine.Quit();
}

const core::ScriptType& CancelButtons::Type() {
    static const core::ScriptType type =
        core::ScriptClass<CancelButtons>("CancelButtons")
                                             .Field("buttons", &CancelButtons::buttons)
                                             .Field("quitWhenNone", &CancelButtons::quitWhenNone)
                                             .Build();
    return type;
}
