// The selection keepers, the intro animator and the colour cycler, for scene files.
#pragma once

#include "core/Script.hpp"

namespace services {

void RegisterSelectionAndAnimation(core::ScriptRegistry& registry);

}  // namespace services
