// The sound toggle of the word game screens.
#include "services/DORToggleSound.hpp"

namespace Dorlune::Types {

const core::ScriptType& DORToggleSound::Type() {
    static const core::ScriptType type = Table("DORToggleSound").Build();
    return type;
}

}  // namespace Dorlune::Types
