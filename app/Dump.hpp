// The state dump of --dump: scene, frame, every object with what it shows, preferences, log.
#pragma once

#include <string>

#include "core/Engine.hpp"

namespace app {

core::Json DumpState(core::Engine& engine);
bool WriteDump(core::Engine& engine, const std::string& file, std::string& error);

}  // namespace app
