// The selection keeper of the word game screens.
#include "services/DORSelectButton.hpp"

namespace Dorlune {

const core::ScriptType& DORSelectButton::Type() {
    static const core::ScriptType type = Table("DORSelectButton").Build();
    return type;
}

}  // namespace Dorlune
