// The level-select scripts, written once: each opens the buttons of the levels its ladder says
// are open (progress::OpenLevels), Button1 being level 1. A button's child "Lock" (a padlock)
// shows while its level is not open.
#pragma once

#include <string>
#include <vector>

#include "core/Engine.hpp"
#include "progress/LevelLadder.hpp"

namespace progress {

// What every level-select script has, whatever its screen: its ladder, and the names of its
// buttons. The content checks ask it.
class LevelSelect : public core::Script {
public:
    virtual const LevelLadder& Ladder() const = 0;
    // Button n of the screen, found by this name: Button1 is always open.
    static std::string ButtonName(std::size_t n) { return "Button" + std::to_string(n); }
};

// Member: the script class, with its ladder as `static constexpr LevelLadder kLadder`.
template <class Member>
class LevelScriptFamily : public LevelSelect {
public:
    const LevelLadder& Ladder() const override { return Member::kLadder; }

    std::vector<core::Ref<core::Button>> buttons;  // Button2 onward

    void OnSceneStart() override {
        buttons.clear();
        for (std::size_t n = 2; n <= Member::kLadder.levels.size(); ++n) {
            buttons.emplace_back(GetEngine().Find(ButtonName(n)));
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
