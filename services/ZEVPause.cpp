// The quiz's pause script.
#include "services/ZEVPause.hpp"

namespace Zevrana {

const core::ScriptType& ZEVPause::Type() {
    // The table is built once, on the first call, and later calls return the same object.
    // prevTimeScale is left out: Pause fills it at run time.
    static const core::ScriptType type = core::ScriptClass<ZEVPause>("ZEVPause")
                                             .Field("pauseOnStart", &ZEVPause::pauseOnStart)
                                             .Op("Pause", &ZEVPause::Pause)
                                             .Op("Resume", &ZEVPause::Resume)
                                             .Build();
    return type;
}

}  // namespace Zevrana
