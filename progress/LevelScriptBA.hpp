// The level-select script of the sentence levels; it tests on every frame.
#pragma once

#include "progress/LevelScriptFamily.hpp"

class LevelScriptBA : public progress::LevelScriptFamily<LevelScriptBA> {
public:
    static const core::ScriptType& Type();
    // The level scenes, in the order of the buttons.
    static constexpr const char* kLevels[] = {
        "QB_GameWordBA",
        "QB_GameWordBA2",
        "QB_GameWordBA3",
        "QB_GameWordBA4",
        "QB_GameWordBA5",
        "QB_GameWordBA6",
        "QB_GameWordBA7",
        "QB_GameWordBA8",
        "QB_GameWordBA9",
        "QB_GameWordBA10",
    };
    static constexpr progress::LevelLadder kLadder{"LevelScriptBA", kLevels, 1000.0f};
    void OnSceneStart() override;
    void OnFrame() override { UnlockTest(); }
};
