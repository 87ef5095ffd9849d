// Scene objects: tree, rect transform and scripts.
#include "core/Object.hpp"

#include <algorithm>

#include "core/Engine.hpp"
#include "core/Script.hpp"
#include "core/World.hpp"

namespace core {

// Resolves object handles through their world on each use, and works out an object's place on the
// canvas on demand from rect_ and parent_, with no cached transform. Size() and WorldTransform()
// climb the parents up to a root, which takes the canvas size and the identity as its parent
// space. SetSize and SetWorldPosition solve the same sums for sizeDelta and anchoredPosition. The
// child lists and the world's root lists must agree with parent_, so SetParent updates both sides,
// and a change of activity goes to the world together with the state from before it.
Object* ObjectRef::Get() const {
    return world_ ? world_->Get(*this) : nullptr;
}

Object& ObjectRef::Deref() const {
    Object* o = Get();
    if (!o) throw NoneReference("object reference is none");
    return *o;
}

Object::Object(World* world, ObjectRef self, std::string name)
    : world_(world), self_(self), name_(std::move(name)) {}

Object::~Object() = default;

Engine& Object::GetEngine() const { return world_->GetEngine(); }

bool Object::ActiveInHierarchy() const {
    for (const Object* o = this; o; o = o->parent_) {
        if (!o->active_) return false;
    }
    return true;
}

void Object::SetActive(bool active) {
    if (active_ == active) return;
    // Read before the flag flips, because OnActiveChanged is told whether the object was shown;
    // under a hidden parent the own flag can change while the object stays hidden.
    bool was = ActiveInHierarchy();
    active_ = active;
    world_->OnActiveChanged(*this, was);
}

Object* Object::Child(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

int Object::SiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : world_->RootListOf(*this);
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Object::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : world_->RootListOf(*this);
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    // The clamp follows the erase, when the list is one shorter: among four children, index 99
    // becomes 3, which is the end, and -5 becomes 0.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

void Object::SetAsLastSibling() {
    auto& list = parent_ ? parent_->children_ : world_->RootListOf(*this);
    SetSiblingIndex(static_cast<int>(list.size()));
}

namespace {
// The world scale as the rect can hold it (a turn, then a scale per axis), signs kept so that a
// mirrored object stays mirrored when it moves; LossyScale gives only the sizes. Where a
// non-uniform scale meets a turn below it the canvas shows a skew that no rect can hold.
Vec2 SignedWorldScale(const Object& object) {
    Vec2 s = object.Rect().localScale;
    for (const Object* o = object.Parent(); o; o = o->Parent()) s = s * o->Rect().localScale;
    return s;
}
}  // namespace

// The walk starts at the parent, so an object is not its own descendant; SetParent has to test
// parent == this separately.
bool Object::IsDescendantOf(const Object* ancestor) const {
    for (const Object* o = parent_; o; o = o->parent_) {
        if (o == ancestor) return true;
    }
    return false;
}

void Object::SetParent(Object* parent, bool keepWorldPosition) {
    if (parent == this || (parent && parent->IsDescendantOf(this))) return;  // no cycles
    // A null parent skips this shortcut, so a root set to null again is detached and appended to
    // its root list.
    if (parent == parent_ && parent) {
        SetAsLastSibling();
        return;
    }
    // World values are taken while the old parent chain is still linked, since they are derived
    // from it.
    Vec2 worldPosition = WorldPosition();
    Vec2 worldScale = SignedWorldScale(*this);
    float worldRotation = WorldRotation();
    bool was = ActiveInHierarchy();
    world_->DetachFromParent(*this);
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(this);
    } else {
        world_->RootListOf(*this).push_back(this);
    }
    // A null parent leaves survives_ alone, so a subtree moved out to the root keeps the lifetime
    // it had.
    if (parent) {
        // Under a survivor the subtree lives on with it; under a scene object it ends with it.
        std::vector<Object*> stack{this};
        while (!stack.empty()) {
            Object* o = stack.back();
            stack.pop_back();
            o->survives_ = parent->survives_;
            for (Object* c : o->children_) stack.push_back(c);
        }
    }
    if (keepWorldPosition) {
        Vec2 parentScale = parent ? SignedWorldScale(*parent) : Vec2{1, 1};
        float parentRotation = parent ? parent->WorldRotation() : 0.0f;
        // A world scale of 1.5 under a parent of 2 gives a local 0.75. An axis the parent scales
        // to 0 can't be divided out and takes the world scale unchanged.
        rect_.localScale = {parentScale.x != 0 ? worldScale.x / parentScale.x : worldScale.x,
                            parentScale.y != 0 ? worldScale.y / parentScale.y : worldScale.y};
        // A mirrored parent turns its children the other way round (see WorldRotation).
        float turn = worldRotation - parentRotation;
        rect_.localRotation = parentScale.x * parentScale.y < 0 ? -turn : turn;
        SetWorldPosition(worldPosition);
    }
    if (was != ActiveInHierarchy()) world_->OnActiveChanged(*this, was);
}

Object* Object::Find(std::string_view path) const {
    const Object* current = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // A leading, doubled or trailing slash gives an empty name and is skipped, so
        // "/Menu//Title" reads as "Menu/Title".
        if (name.empty()) continue;
        const Object* next = nullptr;
        for (const Object* child : current->children_) {
            if (child->name_ == name && !child->removing_) {
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
    }
    // An empty path, or one of slashes only, has not moved from this object and counts as not
    // found.
    return current == this ? nullptr : const_cast<Object*>(current);
}

std::string Object::Path() const {
    std::string path = name_;
    for (const Object* o = parent_; o; o = o->parent_) path = o->name_ + "/" + path;
    return path;
}

// ---- rect transform ----

Vec2 Object::ParentSize() const {
    return parent_ ? parent_->Size() : world_->GetEngine().CanvasSize();
}

Vec2 Object::ParentRectMin() const {
    if (!parent_) return {0, 0};
    Vec2 size = parent_->Size();
    // A parent's local origin is its pivot, so a 400 x 200 parent with a centred pivot has its
    // lower left at (-200, -100).
    return {-parent_->rect_.pivot.x * size.x, -parent_->rect_.pivot.y * size.y};
}

Affine Object::ParentTransform() const {
    return parent_ ? parent_->WorldTransform() : Affine{};
}

Vec2 Object::Size() const {
    Vec2 parentSize = ParentSize();
    // Anchors 0 and 1 in a parent 400 wide with a sizeDelta of -20 give 400 - 20 = 380; equal
    // anchors leave sizeDelta as the whole size.
    return {rect_.sizeDelta.x + (rect_.anchorMax.x - rect_.anchorMin.x) * parentSize.x,
            rect_.sizeDelta.y + (rect_.anchorMax.y - rect_.anchorMin.y) * parentSize.y};
}

void Object::SetSize(Vec2 size) {
    Vec2 parentSize = ParentSize();
    rect_.sizeDelta = {size.x - (rect_.anchorMax.x - rect_.anchorMin.x) * parentSize.x,
                       size.y - (rect_.anchorMax.y - rect_.anchorMin.y) * parentSize.y};
}

Vec2 Object::OffsetMin() const {
    Vec2 size = rect_.sizeDelta;
    return rect_.anchoredPosition - Vec2{size.x * rect_.pivot.x, size.y * rect_.pivot.y};
}

Vec2 Object::OffsetMax() const {
    Vec2 size = rect_.sizeDelta;
    return rect_.anchoredPosition +
           Vec2{size.x * (1 - rect_.pivot.x), size.y * (1 - rect_.pivot.y)};
}

void Object::SetOffsets(Vec2 offsetMin, Vec2 offsetMax) {
    // sizeDelta is set first because the position is derived from it. Offsets (10, 20) and (-30,
    // -40) with pivot (0.25, 0.75) give sizeDelta (-40, -60) and anchoredPosition (0, -25).
    rect_.sizeDelta = offsetMax - offsetMin;
    rect_.anchoredPosition = offsetMin + Vec2{rect_.sizeDelta.x * rect_.pivot.x,
                                              rect_.sizeDelta.y * rect_.pivot.y};
}

Vec2 Object::LocalPivotPosition() const {
    Vec2 parentSize = ParentSize();
    Vec2 rectMin = ParentRectMin();
    Vec2 anchorMin = rectMin + rect_.anchorMin * parentSize;
    Vec2 anchorMax = rectMin + rect_.anchorMax * parentSize;
    // Between anchors at 0 and 100 a pivot of 0.25 puts the reference point at 25; with equal
    // anchors the pivot drops out.
    Vec2 reference = anchorMin + (anchorMax - anchorMin) * rect_.pivot;
    return reference + rect_.anchoredPosition;
}

Affine Object::WorldTransform() const {
    Affine local = Affine::Make(LocalPivotPosition(), rect_.localRotation, rect_.localScale);
    return ParentTransform().Then(local);
}

Vec2 Object::WorldPosition() const { return ParentTransform().Apply(LocalPivotPosition()); }

void Object::SetWorldPosition(Vec2 position) {
    Vec2 local = ParentTransform().Inverse().Apply(position);
    rect_.anchoredPosition = rect_.anchoredPosition + (local - LocalPivotPosition());
}

Vec2 Object::LossyScale() const { return WorldTransform().Scale(); }

float Object::WorldRotation() const {
    float r = rect_.localRotation;
    for (const Object* o = parent_; o; o = o->parent_) {
        // Seen through a mirror, a counter-clockwise turn is a clockwise one.
        if (o->rect_.localScale.x * o->rect_.localScale.y < 0) r = -r;
        // Added after the flip, because a parent's own turn lies outside its own mirror: a local
        // 40 under a mirrored parent turned by 30 gives -40 + 30 = -10.
        r += o->rect_.localRotation;
    }
    return r;
}

void Object::RotateAround(Vec2 point, float degrees) {
    Affine turn = Affine::Make({0, 0}, degrees, {1, 1});
    Vec2 offset = WorldPosition() - point;
    SetWorldPosition(point + turn.Apply(offset));
    rect_.localRotation += degrees;
}

std::array<Vec2, 4> Object::WorldCorners() const {
    Vec2 size = Size();
    Vec2 lo{-rect_.pivot.x * size.x, -rect_.pivot.y * size.y};
    Vec2 hi = lo + size;
    Affine m = WorldTransform();
    return {m.Apply(lo), m.Apply({lo.x, hi.y}), m.Apply(hi), m.Apply({hi.x, lo.y})};
}

bool Object::ContainsPoint(Vec2 canvasPoint) const {
    Affine m = WorldTransform();
    // Scaled flat or to nothing (a pop-in at its first frame): no area, so no point is inside,
    // and there is no inverse to take the point into the rect's space.
    if (m.a * m.d - m.b * m.c == 0.0f) return false;
    Vec2 local = m.Inverse().Apply(canvasPoint);
    Vec2 size = Size();
    Vec2 lo{-rect_.pivot.x * size.x, -rect_.pivot.y * size.y};
    // Points on the edges count as inside. A negative size puts the upper bound below the lower
    // one, so no point passes.
    return local.x >= lo.x && local.x <= lo.x + size.x && local.y >= lo.y && local.y <= lo.y + size.y;
}

// ---- scripts ----

Script* Object::GetScript(const ScriptType& type) const {
    for (const auto& s : scripts_) {
        // Types are compared by address, so a script type needs one lasting ScriptType object.
        if (&s->Type() == &type) return s.get();
    }
    return nullptr;
}

Script* Object::GetScript(std::string_view typeName) const {
    for (const auto& s : scripts_) {
        if (s->Type().name == typeName) return s.get();
    }
    return nullptr;
}

Script& Object::AddScript(const ScriptType& type) {
    return world_->AddScript(*this, type);
}

}  // namespace core
