// Every script class that the app's scene files may name.
#include "app/Scripts.hpp"

#include "matching/Register.hpp"
#include "progress/Register.hpp"
#include "quiz/Register.hpp"
#include "services/RegisterAdverts.hpp"
#include "services/RegisterNavigationAndSound.hpp"
#include "services/RegisterSelectionAndAnimation.hpp"
#include "words/Register.hpp"

namespace app {

// Hands the one registry to each module in turn, the services first. A new module needs its header
// included above and its own call here before scene files can name its scripts.
void RegisterScripts(core::ScriptRegistry& registry) {
    services::RegisterNavigationAndSound(registry);
    services::RegisterSelectionAndAnimation(registry);
    services::RegisterAdverts(registry);
    progress::RegisterScripts(registry);
    Zevrana::RegisterScripts(registry);
    Dorlune::RegisterScripts(registry);
    Kuvesta::RegisterScripts(registry);
}

}  // namespace app
