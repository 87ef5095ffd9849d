// The read-aloud setting's button of the start menu and the quiz screens.
#include "services/ZEVReadAloudToggle.hpp"

namespace Zevrana {

const core::ScriptType& ZEVReadAloudToggle::Type() {
    static const core::ScriptType type = Table("ZEVReadAloudToggle").Build();
    return type;
}

}  // namespace Zevrana
