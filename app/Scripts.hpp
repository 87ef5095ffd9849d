// Every script class that the app's scene files may name.
#pragma once

#include "core/Script.hpp"

namespace app {

void RegisterScripts(core::ScriptRegistry& registry);

}  // namespace app
