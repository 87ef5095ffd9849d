// The advert scripts, for scene files.
#pragma once

#include "core/Script.hpp"

namespace services {

void RegisterAdverts(core::ScriptRegistry& registry);

}  // namespace services
