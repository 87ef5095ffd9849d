// A call bound in a scene file: target object, script type, operation and optional argument;
// or, without a script, one of the object's own operations ("SetActive" with true or false).
#pragma once

#include <any>
#include <string>

#include "core/Handle.hpp"

namespace core {

struct ScriptType;
struct OpInfo;
class Log;

struct Binding {
    ObjectRef target;
    const ScriptType* type = nullptr;
    const OpInfo* op = nullptr;
    // The fixed argument from the scene file; empty when the op takes none, or takes the value
    // the event passes (a slider's new value).
    std::any arg;
    bool hasArg = false;
    enum class ObjectOp { None, SetActive } objectOp = ObjectOp::None;

    // Runs the op on the first script of the type on the target; a gone target is skipped.
    // `eventValue` is passed when the binding has no fixed argument and the op takes one.
    void Invoke(Log& log, const std::any* eventValue = nullptr) const;
};

}  // namespace core
