// The navigation script of the quiz.
#pragma once

#include "services/LoadLevelFamily.hpp"

namespace Zevrana {

class ZEVLoadLevel : public services::LoadLevelFamily<ZEVLoadLevel> {
public:
    static const core::ScriptType& Type();
    ZEVLoadLevel() : LoadLevelFamily("GameController") {}
    // Quits at once: no sound, no delay, no change of the time scale.
    void ExitGame() { GetEngine().Quit(); }
};

}  // namespace Zevrana
