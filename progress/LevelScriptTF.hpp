// The level-select script of the true-or-false quiz levels.
#pragma once

#include "progress/LevelScriptFamily.hpp"

class LevelScriptTF : public progress::LevelScriptFamily<LevelScriptTF, 10, 900, 9> {
public:
    static const core::ScriptType& Type();
    static constexpr progress::UnlockKey kKeys[] = {
        {"QB_Game9HighScore", 9},
        {"QB_Game8HighScore", 8},
        {"QB_Game7HighScore", 7},
        {"QB_Game6HighScore", 6},
        {"QB_Game5HighScore", 5},
        {"QB_Game4HighScore", 4},
        {"QB_Game3HighScore", 3},
        {"QB_Game2HighScore", 2},
        {"QB_Game1HighScore", 1},
    };
    void OnSceneStart() override;
};
