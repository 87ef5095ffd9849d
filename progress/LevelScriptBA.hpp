// The level-select script of the sentence levels; it tests on every frame.
#pragma once

#include "progress/LevelScriptFamily.hpp"

class LevelScriptBA : public progress::LevelScriptFamily<LevelScriptBA, 10, 1000, 9> {
public:
    static const core::ScriptType& Type();
    static constexpr progress::UnlockKey kKeys[] = {
        {"QB_GameWordBA9HighScore", 9},
        {"QB_GameWordBA8HighScore", 8},
        {"QB_GameWordBA7HighScore", 7},
        {"QB_GameWordBA6HighScore", 6},
        {"QB_GameWordBA5HighScore", 5},
        {"QB_GameWordBA4HighScore", 4},
        {"QB_GameWordBA3HighScore", 3},
        {"QB_GameWordBA2HighScore", 2},
        {"QB_GameWordBAHighScore", 1},
    };
    void OnSceneStart() override;
    void OnFrame() override { UnlockTest(); }
};
