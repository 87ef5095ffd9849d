// The navigation script of the matching game.
#pragma once

#include "services/LoadLevelFamily.hpp"

namespace Kuvesta {

class KUVLoadLevel : public services::LoadLevelFamily<KUVLoadLevel> {
public:
    static const core::ScriptType& Type();
    KUVLoadLevel() : LoadLevelFamily("Sound") {}
};

}  // namespace Kuvesta
