// The level-select scripts, written once: each opens the buttons of the levels its ladder says
// are open (progress::OpenLevels), Button1 being level 1. A button's child "Lock" (a padlock)
// shows while its level is not open.
#pragma once

#include <string>
#include <vector>

#include "core/Engine.hpp"
#include "progress/LevelLadder.hpp"

namespace progress {

// Member: the script class, with its ladder as `static constexpr LevelLadder kLadder`.
template <class Member>
class LevelScriptFamily : public core::Script {
public:
    std::vector<core::Ref<core::Button>> buttons;  // Button2 onward

    void OnSceneStart() override {
        buttons.clear();
        for (std::size_t n = 2; n <= Member::kLadder.levels.size(); ++n) {
            buttons.emplace_back(GetEngine().Find("Button" + std::to_string(n)));
        }
        for (const auto& b : buttons) ShowLock(b, b && !b->interactable);
    }

    // Opens the buttons of the open levels; a button the scene made interactable stays so.
    void UnlockTest() {
        const int open = OpenLevels(GetEngine().Prefs(), Member::kLadder);
        for (int n = 2; n <= open; ++n) {
            const auto& button = buttons[static_cast<std::size_t>(n - 2)];
            if (auto* b = button.Get()) b->interactable = true;
            ShowLock(button, false);
        }
    }

private:
    static void ShowLock(const core::Ref<core::Button>& button, bool locked) {
        if (core::Object* o = button.GetObject().Get()) {
            if (core::Object* lock = o->Find("Lock"); lock && lock->ActiveSelf() != locked) lock->SetActive(locked);
        }
    }
};

}  // namespace progress
