// The read-aloud label of the word screens.
#include "services/DORReadAloud.hpp"

namespace Dorlune {

const core::ScriptType& DORReadAloud::Type() {
    static const core::ScriptType type = Table("DORReadAloud").Build();
    return type;
}

}  // namespace Dorlune
