// The keyboard and gamepad cursor of the word and matching games.
#pragma once

#include "core/Engine.hpp"

namespace services {

// Once a frame: a stick or the arrow keys show the cursor, a pointer or a finger hides it (and
// wins when both come in one frame), and it sits on the control the event system has selected.
void UpdateCursor(core::Engine& engine, core::Object& cursor, core::ObjectRef eventSystem);

}  // namespace services
