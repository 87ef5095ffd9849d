// The back key of a screen: the Cancel input (Escape, a phone's back key, a pad's B button)
// clicks the first of the listed buttons that is shown, can be clicked and is not covered by
// another screen, as a tap on it would, sound and delay included. A screen lists its way back, or its pause button first and the
// buttons that leave its pause and end screens before it.
#pragma once

#include <vector>

#include "core/Engine.hpp"

class CancelButtons : public core::Script {
public:
    static const core::ScriptType& Type();

    std::vector<core::ObjectRef> buttons;
    // On a first screen: when none of the buttons is in reach, the key leaves the app.
    bool quitWhenNone = false;

    void OnFrame() override;
};
