// The script base class and the registry of script classes.
#include "core/Script.hpp"

#include "core/Engine.hpp"
#include "core/Object.hpp"

namespace core {

// The first entry with a matching name wins. The result points into ops, so changing that
// container can leave it dangling.
const OpInfo* ScriptType::FindOp(std::string_view opName) const {
    for (const auto& op : ops) {
        if (op.name == opName) return &op;
    }
    return nullptr;
}

std::string ScriptType::OpNames() const {
    std::string out;
    // The separator is empty only while out is, so ops A and B give "A, B".
    for (const auto& op : ops) out += (out.empty() ? "" : ", ") + op.name;
    return out.empty() ? "none" : out;
}

ObjectRef Script::Self() const { return object_->Ref(); }
Engine& Script::GetEngine() const { return object_->GetEngine(); }

RoutineId Script::StartRoutine(Routine routine) {
    return GetEngine().GetScheduler().Start(std::move(routine), this, type_->name);
}

RoutineId Script::StartRoutine(std::string_view opName, std::any arg) {
    const OpInfo* op = type_->FindOp(opName);
    // An unknown name and an op that yields no routine end the same way: one log entry and id 0.
    if (!op || !op->returnsRoutine) {
        GetEngine().GetLog().Error(type_->name + ": no routine named \"" + std::string(opName) + "\"");
        return 0;
    }
    Routine routine;
    try {
        // An empty arg is passed as null, so the op can tell that no argument was given.
        routine = op->call(*this, arg.has_value() ? &arg : nullptr);
    } catch (const std::exception& e) {
        GetEngine().GetLog().Error(type_->name + "." + op->name + ": " + e.what());
        return 0;
    }
    return GetEngine().GetScheduler().Start(std::move(routine), this, type_->name + "." + op->name);
}

void Script::StopRoutine(RoutineId id) {
    // The owner check keeps one script from stopping another's routine; a mismatched id is
    // silently ignored.
    if (GetEngine().GetScheduler().OwnerOf(id) == this) GetEngine().GetScheduler().Stop(id);
}

void Script::StopAllRoutines() { GetEngine().GetScheduler().StopAll(this); }

void Script::Invoke(std::string_view opName, float delay) { GetEngine().Invoke(*this, opName, delay); }

bool Script::Call(std::string_view opName, const std::any* arg) {
    const OpInfo* op = type_->FindOp(opName);
    // Unlike StartRoutine, an unknown name is not logged here, only reported as false.
    if (!op) return false;
    return GetEngine().CallOp(*this, *op, arg);
}

// Only the address is kept, so the type must outlive its use through the registry. Adding the same
// name again replaces the earlier entry.
void ScriptRegistry::Add(const ScriptType& type) { types_[type.name] = &type; }

const ScriptType* ScriptRegistry::Find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second;
}

std::vector<std::string> ScriptRegistry::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, type] : types_) names.push_back(name);
    return names;
}

}  // namespace core
