// The level-select script of the word levels.
#include "progress/LevelScript.hpp"

void LevelScript::OnSceneStart() {
    LevelScriptFamily::OnSceneStart();
    UnlockTest();
}

const core::ScriptType& LevelScript::Type() {
    static const core::ScriptType type = core::ScriptClass<LevelScript>(std::string(kLadder.name)).Build();
    return type;
}
