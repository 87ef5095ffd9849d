// The level-select script of the word levels.
#pragma once

#include "progress/LevelScriptFamily.hpp"

class LevelScript : public progress::LevelScriptFamily<LevelScript, 10, 1000, 9> {
public:
    static const core::ScriptType& Type();
    static constexpr progress::UnlockKey kKeys[] = {
        {"QB_GameWord9HighScore", 9},
        {"QB_GameWord8HighScore", 8},
        {"QB_GameWord7HighScore", 7},
        {"QB_GameWord6HighScore", 6},
        {"QB_GameWord5HighScore", 5},
        {"QB_GameWord4HighScore", 4},
        {"QB_GameWord3HighScore", 3},
        {"QB_GameWord2HighScore", 2},
        {"QB_GameWordHighScore", 1},
    };
    void OnSceneStart() override;
};
