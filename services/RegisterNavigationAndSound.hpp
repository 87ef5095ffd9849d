// The navigation, pause, music, sound-toggle, relaxed-play toggle, play-sound and read-aloud
// scripts, for scene files.
#pragma once

#include "core/Script.hpp"

namespace services {

void RegisterNavigationAndSound(core::ScriptRegistry& registry);

}  // namespace services
