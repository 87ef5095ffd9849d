// Object storage, the scene tree and the script lifecycle.
#include "core/World.hpp"

#include <algorithm>

#include "core/Engine.hpp"
#include "core/Script.hpp"

namespace core {

World::World(Engine& engine, Log& log, Scheduler& scheduler)
    : engine_(engine), log_(log), scheduler_(scheduler) {}

World::~World() {
    // Routines go first: their frames may hold handles into the objects.
    for (auto& slot : slots_) {
        if (!slot.object) continue;
        for (auto& s : slot.object->scripts_) scheduler_.StopAll(s.get());
    }
    slots_.clear();
}

// A handle is good only for this world and only while its generation equals the slot's. Free
// raises the generation, so an old handle reads as none even after its slot holds a new object.
Object* World::Get(ObjectRef ref) const {
    if (ref.world_ != this || ref.index_ >= slots_.size()) return nullptr;
    const Slot& slot = slots_[ref.index_];
    if (slot.generation != ref.generation_ || !slot.object) return nullptr;
    return slot.object.get();
}

// Makes a bare object that is in no list yet: the caller must hang it under a parent or in a root
// list. A freed slot is reused before the storage grows, and keeps the generation that Free
// raised.
Object& World::Allocate(std::string name) {
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    // Taken only after the possible emplace_back, which may move the slots and leave an earlier
    // reference dangling.
    Slot& slot = slots_[index];
    ObjectRef ref(this, index, slot.generation);
    slot.object.reset(new Object(this, ref, std::move(name)));
    slot.object->staged_ = staging_;
    ++liveCount_;
    return *slot.object;
}

// Frees the subtree, children first, with no hooks and no stopping of routines. It leaves the
// parent's child list and the root lists alone, so the caller must take the object out of them, or
// have emptied them, beforehand.
void World::Free(Object& object) {
    for (Object* child : object.children_) Free(*child);
    std::uint32_t index = object.self_.index_;
    Slot& slot = slots_[index];
    slot.object.reset();
    ++slot.generation;  // every handle to it now reads as none
    freeSlots_.push_back(index);
    --liveCount_;
}

// The flags choose the list, with staged tested before surviving. A root's flags must therefore
// not change while it sits in a list, or DetachFromParent would search the wrong one and leave a
// dangling pointer behind.
std::vector<Object*>& World::RootListOf(const Object& root) {
    if (root.staged_) return stagedRoots_;
    if (root.survives_) return survivors_;
    return sceneRoots_;
}

void World::DetachFromParent(Object& object) {
    auto& list = object.parent_ ? object.parent_->children_ : RootListOf(object);
    std::erase(list, &object);
    object.parent_ = nullptr;
}

Object& World::Create(std::string name, Object* parent) {
    Object& object = Allocate(std::move(name));
    if (parent) {
        // The parent's flags replace what Allocate took from staging_, so a whole tree agrees: an
        // object made under a live parent while a scene is being staged is live too.
        object.staged_ = parent->staged_;
        object.survives_ = parent->survives_;
        object.parent_ = parent;
        parent->children_.push_back(&object);
    } else {
        RootListOf(object).push_back(&object);
    }
    return object;
}

// An exception from a hook ends that hook only: it is logged with the script's type name and the
// caller goes on. The lifecycle flags are set before the call, so a hook that threw still counts
// as run.
void World::CallHook(Script& script, void (Script::*hook)(), const char* hookName) {
    try {
        (script.*hook)();
    } catch (const std::exception& e) {
        log_.Error(script.Type().name + "." + hookName + ": " + e.what());
    }
}

Script& World::AddScript(Object& object, const ScriptType& type) {
    std::unique_ptr<Script> made = type.create();
    // Type and object are set before anything can wake the script, since its hooks reach both
    // through Type() and GetObject().
    made->type_ = &type;
    made->object_ = &object;
    Script& script = *made;
    object.scripts_.push_back(std::move(made));
    // On a staged or hidden object the script just waits; Activate wakes it when the object is
    // first shown.
    if (!object.staged_ && !object.removing_ && object.ActiveInHierarchy()) Wake(object, script);
    return script;
}

// Brings one script of a shown object up to date: creation once, enable if its last enable was
// undone, then a place in the queue for scene start. False means a hook hid or removed the object,
// and the caller must stop waking it.
bool World::Wake(Object& object, Script& script) {
    if (!script.created_) {
        // Set before the hook, so that hiding and showing the object from inside it cannot run
        // creation twice. If creation hides the object, enable is left for the next showing.
        script.created_ = true;
        CallHook(script, &Script::OnCreate, "creation");
        if (!object.ActiveInHierarchy() || object.removing_) return false;
    }
    if (!script.enabledHookRan_) {
        script.enabledHookRan_ = true;
        CallHook(script, &Script::OnEnable, "enable");
        if (!object.ActiveInHierarchy() || object.removing_) return false;
    }
    // A script hidden and shown again before its start is queued twice; StartPending skips the
    // second entry by started_.
    if (!script.started_) pendingStart_.emplace_back(object.Ref(), &script);
    return true;
}

// Works from the top down: the object's scripts, then its components, then its children, so a
// parent's creation and enable hooks have run before a child's.
void World::Activate(Object& object) {
    if (object.staged_ || !object.ActiveInHierarchy()) return;
    for (auto& s : object.scripts_) {
        if (!Wake(object, *s)) return;  // a hook hid or removed the object
    }
    // Played after the hooks, so the clip and the flags are read as the hooks left them, and a
    // clip that a hook already started is not restarted.
    if (auto* player = object.Get<AnimationPlayer>(); player && player->playAutomatically &&
                                                      player->defaultClip && !player->IsPlaying()) {
        player->Play();
    }
    if (auto* sound = object.Get<SoundSource>(); sound && sound->playOnAwake && !sound->IsPlaying()) {
        sound->Play();
    }
    // A selection holder that wakes with nothing selected starts on its first control.
    if (auto* selection = object.Get<Selection>(); selection && !selection->Selected()) {
        selection->SetSelected(selection->firstSelected);
    }
    // Children in order; a hook may change the list, so walk a snapshot of handles.
    std::vector<ObjectRef> children;
    for (Object* c : object.children_) children.push_back(c->Ref());
    for (ObjectRef ref : children) {
        Object* child = ref.Get();
        // A child that an earlier hook freed, moved to another parent or hid is passed over here.
        if (child && child->parent_ == &object && child->active_) Activate(*child);
    }
}

// Runs the disable hook of each script whose enable hook ran, parent before children. Children
// hidden earlier need no test of their own: their enabledHookRan_ is already false, so nothing
// runs twice.
void World::Deactivate(Object& object) {
    if (object.staged_) return;
    // Handles are taken before any hook runs, because a disable hook may change the child list.
    std::vector<ObjectRef> children;
    for (Object* c : object.children_) children.push_back(c->Ref());
    for (auto& s : object.scripts_) {
        if (s->enabledHookRan_) {
            s->enabledHookRan_ = false;
            CallHook(*s, &Script::OnDisable, "disable");
        }
    }
    for (ObjectRef ref : children) {
        if (Object* child = ref.Get()) Deactivate(*child);
    }
}

// The caller passes the state from before its change. Switching an object on under a hidden parent
// gives false both times, so no hooks run until the parent is shown.
void World::OnActiveChanged(Object& object, bool wasActiveInHierarchy) {
    bool now = object.ActiveInHierarchy();
    if (now == wasActiveInHierarchy) return;
    if (now) {
        Activate(object);
    } else {
        Deactivate(object);
    }
}

void World::StartPending() {
    // Starts may show objects and so add to the list: take it in rounds.
    while (!pendingStart_.empty()) {
        // The batch is moved out so that scripts woken by a start hook join a fresh list instead
        // of growing the one being walked.
        auto batch = std::move(pendingStart_);
        pendingStart_.clear();
        for (auto& [ref, script] : batch) {
            Object* object = ref.Get();
            // The handle is tested before the script pointer is touched, as the script lives only
            // as long as its object.
            if (!object || script->started_) continue;
            if (!object->ActiveInHierarchy() || object->removing_) {
                continue;  // started when it is next shown
            }
            script->started_ = true;
            CallHook(*script, &Script::OnSceneStart, "scene start");
        }
    }
}

// Collects the started scripts first and calls them afterwards, so hooks may create, hide or
// remove objects without disturbing the walk. A script started during the pass waits for the next
// one. With sceneOnly, objects kept across scenes are left out.
void World::RunFrameHooks(bool sceneOnly) {
    // Borrows the member's buffer to save an allocation each frame; it is handed back at the end.
    std::vector<std::pair<ObjectRef, Script*>> due = std::move(frameDue_);
    due.clear();
    ForEach([&](Object& o) {
        if (sceneOnly && o.Survives()) return;
        for (auto& s : o.scripts_) {
            if (s->started_) due.emplace_back(o.Ref(), s.get());
        }
    });
    for (auto& [ref, script] : due) {
        Object* o = ref.Get();
        // Tested again at call time, since an earlier hook in this pass may have hidden or removed
        // the object.
        if (!o || o->removing_ || !o->ActiveInHierarchy()) continue;
        CallHook(*script, &Script::OnFrame, "per frame");
    }
    frameDue_ = std::move(due);
}

namespace {
// Compares names from the last one up through the parents. For "A/B" the object must be B and its
// parent A; anchored, as in "/A/B", A must also have no parent.
bool MatchesPathUpwards(const Object& o, const std::vector<std::string_view>& names, bool anchored) {
    const Object* current = &o;
    for (std::size_t i = names.size(); i-- > 0;) {
        if (!current || current->Name() != names[i]) return false;
        // Not moved past the first name, so that current is still the topmost match for the
        // anchored test.
        if (i > 0) current = current->Parent();
    }
    return !anchored || current->Parent() == nullptr;
}
}  // namespace

Object* World::Find(std::string_view nameOrPath) const { return FindIn(false, nameOrPath); }

Object* World::FindStaged(std::string_view nameOrPath) const { return FindIn(true, nameOrPath); }

// Returns the first shown match in the order of the walk, leaving out objects marked for removal.
// Empty parts are dropped, so "/A//B" is A then B, anchored, while "" and "/" name nothing and
// give null.
Object* World::FindIn(bool staged, std::string_view nameOrPath) const {
    bool anchored = !nameOrPath.empty() && nameOrPath.front() == '/';
    std::vector<std::string_view> names;
    std::string_view rest = nameOrPath;
    while (!rest.empty()) {
        std::size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        if (!part.empty()) names.push_back(part);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    }
    if (names.empty()) return nullptr;
    Object* found = nullptr;
    auto visit = [&](Object& o) {
        if (found || o.removing_ || o.Name() != names.back()) return;
        if (o.ActiveInHierarchy() && MatchesPathUpwards(o, names, anchored)) found = &o;
    };
    if (staged) {
        PreOrder(stagedRoots_, visit);
    } else {
        ForEach(visit);
    }
    return found;
}

Object* World::FindWithTag(std::string_view tag) const {
    if (tag.empty()) return nullptr;  // untagged is not a tag
    Object* found = nullptr;
    ForEach([&](Object& o) {
        if (!found && !o.removing_ && o.Tag() == tag && o.ActiveInHierarchy()) found = &o;
    });
    return found;
}

std::vector<Object*> World::FindAllWithTag(std::string_view tag) const {
    if (tag.empty()) return {};
    std::vector<Object*> found;
    ForEach([&](Object& o) {
        if (!o.removing_ && o.Tag() == tag && o.ActiveInHierarchy()) found.push_back(&o);
    });
    return found;
}

// Marks the whole subtree at once, so searches and frame hooks pass it over from now on, but frees
// nothing: a script may remove its own object and finish its hook. Only the top is queued, as Free
// takes the children along.
void World::Remove(Object& object) {
    if (object.removing_) return;
    std::vector<Object*> stack{&object};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        o->removing_ = true;
        for (Object* c : o->children_) stack.push_back(c);
    }
    pendingRemoval_.push_back(object.Ref());
}

