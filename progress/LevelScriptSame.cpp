// The level-select script of the same-meaning matching levels.
#include "progress/LevelScriptSame.hpp"

void LevelScriptSame::OnSceneStart() {
    LevelScriptFamily::OnSceneStart();
    UnlockTest();
}

const core::ScriptType& LevelScriptSame::Type() {
    static const core::ScriptType type = core::ScriptClass<LevelScriptSame>(std::string(kLadder.name)).Build();
    return type;
}
