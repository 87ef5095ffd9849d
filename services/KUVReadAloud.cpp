// The read-aloud label of the matching screens.
#include "services/KUVReadAloud.hpp"

namespace Kuvesta {

const core::ScriptType& KUVReadAloud::Type() {
    static const core::ScriptType type = Table("KUVReadAloud").Build();
    return type;
}

}  // namespace Kuvesta
