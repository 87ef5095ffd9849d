// The level-select script of the opposite-meaning matching levels.
#include "progress/LevelScriptDiff.hpp"

void LevelScriptDiff::OnSceneStart() {
    LevelScriptFamily::OnSceneStart();
    UnlockTest();
}

const core::ScriptType& LevelScriptDiff::Type() {
    static const core::ScriptType type = core::ScriptClass<LevelScriptDiff>(std::string(kLadder.name)).Build();
    return type;
}
