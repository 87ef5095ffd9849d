// The sound toggle of the matching game screens.
#include "services/KUVToggleSound.hpp"

namespace Kuvesta::Types {

const core::ScriptType& KUVToggleSound::Type() {
    static const core::ScriptType type = Table("KUVToggleSound").Build();
    return type;
}

}  // namespace Kuvesta::Types
