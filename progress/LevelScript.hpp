// The level-select script of the word levels.
#pragma once

#include "progress/LevelScriptFamily.hpp"

class LevelScript : public progress::LevelScriptFamily<LevelScript> {
public:
    static const core::ScriptType& Type();
    // The level scenes, in the order of the buttons.
    static constexpr const char* kLevels[] = {
        "QB_GameWord",
        "QB_GameWord2",
        "QB_GameWord3",
        "QB_GameWord4",
        "QB_GameWord5",
        "QB_GameWord6",
        "QB_GameWord7",
        "QB_GameWord8",
        "QB_GameWord9",
        "QB_GameWord10",
    };
    static constexpr progress::LevelLadder kLadder{"LevelScript", kLevels, 1000.0f};
    void OnSceneStart() override;
};
