// One run of the bijak binary: the engine with its real services, the window or the offscreen
// surface, the frame loop, and the command line's scripted input, dump and screenshot.
#pragma once

#include "app/Options.hpp"

namespace app {

// Exit codes: 0 done or quit, 1 a failure of the platform, 2 a bad command line or a scene that
// does not load, 3 a scripted input that names no shown object.
int Run(const Options& options);

}  // namespace app
