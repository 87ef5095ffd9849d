// Weak handles to scene objects and their components: an id plus a generation, so a handle to an
// object that is gone reads as none instead of pointing at freed or reused memory.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace core {

class Object;
class World;

class ObjectRef {
public:
    ObjectRef() = default;

    Object* Get() const;  // nullptr once the object is gone
    Object* operator->() const { return &Deref(); }
    Object& operator*() const { return Deref(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsNone() const { return Get() == nullptr; }
    friend bool operator==(const ObjectRef& a, const ObjectRef& b) {
        // Two handles to gone objects are both none, and none equals none.
        Object* pa = a.Get();
        Object* pb = b.Get();
        return pa == pb;
    }

    std::uint32_t Index() const { return index_; }
    std::uint32_t Generation() const { return generation_; }

private:
    friend class World;
    ObjectRef(World* world, std::uint32_t index, std::uint32_t generation)
        : world_(world), index_(index), generation_(generation) {}
    Object& Deref() const;

    World* world_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

// Thrown when a script uses a handle that reads as none; the engine logs it as an error and
// carries on with the next hook, as a game engine would.
class NoneReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A handle to the component of type C on an object; none when the object is gone or no longer
// carries such a component. Get is defined in core/Object.hpp, which users of a Ref include.
template <class C>
class Ref {
public:
    Ref() = default;
    explicit Ref(ObjectRef object) : object_(object) {}

    C* Get() const;
    C* operator->() const {
        C* c = Get();
        if (!c) throw NoneReference(std::string("component reference is none: ") + C::kKind);
        return c;
    }
    C& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsNone() const { return Get() == nullptr; }
    ObjectRef GetObject() const { return object_; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }

private:
    ObjectRef object_;
};

}  // namespace core
