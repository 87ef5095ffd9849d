// The navigation, pause, music, sound-toggle, relaxed-play toggle, play-sound and read-aloud
// scripts, for scene files.
#include "services/RegisterNavigationAndSound.hpp"

#include "services/CancelButtons.hpp"
#include "services/DORGlobalMusic.hpp"
#include "services/DORLoadLevel.hpp"
#include "services/DORPlaySound.hpp"
#include "services/DORReadAloud.hpp"
#include "services/DORToggleSound.hpp"
#include "services/KUVGlobalMusic.hpp"
#include "services/KUVLoadLevel.hpp"
#include "services/KUVReadAloud.hpp"
#include "services/KUVToggleSound.hpp"
#include "services/RelaxedPlayToggle.hpp"
#include "services/ZEVGlobalMusic.hpp"
#include "services/ZEVLoadLevel.hpp"
#include "services/ZEVPause.hpp"
#include "services/ZEVPlaySound.hpp"
#include "services/ZEVReadAloud.hpp"
#include "services/ZEVReadAloudToggle.hpp"
#include "services/ZEVToggleSound.hpp"

namespace services {

// Has to run before a scene that uses one of these scripts is loaded, as the toggle tests do in
// their constructors. Scenes give a script by its bare type name, such as "ZEVToggleSound",
// without the C++ namespace, so the names must differ across the three games even though their
// namespaces already do.
void RegisterNavigationAndSound(core::ScriptRegistry& registry) {
    registry.Add(Zevrana::ZEVLoadLevel::Type());
    registry.Add(Dorlune::DORLoadLevel::Type());
    registry.Add(Kuvesta::KUVLoadLevel::Type());
    registry.Add(Zevrana::ZEVPause::Type());
    registry.Add(Zevrana::ZEVGlobalMusic::Type());
    registry.Add(Dorlune::DORGlobalMusic::Type());
    registry.Add(Kuvesta::KUVGlobalMusic::Type());
    // The sound toggles sit one namespace deeper, in Types, than the other scripts of their games;
    // the scene name does not show it.
    registry.Add(Zevrana::Types::ZEVToggleSound::Type());
    registry.Add(Dorlune::Types::DORToggleSound::Type());
    registry.Add(Kuvesta::Types::KUVToggleSound::Type());
    // Shared by the whole app, so it has no game's namespace.
    registry.Add(RelaxedPlayToggle::Type());
    registry.Add(Zevrana::ZEVPlaySound::Type());
    registry.Add(Dorlune::DORPlaySound::Type());
    registry.Add(CancelButtons::Type());
    registry.Add(Zevrana::ZEVReadAloud::Type());
    registry.Add(Dorlune::DORReadAloud::Type());
    registry.Add(Kuvesta::KUVReadAloud::Type());
    registry.Add(Zevrana::ZEVReadAloudToggle::Type());
}

}  // namespace services
