// The sound toggle of the quiz screens.
#include "services/ZEVToggleSound.hpp"

namespace Zevrana::Types {

const core::ScriptType& ZEVToggleSound::Type() {
    static const core::ScriptType type = Table("ZEVToggleSound").Build();
    return type;
}

}  // namespace Zevrana::Types
