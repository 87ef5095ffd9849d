// A padlock on a button that cannot be pressed yet (a level not opened): `mark` shows while the
// button is not interactable, on every frame, so it goes as soon as the level opens.
#pragma once

#include "core/Engine.hpp"

class LockedMark : public core::Script {
public:
    static const core::ScriptType& Type();

    core::ObjectRef mark;

    void OnFrame() override;
};
