// A label or mark on something that turns (the category wheel's slices): it turns half a turn
// about its centre whenever it would read upside down, so that it never does; a `level` one
// (a tick) stays level whatever turns under it.
#pragma once

#include "core/Engine.hpp"

class UprightLabel : public core::Script {
public:
    static const core::ScriptType& Type();

    bool level = false;

    void OnFrame() override;
};
