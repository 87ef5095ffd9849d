// The selection keeper of the matching game screens.
#include "services/KUVSelectButton.hpp"

namespace Kuvesta {

const core::ScriptType& KUVSelectButton::Type() {
    static const core::ScriptType type = Table("KUVSelectButton").Build();
    return type;
}

}  // namespace Kuvesta
