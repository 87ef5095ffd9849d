// The level-select script of the picture matching levels.
#include "progress/LevelScriptGambar.hpp"

void LevelScriptGambar::OnSceneStart() {
    LevelScriptFamily::OnSceneStart();
    UnlockTest();
}

const core::ScriptType& LevelScriptGambar::Type() {
    static const core::ScriptType type = core::ScriptClass<LevelScriptGambar>(std::string(kLadder.name)).Build();
    return type;
}
