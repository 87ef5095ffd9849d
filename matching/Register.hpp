// The matching game's scripts, for scene files.
#pragma once

#include "core/Script.hpp"

namespace Kuvesta {

void RegisterScripts(core::ScriptRegistry& registry);

}  // namespace Kuvesta
