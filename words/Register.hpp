// The word game's scripts, for scene files.
#pragma once

#include "core/Script.hpp"

namespace Dorlune {

void RegisterScripts(core::ScriptRegistry& registry);

}  // namespace Dorlune
