// The level-select script of the picture matching levels.
#pragma once

#include "progress/LevelScriptFamily.hpp"

class LevelScriptGambar : public progress::LevelScriptFamily<LevelScriptGambar> {
public:
    static const core::ScriptType& Type();
    // The level scenes, in the order of the buttons.
    static constexpr const char* kLevels[] = {
        "QB_GameGambar",
        "QB_GameGambar2",
        "QB_GameGambar3",
        "QB_GameGambar4",
        "QB_GameGambar5",
    };
    static constexpr progress::LevelLadder kLadder{"LevelScriptGambar", kLevels, 1500.0f};
    void OnSceneStart() override;
};