void World::EndScripts(Object& object) {
    for (auto& s : object.scripts_) scheduler_.StopAll(s.get());
    for (Object* c : object.children_) EndScripts(*c);
}

void World::FlushRemovals() {
    while (!pendingRemoval_.empty()) {
        auto batch = std::move(pendingRemoval_);
        pendingRemoval_.clear();
        for (ObjectRef ref : batch) {
            Object* object = ref.Get();
            // The object may have gone already, for example with its scene in CommitStaged.
            if (!object) continue;
            if (object->ActiveInHierarchy()) Deactivate(*object);  // may mark more removals
            // After the disable hooks, so that routines started by them are stopped too, and
            // before Free destroys the scripts that own them.
            EndScripts(*object);
            DetachFromParent(*object);
            Free(*object);
        }
    }
}

void World::KeepAcrossScenes(Object& object) {
    // Only a surviving root is left as it is; a child of a survivor goes on and becomes a root of
    // its own.
    if (object.survives_ && !object.parent_) return;
    if (object.parent_) object.SetParent(nullptr, true);
    // Must come before survives_ is set, because RootListOf uses that flag to find the list the
    // object is in now.
    DetachFromParent(object);
    std::vector<Object*> stack{&object};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        o->survives_ = true;
        for (Object* c : o->children_) stack.push_back(c);
    }
    survivors_.push_back(&object);
}

