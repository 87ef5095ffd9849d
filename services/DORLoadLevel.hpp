// The navigation script of the word game.
#pragma once

#include "services/LoadLevelFamily.hpp"

namespace Dorlune {

class DORLoadLevel : public services::LoadLevelFamily<DORLoadLevel> {
public:
    static const core::ScriptType& Type();
    DORLoadLevel() : LoadLevelFamily("Sound") {}
};

}  // namespace Dorlune
