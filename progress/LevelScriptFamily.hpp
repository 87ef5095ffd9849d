// The level-select scripts, written once: each opens the buttons of the levels up to the one
// after the highest level whose stored best score reaches its threshold. A button's child "Lock"
// (a padlock) shows while its level is not open.
#pragma once

#include <array>
#include <span>
#include <string>

#include "core/Engine.hpp"

namespace progress {

// One key of the list and how many buttons, from Button2, it opens.
struct UnlockKey {
    const char* key;
    int opens;
};

// What every level-select script has, whatever its screen: the keys it reads, the score that
// opens a key's buttons, and the names of its buttons. The content checks ask it.
class LevelSelect : public core::Script {
public:
    std::int32_t levelScore;

    // The keys, from the highest level down; the screen has a button more than keys.
    virtual std::span<const UnlockKey> Keys() const = 0;
    // Whether a stored best score opens the buttons of its key, on a screen of this threshold.
    static bool Opens(float bestScore, std::int32_t levelScore) { return bestScore >= static_cast<float>(levelScore); }
    bool Opens(float bestScore) const { return Opens(bestScore, levelScore); }
    // Button n of the screen, found by this name: Button1 is always open.
    static std::string ButtonName(int n) { return "Button" + std::to_string(n); }

protected:
    explicit LevelSelect(std::int32_t threshold) : levelScore(threshold) {}
};

template <class Member, int LastButton, int Threshold, std::size_t KeyCount>
class LevelScriptFamily : public LevelSelect {
public:
    std::array<core::Ref<core::Button>, LastButton - 1> buttons;  // Button2 onward

    LevelScriptFamily() : LevelSelect(Threshold) {}

    std::span<const UnlockKey> Keys() const override { return Member::kKeys; }

    void OnSceneStart() override {
        for (int n = 2; n <= LastButton; ++n) {
            buttons[static_cast<std::size_t>(n - 2)] = core::Ref<core::Button>(GetEngine().Find(ButtonName(n)));
        }
        for (const auto& b : buttons) ShowLock(b, b && !b->interactable);
    }

    // The first key, from the highest level down, that reaches the threshold opens its buttons.
    void UnlockTest() {
        for (const UnlockKey& k : Member::kKeys) {
            if (Opens(GetEngine().Prefs().GetFloat(k.key, 0.0f))) {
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
