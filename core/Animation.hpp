// Animation clips: data files of keyed curves on the properties of an object and its children,
// with events that call operations by name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Reflect.hpp"

namespace core {

class Object;

enum class AnimProperty {
    PositionX, PositionY, ScaleX, ScaleY, Rotation, SizeX, SizeY,
    ColorR, ColorG, ColorB, ColorA, Fill, Active
};

struct AnimKey {
    float time;
    float value;
};

struct AnimCurve {
    std::string path;  // below the animated object; empty: the object itself
    AnimProperty property;
    std::vector<AnimKey> keys;  // sorted by time

    float Evaluate(float time) const;  // linear between keys, held before the first and after the last
};

struct AnimEvent {
    float time;
    std::string op;  // sent as a named message to the animated object
    Json arg;        // null: no argument
};

struct AnimationClip {
    std::string name;
    float length = 0.0f;
    bool loop = false;
    std::vector<AnimCurve> curves;
    std::vector<AnimEvent> events;

    // {"length": 0.5, "loop": false,
    //  "curves": [{"path": "Text", "property": "scale.x", "keys": [[0, 0], [0.5, 1]]}],
    //  "events": [{"time": 0.5, "op": "PlayAnimation"}]}
    static AnimationClip Parse(const std::string& name, const Json& j, const std::string& file);
    // Applies the pose at `time` to `target` and the children the curves name.
    void Apply(Object& target, float time) const;
};

}  // namespace core
