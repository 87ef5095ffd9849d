// Every script class that the app's scene files may name. Each game folder adds its classes
// here as it lands.
#include "app/Scripts.hpp"

namespace app {

void RegisterScripts(core::ScriptRegistry& registry) { (void)registry; }

}  // namespace app
