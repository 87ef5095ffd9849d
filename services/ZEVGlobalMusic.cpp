// The background-music script of the quiz scenes.
#include "services/ZEVGlobalMusic.hpp"

namespace Zevrana {

const core::ScriptType& ZEVGlobalMusic::Type() {
    static const core::ScriptType type = Table("ZEVGlobalMusic").Build();
    return type;
}

}  // namespace Zevrana
