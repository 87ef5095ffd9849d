// The selection keeper, written once for the three games: selects a menu's control when the menu
// is shown, remembers what was selected before, and can hold on to its control for keyboard and
// gamepad players.
#pragma once

#include "core/Engine.hpp"

namespace services {

template <class Member>
class SelectButtonFamily : public core::Script {
public:
    core::ObjectRef selectedButton;
    core::ObjectRef previousButton;  // run-time state: no scene sets it
    bool forceSelect = false;

    void OnEnable() override {
        core::Selection* selection = GetEngine().CurrentSelection();
        if (!selection) return;
        previousButton = selection->Selected();
        if (selectedButton) selection->SetSelected(selectedButton);
    }

    void OnFrame() override {
        if (!forceSelect) return;
        core::Selection* selection = GetEngine().CurrentSelection();
        // A click on empty space drops the selection, and a gamepad player would be left with
        // nothing to move from.
        if (selection && !selection->Selected()) selection->SetSelected(selectedButton);
    }

    void RevertSelection() {
        if (core::Selection* selection = GetEngine().CurrentSelection()) selection->SetSelected(previousButton);
    }

protected:
    SelectButtonFamily() = default;

    static core::ScriptClass<Member> Table(std::string name) {
        return core::ScriptClass<Member>(std::move(name))
            .Field("selectedButton", &Member::selectedButton)
            .Field("forceSelect", &Member::forceSelect)
            .Op("RevertSelection", &Member::RevertSelection);
    }
};

}  // namespace services
