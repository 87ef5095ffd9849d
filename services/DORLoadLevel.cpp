// The navigation script of the word game.
#include "services/DORLoadLevel.hpp"

namespace Dorlune {

const core::ScriptType& DORLoadLevel::Type() {
    static const core::ScriptType type = Table("DORLoadLevel")
                                        .Build();
    return type;
}

}  // namespace Dorlune
