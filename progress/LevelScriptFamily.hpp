// The level-select scripts, written once: each opens the buttons of the levels up to the one
// after the highest level whose stored best score reaches its threshold. A button's child "Lock"
// (a padlock) shows while its level is not open.
#pragma once

#include <array>
#include <string>

#include "core/Engine.hpp"

namespace progress {

// One key of the list and how many buttons, from Button2, it opens.
struct UnlockKey {
    const char* key;
    int opens;
};

template <class Member, int LastButton, int Threshold, std::size_t KeyCount>
class LevelScriptFamily : public core::Script {
public:
    std::array<core::Ref<core::Button>, LastButton - 1> buttons;  // Button2 onward
    std::int32_t levelScore = Threshold;

    void OnSceneStart() override {
        for (int n = 2; n <= LastButton; ++n) {
            buttons[static_cast<std::size_t>(n - 2)] =
                core::Ref<core::Button>(GetEngine().Find("Button" + std::to_string(n)));
        }
        for (const auto& b : buttons) ShowLock(b, b && !b->interactable);
    }

    // The first key, from the highest level down, that reaches the threshold opens its buttons.
    void UnlockTest() {
        for (const UnlockKey& k : Member::kKeys) {
            if (GetEngine().Prefs().GetFloat(k.key, 0.0f) >= static_cast<float>(levelScore)) {
                for (int i = 0; i < k.opens; ++i) {
                    const auto& button = buttons[static_cast<std::size_t>(i)];
                    if (auto* b = button.Get()) b->interactable = true;
                    ShowLock(button, false);
                }
                return;
            }
        }
    }

    static_assert(KeyCount == LastButton - 1);

private:
    static void ShowLock(const core::Ref<core::Button>& button, bool locked) {
        if (core::Object* o = button.GetObject().Get()) {
            if (core::Object* lock = o->Find("Lock"); lock && lock->ActiveSelf() != locked) lock->SetActive(locked);
        }
    }
};

}  // namespace progress
