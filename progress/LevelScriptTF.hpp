// The level-select script of the true-or-false quiz levels.
#pragma once

#include "progress/LevelScriptFamily.hpp"

class LevelScriptTF : public progress::LevelScriptFamily<LevelScriptTF> {
public:
    static const core::ScriptType& Type();
    // The level scenes, in the order of the buttons; its last level is the category wheel.
    static constexpr const char* kLevels[] = {
        "QB_Game1",
        "QB_Game2",
        "QB_Game3",
        "QB_Game4",
        "QB_Game5",
        "QB_Game6",
        "QB_Game7",
        "QB_Game8",
        "QB_Game9",
        "QB_GameKategori",
    };
    static constexpr progress::LevelLadder kLadder{"LevelScriptTF", kLevels, 900.0f};
    void OnSceneStart() override;
};
