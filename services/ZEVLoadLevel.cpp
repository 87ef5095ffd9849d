// The navigation script of the quiz.
#include "services/ZEVLoadLevel.hpp"

namespace Zevrana {

const core::ScriptType& ZEVLoadLevel::Type() {
    static const core::ScriptType type = Table("ZEVLoadLevel")
                                        .Op("ExitGame", &ZEVLoadLevel::ExitGame)
                                        .Build();
    return type;
}

}  // namespace Zevrana