// Copies only the tree's shape and plain values, recording each original with its copy in map and
// pairs for Copy to use. Children marked for removal are left out.
Object& World::CopyTree(const Object& original, Object* parent, RefRemap& map,
                        std::vector<std::pair<const Object*, Object*>>& pairs) {
    Object& copy = Allocate(original.name_);
    copy.tag_ = original.tag_;
    copy.active_ = original.active_;
    copy.rect_ = original.rect_;
    if (parent) {
        copy.staged_ = parent->staged_;
        copy.survives_ = parent->survives_;
        copy.parent_ = parent;
        parent->children_.push_back(&copy);
    }
    map.Add(&original, copy.Ref());
    pairs.emplace_back(&original, &copy);
    for (const Object* child : original.children_) {
        if (!child->removing_) CopyTree(*child, &copy, map, pairs);
    }
    return copy;
}

namespace {
template <class C>
void CopyComponent(const Object& from, Object& to) {
    if (const C* c = from.Get<C>()) {
        C& target = to.Add<C>();
        // The assignment also overwrites the component's pointer to its object, so the copy's own
        // owner is saved and put back.
        Object* owner = target.object;
        target = *c;
        target.object = owner;
    }
}

// Turns handles to objects of the original tree into handles to their copies, both in the targets
// and in the arguments. Operations without an argument have no remapArg.
void RemapBindings(std::vector<Binding>& bindings, const RefRemap& map) {
    for (auto& b : bindings) {
        b.target = map.Map(b.target);
        if (b.hasArg && b.op && b.op->remapArg) b.op->remapArg(b.arg, map);
    }
}
}  // namespace

