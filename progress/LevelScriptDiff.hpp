// The level-select script of the opposite-meaning matching levels.
#pragma once

#include "progress/LevelScriptFamily.hpp"

class LevelScriptDiff : public progress::LevelScriptFamily<LevelScriptDiff> {
public:
    static const core::ScriptType& Type();
    // The level scenes, in the order of the buttons.
    static constexpr const char* kLevels[] = {
        "QB_GameTextTextD",
        "QB_GameTextTextD2",
        "QB_GameTextTextD3",
        "QB_GameTextTextD4",
        "QB_GameTextTextD5",
    };
    static constexpr progress::LevelLadder kLadder{"LevelScriptDiff", kLevels, 1500.0f};
    void OnSceneStart() override;
};
