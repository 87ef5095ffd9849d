// Scene scripts: the base class with its hooks, and the one registration table per class that
// names its public fields (for scene files) and its operations reachable by name.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "core/Handle.hpp"
#include "core/Reflect.hpp"
#include "core/Routine.hpp"

namespace core {

class Engine;
class Object;
class Script;

// An operation that can be reached by name, with at most one argument.
struct OpInfo {
    std::string name;
    int arity = 0;
    bool returnsRoutine = false;
    std::string argExpected;  // what a scene file must give as the argument
    std::function<std::any(const Json&, const LoadContext&)> parseArg;
    std::function<void(std::any&, const RefRemap&)> remapArg;
    // Runs the op; a routine it returns is handed back to be started.
    std::function<Routine(Script&, const std::any* arg)> call;
};

struct ScriptType {
    std::string name;
    std::type_index cppType = typeid(void);
    std::function<std::unique_ptr<Script>()> create;
    FieldTable<Script> fields;
    std::vector<OpInfo> ops;
    // A rule over the loaded values, run once all of a scene file's values are in (the rules a
    // designer's editor would apply as the values are typed).
    std::function<void(Script&)> afterLoad;

    const OpInfo* FindOp(std::string_view opName) const;
    std::string OpNames() const;
};

class Script {
public:
    virtual ~Script() = default;

    // Hooks. Creation runs once, when the object is first shown; enable and disable each time it
    // is shown or hidden; scene start once, after every script of the scene was created; the
    // per-frame hook while the object is shown.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnSceneStart() {}
    virtual void OnFrame() {}

    const ScriptType& Type() const { return *type_; }
    Object& GetObject() const { return *object_; }
    ObjectRef Self() const;
    Engine& GetEngine() const;

    // Starts a routine owned by this script: it runs at once up to its first wait.
    RoutineId StartRoutine(Routine routine);
    // Starts the routine that the named operation returns (at most one argument).
    RoutineId StartRoutine(std::string_view opName, std::any arg = {});
    void StopRoutine(RoutineId id);
    void StopAllRoutines();
    // Runs one of this script's own operations by name after `delay` seconds of scaled time;
    // dropped if the object is gone by then.
    void Invoke(std::string_view opName, float delay);
    // Runs an operation of this script by name; false when the type has no such op.
    bool Call(std::string_view opName, const std::any* arg = nullptr);

    bool Created() const { return created_; }
    bool Started() const { return started_; }

private:
    friend class World;
    const ScriptType* type_ = nullptr;
    Object* object_ = nullptr;
    bool created_ = false;
    bool started_ = false;
    bool enabledHookRan_ = false;  // between an enable hook and its disable hook
};

namespace detail {
template <class F>
struct MemberFn;
template <class R, class C, class... A>
struct MemberFn<R (C::*)(A...)> {
    using Result = R;
    using Args = std::tuple<A...>;
    static constexpr std::size_t arity = sizeof...(A);
};
}  // namespace detail

// Builds a script class's table:
//   const ScriptType& ZEVLoadLevel::Type() {
//       static const ScriptType type = ScriptClass<ZEVLoadLevel>("ZEVLoadLevel")
//           .Field("levelName", &ZEVLoadLevel::levelName)
//           .Op("LoadLevel", &ZEVLoadLevel::LoadLevel)
//           .Build();
//       return type;
//   }
template <class T>
class ScriptClass {
public:
    explicit ScriptClass(std::string name) {
        type_.name = std::move(name);
        type_.cppType = typeid(T);
        type_.create = [] { return std::unique_ptr<Script>(new T()); };
    }

    template <class F, class Base>
    ScriptClass& Field(std::string name, F Base::*member) {
        static_assert(std::is_base_of_v<Base, T>);
        using Member = F T::*;
        Member m = static_cast<Member>(member);
        typename FieldTable<Script>::Entry e;
        e.name = std::move(name);
        e.expected = FieldTraits<F>::Expected();
        e.parse = [m](Script& s, const Json& j, const LoadContext& c) {
            FieldTraits<F>::Parse(j, static_cast<T&>(s).*m, c);
        };
        e.copy = [m](Script& dst, const Script& src) {
            static_cast<T&>(dst).*m = FieldTraits<F>::Copy(static_cast<const T&>(src).*m);
        };
        e.remap = [m](Script& s, const RefRemap& map) {
            FieldTraits<F>::Remap(static_cast<T&>(s).*m, map);
        };
        type_.fields.AddEntry(std::move(e));
        return *this;
    }

    template <class Fn>
    ScriptClass& Op(std::string name, Fn fn) {
        using Info = detail::MemberFn<Fn>;
        static_assert(Info::arity <= 1, "operations reachable by name take at most one argument");
        using R = typename Info::Result;
        OpInfo op;
        op.name = std::move(name);
        op.arity = static_cast<int>(Info::arity);
        op.returnsRoutine = std::is_same_v<R, Routine>;
        if constexpr (Info::arity == 0) {
            op.call = [fn](Script& s, const std::any*) -> Routine {
                if constexpr (std::is_same_v<R, Routine>) {
                    return (static_cast<T&>(s).*fn)();
                } else {
                    (static_cast<T&>(s).*fn)();
                    return Routine{};
                }
            };
        } else {
            using A = std::decay_t<std::tuple_element_t<0, typename Info::Args>>;
            op.argExpected = std::string(FieldTraits<A>::Expected());
            op.parseArg = [](const Json& j, const LoadContext& c) -> std::any {
                A value{};
                FieldTraits<A>::Parse(j, value, c);
                return value;
            };
            op.remapArg = [](std::any& value, const RefRemap& m) {
                if (A* p = std::any_cast<A>(&value)) FieldTraits<A>::Remap(*p, m);
            };
            op.call = [fn](Script& s, const std::any* arg) -> Routine {
                static const std::any none;
                A value = ArgCast<A>(arg ? *arg : none);
                if constexpr (std::is_same_v<R, Routine>) {
                    return (static_cast<T&>(s).*fn)(value);
                } else {
                    (static_cast<T&>(s).*fn)(value);
                    return Routine{};
                }
            };
        }
        type_.ops.push_back(std::move(op));
        return *this;
    }

    ScriptClass& AfterLoad(void (*rule)(T&)) {
        type_.afterLoad = [rule](Script& s) { rule(static_cast<T&>(s)); };
        return *this;
    }

    ScriptType Build() { return std::move(type_); }

private:
    ScriptType type_;
};

// The script classes a scene file may name.
class ScriptRegistry {
public:
    void Add(const ScriptType& type);
    const ScriptType* Find(std::string_view name) const;
    std::vector<std::string> Names() const;

private:
    std::map<std::string, const ScriptType*, std::less<>> types_;
};

}  // namespace core