Object& World::Copy(const Object& original, Object* parent) {
    RefRemap map;
    std::vector<std::pair<const Object*, Object*>> pairs;
    // Built without a parent and in no list, so nothing can reach the copy until it is complete.
    Object& root = CopyTree(original, nullptr, map, pairs);
    // Components and scripts once every copy exists, so handles can point into the copy.
    for (auto& [from, to] : pairs) {
        CopyComponent<Text>(*from, *to);
        CopyComponent<Image>(*from, *to);
        CopyComponent<Button>(*from, *to);
        CopyComponent<GridLayout>(*from, *to);
        CopyComponent<Slider>(*from, *to);
        CopyComponent<AnimationPlayer>(*from, *to);
        CopyComponent<AnimationStateMachine>(*from, *to);
        CopyComponent<SoundSource>(*from, *to);
        CopyComponent<Selection>(*from, *to);
        if (auto* b = to->Get<Button>()) RemapBindings(b->onClick, map);
        if (auto* s = to->Get<Slider>()) RemapBindings(s->onValueChanged, map);
        if (auto* sel = to->Get<Selection>()) sel->firstSelected = map.Map(sel->firstSelected);
        for (const auto& script : from->scripts_) {
            // A new script starts with its lifecycle flags clear, so the copy gets its own
            // creation and start. Only fields named in the type's table are carried over; the rest
            // keep their constructor's values.
            std::unique_ptr<Script> made = script->Type().create();
            made->type_ = &script->Type();
            made->object_ = to;
            script->Type().fields.CopyAll(*made, *script);
            // Must follow CopyAll, which would otherwise write the original's handles over the
            // remapped ones.
            script->Type().fields.RemapAll(*made, map);
            to->scripts_.push_back(std::move(made));
        }
    }
    // Into place, then hooks (a shown copy runs creation and enable now, scene start later).
    root.staged_ = parent ? parent->staged_ : staging_;
    root.survives_ = parent && parent->survives_;
    // CopyTree gave the descendants the root's provisional flags, so the final ones are spread
    // over the whole tree here.
    for (auto& [from, to] : pairs) {
        to->staged_ = root.staged_;
        to->survives_ = root.survives_;
    }
    root.parent_ = parent;
    if (parent) {
        parent->children_.push_back(&root);
    } else {
        RootListOf(root).push_back(&root);
    }
    if (root.ActiveInHierarchy()) Activate(root);
    return root;
}

