// The level-select script of the same-meaning matching levels.
#pragma once

#include "progress/LevelScriptFamily.hpp"

class LevelScriptSame : public progress::LevelScriptFamily<LevelScriptSame> {
public:
    static const core::ScriptType& Type();
    // The level scenes, in the order of the buttons.
    static constexpr const char* kLevels[] = {
        "QB_GameTextText",
        "QB_GameTextText2",
        "QB_GameTextText3",
        "QB_GameTextText4",
        "QB_GameTextText5",
    };
    static constexpr progress::LevelLadder kLadder{"LevelScriptSame", kLevels, 1500.0f};
    void OnSceneStart() override;
};
