// The navigation, pause, music, sound-toggle, relaxed-play toggle and play-sound scripts, for
// scene files.
#pragma once

#include "core/Script.hpp"

namespace services {

void RegisterNavigationAndSound(core::ScriptRegistry& registry);

}  // namespace services
