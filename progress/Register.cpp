// The level-select, progress, high-score, back-key and profile scripts, for scene files.
#include "progress/Register.hpp"

#include "progress/HandlingBack.hpp"
#include "progress/HighScore.hpp"
#include "progress/LevelScript.hpp"
#include "progress/LevelScriptBA.hpp"
#include "progress/LevelScriptDiff.hpp"
#include "progress/LevelScriptGambar.hpp"
#include "progress/LevelScriptSame.hpp"
#include "progress/LevelScriptTF.hpp"
#include "progress/ProfileScreen.hpp"
#include "progress/ProgressRow.hpp"

namespace progress {

// Hands the registry the type description of each script here, so that scene files can name them.
// It has to run before a scene that uses one is loaded.
void RegisterScripts(core::ScriptRegistry& registry) {
    registry.Add(LevelScript::Type());
    registry.Add(LevelScriptBA::Type());
    registry.Add(LevelScriptTF::Type());
    registry.Add(LevelScriptSame::Type());
    registry.Add(LevelScriptDiff::Type());
    registry.Add(LevelScriptGambar::Type());
    registry.Add(ProgressRow::Type());
    registry.Add(HighScore::Type());
    registry.Add(HandlingBack::Type());
    registry.Add(ProfileScreen::Type());
    // ChildBadge has no include named after it: its declaration arrives through another header, so
    // an include that looks unneeded may be the one.
    registry.Add(ChildBadge::Type());
}

}  // namespace progress
