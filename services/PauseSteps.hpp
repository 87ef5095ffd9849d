// Pausing a game and resuming it, as the word and matching controllers do: the time scale, the
// pause screen, the controller's own object and the control selected before the pause.
#pragma once

#include "core/Engine.hpp"

namespace services {

// Stops game time and remembers the selected control (possibly none). With the menu, shows the
// pause screen and hides the controller's own object, which stops its per-frame step; its
// routines stay and go on once time runs again.
void PauseGame(core::Script& controller, core::ObjectRef eventSystem, core::ObjectRef& buttonBeforePause,
               core::ObjectRef pauseCanvas, bool showMenu);

// Gives time back, hides the pause screen, shows the controller's object and selects again the
// control selected before the pause (also when that was none).
void ResumeGame(core::Script& controller, core::ObjectRef eventSystem, core::ObjectRef buttonBeforePause,
                core::ObjectRef pauseCanvas);

}  // namespace services
