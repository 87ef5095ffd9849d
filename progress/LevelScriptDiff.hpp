// The level-select script of the opposite-meaning matching levels.
#pragma once

#include "progress/LevelScriptFamily.hpp"

class LevelScriptDiff : public progress::LevelScriptFamily<LevelScriptDiff, 5, 1500, 4> {
public:
    static const core::ScriptType& Type();
    static constexpr progress::UnlockKey kKeys[] = {
        {"QB_GameTextTextD4HighScore", 4},
        {"QB_GameTextTextD3HighScore", 3},
        {"QB_GameTextTextD2HighScore", 2},
        {"QB_GameTextTextDHighScore", 1},
    };
    void OnSceneStart() override;
};
