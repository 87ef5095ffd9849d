// The navigation script of the matching game.
#include "services/KUVLoadLevel.hpp"

namespace Kuvesta {

const core::ScriptType& KUVLoadLevel::Type() {
    static const core::ScriptType type = Table("KUVLoadLevel")
                                        .Build();
    return type;
}

}  // namespace Kuvesta
