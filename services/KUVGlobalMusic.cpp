// The background-music script of the matching game scenes.
#include "services/KUVGlobalMusic.hpp"

namespace Kuvesta {

const core::ScriptType& KUVGlobalMusic::Type() {
    static const core::ScriptType type = Table("KUVGlobalMusic").Build();
    return type;
}

}  // namespace Kuvesta
