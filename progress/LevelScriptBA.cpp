// The level-select script of the sentence levels; it tests on every frame.
#include "progress/LevelScriptBA.hpp"

void LevelScriptBA::OnSceneStart() {
    LevelScriptFamily::OnSceneStart();
}

const core::ScriptType& LevelScriptBA::Type() {
    static const core::ScriptType type = core::ScriptClass<LevelScriptBA>(std::string(kLadder.name)).Build();
    return type;
}
