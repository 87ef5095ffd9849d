// The selection keeper of the quiz screens.
#include "services/ZEVSelectButton.hpp"

namespace Zevrana {

const core::ScriptType& ZEVSelectButton::Type() {
    static const core::ScriptType type = Table("ZEVSelectButton").Build();
    return type;
}

}  // namespace Zevrana
