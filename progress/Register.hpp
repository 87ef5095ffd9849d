// The level-select, progress, high-score and back-key scripts, for scene files.
#pragma once

#include "core/Script.hpp"

namespace progress {

void RegisterScripts(core::ScriptRegistry& registry);

}  // namespace progress
