// The level-select script of the picture matching levels.
#pragma once

#include "progress/LevelScriptFamily.hpp"

class LevelScriptGambar : public progress::LevelScriptFamily<LevelScriptGambar, 5, 1500, 4> {
public:
    static const core::ScriptType& Type();
    static constexpr progress::UnlockKey kKeys[] = {
        {"QB_GameGambar4HighScore", 4},
        {"QB_GameGambar3HighScore", 3},
        {"QB_GameGambar2HighScore", 2},
        {"QB_GameGambarHighScore", 1},
    };
    void OnSceneStart() override;
};
