// The read-aloud setting's button of the word screens.
#include "services/DORReadAloudToggle.hpp"

namespace Dorlune {

const core::ScriptType& DORReadAloudToggle::Type() {
    static const core::ScriptType type = Table("DORReadAloudToggle").Build();
    return type;
}

}  // namespace Dorlune
