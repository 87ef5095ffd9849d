// The read-aloud label of the quiz screens.
#include "services/ZEVReadAloud.hpp"

namespace Zevrana {

const core::ScriptType& ZEVReadAloud::Type() {
    static const core::ScriptType type = Table("ZEVReadAloud").Build();
    return type;
}

}  // namespace Zevrana
