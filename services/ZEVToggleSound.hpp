// The sound toggle of the quiz screens.
#pragma once

#include "services/ToggleSoundFamily.hpp"

namespace Zevrana::Types {

class ZEVToggleSound : public services::ToggleSoundFamily<ZEVToggleSound> {
public:
    static const core::ScriptType& Type();
    ZEVToggleSound() : ToggleSoundFamily("GameController") {}
};

}  // namespace Zevrana::Types
