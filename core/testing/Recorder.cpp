// A script for tests that journals its hooks.
#include "core/testing/Recorder.hpp"

namespace core::testing {

const ScriptType& Recorder::Type() {
    static const ScriptType type = ScriptClass<Recorder>("Recorder")
                                       .Field("label", &Recorder::label)
                                       .Field("recordFrames", &Recorder::recordFrames)
                                       .Op("Ping", &Recorder::Ping)
                                       .Build();
    return type;
}

}  // namespace core::testing
