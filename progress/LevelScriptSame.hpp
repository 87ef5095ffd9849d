// The level-select script of the same-meaning matching levels.
#pragma once

#include "progress/LevelScriptFamily.hpp"

class LevelScriptSame : public progress::LevelScriptFamily<LevelScriptSame, 5, 1500, 4> {
public:
    static const core::ScriptType& Type();
    static constexpr progress::UnlockKey kKeys[] = {
        {"QB_GameTextText4HighScore", 4},
        {"QB_GameTextText3HighScore", 3},
        {"QB_GameTextText2HighScore", 2},
        {"QB_GameTextTextHighScore", 1},
    };
    void OnSceneStart() override;
};
