// The sound toggle of the matching game screens.
#pragma once

#include "services/ToggleSoundFamily.hpp"

namespace Kuvesta::Types {

class KUVToggleSound : public services::ToggleSoundFamily<KUVToggleSound> {
public:
    static const core::ScriptType& Type();
    KUVToggleSound() : ToggleSoundFamily("Sound") {}
};

}  // namespace Kuvesta::Types
