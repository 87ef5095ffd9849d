// The matching game's scripts, for scene files.
#include "matching/Register.hpp"

#include "matching/KUVGameController.hpp"
#include "matching/KUVPairsImageText.hpp"
#include "matching/KUVPairsTextText.hpp"

namespace Kuvesta {

void RegisterScripts(core::ScriptRegistry& registry) {
    registry.Add(KUVGameController::Type());
    registry.Add(KUVPairsImageText::Type());
    registry.Add(KUVPairsTextText::Type());
}

}  // namespace Kuvesta
