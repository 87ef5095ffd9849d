// Scene objects: a name, a tag, an own active flag, a place in the tree, a rect transform,
// components and scripts. Objects are owned by the world; everyone else holds an ObjectRef.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/Components.hpp"
#include "core/Handle.hpp"
#include "core/Math.hpp"

namespace core {

class Engine;
class Script;
struct ScriptType;

// Positions are in canvas units, y pointing up, the canvas origin at its lower left corner.
struct RectTransform {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f, 0.0f};
    Vec2 sizeDelta{100.0f, 100.0f};
    Vec2 localScale{1.0f, 1.0f};
    float localRotation = 0.0f;  // degrees, counter-clockwise
};

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();

    ObjectRef Ref() const { return self_; }
    Engine& GetEngine() const;
    World& GetWorld() const { return *world_; }

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }

    // Own flag, and shown in the tree (the object and all its parents active).
    bool ActiveSelf() const { return active_; }
    bool ActiveInHierarchy() const;
    // Shows or hides; runs the creation, enable and disable hooks of the scripts that change.
    void SetActive(bool active);

    // Tree.
    Object* Parent() const { return parent_; }
    const std::vector<Object*>& Children() const { return children_; }
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Object* Child(int index) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // Makes this the last child of `parent` (nullptr: a root of its scene), keeping its place on
    // screen when `keepWorldPosition` is true.
    void SetParent(Object* parent, bool keepWorldPosition = true);
    bool IsDescendantOf(const Object* ancestor) const;
    // A named child, or a slash path of names below this object, shown or hidden.
    Object* Find(std::string_view relativePath) const;
    std::string Path() const;  // "Canvas/Menu/Title"

    // Rect transform.
    RectTransform& Rect() { return rect_; }
    const RectTransform& Rect() const { return rect_; }
    Vec2 Size() const;  // the rect's size, anchors stretched over the parent
    void SetSize(Vec2 size);  // adjusts sizeDelta so that Size() becomes `size`
    Vec2 OffsetMin() const;
    Vec2 OffsetMax() const;
    void SetOffsets(Vec2 offsetMin, Vec2 offsetMax);
    Affine WorldTransform() const;  // local rect space (pivot at origin) to canvas
    Vec2 WorldPosition() const;     // the pivot on the canvas
    void SetWorldPosition(Vec2 position);
    Vec2 LossyScale() const;
    float WorldRotation() const;
    // Turns the object by `degrees` about a canvas point: its position moves on the circle and
    // its rotation grows by the same angle.
    void RotateAround(Vec2 point, float degrees);
    // The rect's corners on the canvas: lower left, upper left, upper right, lower right.
    std::array<Vec2, 4> WorldCorners() const;
    bool ContainsPoint(Vec2 canvasPoint) const;

    // Components (at most one of each kind).
    template <class C>
    C* Get() const {
        return std::get<std::unique_ptr<C>>(components_).get();
    }
    template <class C>
    C& Add() {
        auto& slot = std::get<std::unique_ptr<C>>(components_);
        if (!slot) {
            slot = std::make_unique<C>();
            slot->object = this;
        }
        return *slot;
    }
    template <class C>
    void Remove() {
        std::get<std::unique_ptr<C>>(components_).reset();
    }
    template <class C>
    bool Has() const {
        return Get<C>() != nullptr;
    }

    // Scripts, in the order they were added.
    const std::vector<std::unique_ptr<Script>>& Scripts() const { return scripts_; }
    Script* GetScript(const ScriptType& type) const;
    Script* GetScript(std::string_view typeName) const;
    template <class S>
    S* GetScript() const {
        return static_cast<S*>(GetScript(S::Type()));
    }
    // Adds a script; on a shown object its creation and enable hooks run at once.
    Script& AddScript(const ScriptType& type);
    template <class S>
    S& AddScript() {
        return static_cast<S&>(AddScript(S::Type()));
    }

    bool Survives() const { return survives_; }
    bool IsBeingRemoved() const { return removing_; }

private:
    friend class World;
    Object(World* world, ObjectRef self, std::string name);
    Affine ParentTransform() const;  // the parent's local rect space, or the canvas
    Vec2 ParentSize() const;
    Vec2 ParentRectMin() const;  // lower left of the parent rect in its own local space
    Vec2 LocalPivotPosition() const;  // where the pivot sits in the parent's local space

    World* world_;
    ObjectRef self_;
    std::string name_;
    std::string tag_;
    bool active_ = true;
    bool survives_ = false;
    bool removing_ = false;
    bool staged_ = false;  // built for a scene that has not started yet: no hooks run
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
    RectTransform rect_;
    std::tuple<std::unique_ptr<Text>, std::unique_ptr<Image>, std::unique_ptr<Button>,
               std::unique_ptr<GridLayout>, std::unique_ptr<Slider>,
               std::unique_ptr<AnimationPlayer>, std::unique_ptr<AnimationStateMachine>,
               std::unique_ptr<SoundSource>, std::unique_ptr<Selection>>
        components_;
    std::vector<std::unique_ptr<Script>> scripts_;
};

template <class C>
C* Ref<C>::Get() const {
    Object* o = object_.Get();
    return o ? o->template Get<C>() : nullptr;
}

}  // namespace core