// From here until CommitStaged or DiscardStaged, objects made without a parent are staged: stored
// and searchable by FindStaged, but with no hooks run. Leftovers of an earlier staging are freed
// first.
void World::BeginStaging() {
    DiscardStaged();
    staging_ = true;
}

void World::DiscardStaged() {
    auto roots = std::move(stagedRoots_);
    stagedRoots_.clear();
    for (Object* root : roots) Free(*root);
    staging_ = false;
}

// Does nothing for a live object or one with a parent. The root list entry goes first, so no freed
// pointer stays in it.
void World::FreeDetachedStaged(Object& object) {
    if (!object.staged_ || object.parent_) return;
    std::erase(stagedRoots_, &object);
    Free(object);
}

void World::CommitStaged() {
    // Cleared first, so that objects made by the hooks below are live ones and not staged.
    staging_ = false;
    // The old scene ends: disable hooks of what was shown, then its routines and objects.
    auto old = std::move(sceneRoots_);
    sceneRoots_.clear();
    // All disable hooks run before anything is freed, so a hook can still reach the other objects
    // of the old scene. Survivors are in their own list and are not touched.
    for (Object* root : old) {
        if (root->ActiveInHierarchy()) Deactivate(*root);
    }
    for (Object* root : old) {
        EndScripts(*root);
        Free(*root);
    }
    // Drops waiting starts whose object went with the old scene; those of survivors stay.
    std::erase_if(pendingStart_, [](const auto& p) { return !p.first; });
    sceneRoots_ = std::move(stagedRoots_);
    stagedRoots_.clear();
    auto unstage = [](Object& o) { o.staged_ = false; };
    // The whole new scene is unstaged before the first hook runs, because Activate ignores staged
    // objects and a hook may show or search for any of them.
    PreOrder(sceneRoots_, unstage);
    // Creation and enable of every shown script, then scene start in scene order.
    for (Object* root : sceneRoots_) {
        if (root->active_) Activate(*root);
    }
    StartPending();
}

void World::ApplyLayouts() {
    ForEach([](Object& o) {
        if (auto* grid = o.Get<GridLayout>(); grid && grid->enabled && o.ActiveInHierarchy()) {
            grid->ApplyIfChanged();
        }
    });
}

}  // namespace core
