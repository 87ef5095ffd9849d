// The sound toggle of the word game screens.
#pragma once

#include "services/ToggleSoundFamily.hpp"

namespace Dorlune::Types {

class DORToggleSound : public services::ToggleSoundFamily<DORToggleSound> {
public:
    static const core::ScriptType& Type();
    DORToggleSound() : ToggleSoundFamily("Sound") {}
};

}  // namespace Dorlune::Types
