// The navigation, pause, music, sound-toggle, play-sound and read-aloud scripts, for scene files.
#pragma once

#include "core/Script.hpp"

namespace services {

void RegisterNavigationAndSound(core::ScriptRegistry& registry);

}  // namespace services
