// The back key: releasing Escape (the device's back key) quits the app from this screen.
#pragma once

#include "core/Engine.hpp"

class HandlingBack : public core::Script {
public:
    static const core::ScriptType& Type();

    void OnFrame() override {
        if (GetEngine().GetInput().GetKeyUp("Escape")) GetEngine().Quit();
    }
};
