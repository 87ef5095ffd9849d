// The world: owns every object, keeps the tree of the current scene and of the objects that
// survive scene loads, and runs the script hooks in the order the lifecycle promises.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Handle.hpp"
#include "core/Object.hpp"

namespace core {

class Engine;
class Log;
class Scheduler;

class World {
public:
    World(Engine& engine, Log& log, Scheduler& scheduler);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Engine& GetEngine() const { return engine_; }
    Object* Get(ObjectRef ref) const;

    // A new object, shown, the last child of `parent` (none: a root of the current scene).
    Object& Create(std::string name, Object* parent = nullptr);
    // Copies the object with its subtree, components and scripts (field values included);
    // handles inside the subtree point into the copy. The copy of a hidden object starts hidden.
    Object& Copy(const Object& original, Object* parent = nullptr);
    // Marks the object and its subtree for removal at the end of the frame.
    void Remove(Object& object);
    // Makes the object a root that survives scene loads.
    void KeepAcrossScenes(Object& object);

    // Look-ups among shown objects, in tree order: a bare name, or a slash path of names
    // ("TimerIcon/Bar", a leading slash anchors it at a root).
    Object* Find(std::string_view nameOrPath) const;
    // Find among the staged objects: a scene read without starting it (tools, tests).
    Object* FindStaged(std::string_view nameOrPath) const;
    Object* FindWithTag(std::string_view tag) const;
    std::vector<Object*> FindAllWithTag(std::string_view tag) const;
    // Every object, shown or hidden, in tree order: the scene first, then the survivors.
    template <class Visit>
    void ForEach(Visit&& visit) const {
        PreOrder(sceneRoots_, visit);
        PreOrder(survivors_, visit);
    }
    const std::vector<Object*>& SceneRoots() const { return sceneRoots_; }
    const std::vector<Object*>& Survivors() const { return survivors_; }
    std::size_t ObjectCount() const { return liveCount_; }

    // Lifecycle steps, driven by the engine.
    void StartPending();  // scene-start hooks of scripts that are shown and not started yet
    // The per-frame hooks of started scripts; `sceneOnly`: not those of survivors.
    void RunFrameHooks(bool sceneOnly = false);
    void FlushRemovals();
    void ApplyLayouts();

    // Scene loading: objects built while staging get no hooks until the scene is committed.
    void BeginStaging();
    void DiscardStaged();
    // Ends the old scene (but the survivors), makes the staged objects the scene and runs
    // creation and enable hooks of every shown script, then the scene-start hooks in order.
    void CommitStaged();
    bool Staging() const { return staging_; }
    const std::vector<Object*>& StagedRoots() const { return stagedRoots_; }
    // Frees a staged object that a scene file took out of its tree again.
    void FreeDetachedStaged(Object& object);

    // Script lifecycle, used by Object.
    void OnActiveChanged(Object& object, bool wasActiveInHierarchy);
    Script& AddScript(Object& object, const ScriptType& type);
    void CallHook(Script& script, void (Script::*hook)(), const char* hookName);
    void DetachFromParent(Object& object);
    std::vector<Object*>& RootListOf(const Object& root);

private:
    struct Slot {
        std::unique_ptr<Object> object;
        std::uint32_t generation = 1;
    };
    Object* FindIn(bool staged, std::string_view nameOrPath) const;
    Object& Allocate(std::string name);
    void Free(Object& object);
    void Activate(Object& object);    // creation + enable hooks of a subtree that became shown
    // Creation and enable hooks of one script of a shown object, then its start is due; false
    // when a hook hid or removed the object.
    bool Wake(Object& object, Script& script);
    void Deactivate(Object& object);  // disable hooks of a subtree that became hidden
    void EndScripts(Object& object);  // routines of the subtree's scripts end
    Object& CopyTree(const Object& original, Object* parent, RefRemap& map,
                     std::vector<std::pair<const Object*, Object*>>& pairs);
    // A visit may add objects and children; it sees the tree as it was when each parent was met.
    template <class Visit>
    void PreOrder(const std::vector<Object*>& roots, Visit& visit) const {
        if (roots.empty()) return;
        std::vector<Object*> stack;
        stack.reserve(liveCount_);
        stack.assign(roots.rbegin(), roots.rend());
        while (!stack.empty()) {
            Object* o = stack.back();
            stack.pop_back();
            visit(*o);
            const auto& children = o->Children();
            for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
        }
    }

    Engine& engine_;
    Log& log_;
    Scheduler& scheduler_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<Object*> sceneRoots_;
    std::vector<Object*> survivors_;
    std::vector<Object*> stagedRoots_;
    std::vector<ObjectRef> pendingRemoval_;
    std::vector<std::pair<ObjectRef, Script*>> pendingStart_;
    std::vector<std::pair<ObjectRef, Script*>> frameDue_;  // kept for its capacity
    bool staging_ = false;
    std::size_t liveCount_ = 0;

    friend class ObjectRef;
};

}  // namespace core
