// The word game's scripts, for scene files.
#include "words/Register.hpp"

#include "words/DORGameController.hpp"
#include "words/DORWords.hpp"
#include "words/DORWordsWithHints.hpp"

namespace Dorlune {

void RegisterScripts(core::ScriptRegistry& registry) {
    registry.Add(DORGameController::Type());
    registry.Add(DORWords::Type());
    registry.Add(DORWordsWithHints::Type());
}

}  // namespace Dorlune
