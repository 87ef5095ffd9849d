// The back key.
#include "progress/HandlingBack.hpp"

// Builds the script's type, without fields, on the first call.
const core::ScriptType& HandlingBack::Type() {
    static const core::ScriptType type = core::ScriptClass<HandlingBack>("HandlingBack").Build();
    return type;
}
