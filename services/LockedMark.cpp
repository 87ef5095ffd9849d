/*
 * Each frame compares the mark's active state with the button's interactable flag and switches the
 * mark only when the two disagree.
 */
#include "services/LockedMark.hpp"

#include "core/ScriptSteps.hpp"

void LockedMark::OnFrame() {
    const core::Button* button = GetObject().Get<core::Button>();
    // An object without a Button counts as unlocked, so its mark is hidden.
    const bool locked = button && !button->interactable;
    if (core::Object* m = mark.Get(); m && m->ActiveSelf() != locked) m->SetActive(locked);
}

const core::ScriptType& LockedMark::Type() {
    static const core::ScriptType type =
        core::ScriptClass<LockedMark>("LockedMark").Field("mark", &LockedMark::mark).Build();
    return type;
}
