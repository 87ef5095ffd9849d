// The level-select script of the true-or-false quiz levels.
#include "progress/LevelScriptTF.hpp"

void LevelScriptTF::OnSceneStart() {
    LevelScriptFamily::OnSceneStart();
    UnlockTest();
}

const core::ScriptType& LevelScriptTF::Type() {
    static const core::ScriptType type = core::ScriptClass<LevelScriptTF>(std::string(kLadder.name)).Build();
    return type;
}
