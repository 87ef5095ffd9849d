// The level-select script of the true-or-false quiz levels.
#include "progress/LevelScriptTF.hpp"

void LevelScriptTF::OnSceneStart() {
    LevelScriptFamily::OnSceneStart();
    UnlockTest();
}

const core::ScriptType& LevelScriptTF::Type() {
    static const core::ScriptType type = core::ScriptClass<LevelScriptTF>("LevelScriptTF").Build();
    return type;
}
