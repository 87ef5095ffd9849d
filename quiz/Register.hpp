// The quiz's scripts, for scene files.
#pragma once

#include "core/Script.hpp"

namespace Zevrana {

void RegisterScripts(core::ScriptRegistry& registry);

}  // namespace Zevrana
