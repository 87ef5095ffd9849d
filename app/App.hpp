// One run of the bijak binary: the engine with its real services, the window or the offscreen
// surface, the frame loop, and the command line's scripted input, dump and screenshot.
#pragma once

#include "app/Options.hpp"

namespace app {

// Exit codes: 0 done or quit, 1 a failure of the platform, 2 a bad command line or a scene that
// does not load, 3 a scripted input that names no shown object. SIGTERM or SIGINT ends the run
// at its next frame as a quit does (0, with the screenshot and dump asked for); a second one
// ends the process at once.
int Run(const Options& options);

}  // namespace app
