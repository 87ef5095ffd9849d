// The background-music script of the word game scenes.
#include "services/DORGlobalMusic.hpp"

namespace Dorlune {

const core::ScriptType& DORGlobalMusic::Type() {
    static const core::ScriptType type = Table("DORGlobalMusic").Build();
    return type;
}

}  // namespace Dorlune
