// Helpers for tests that drive an engine frame by frame.
#include "core/testing/EngineFixture.hpp"

#include <cmath>

namespace core::testing {

void StepFrames(Engine& engine, int frames, float dt) {
    for (int i = 0; i < frames; ++i) engine.Step(dt);
}

void StepSeconds(Engine& engine, float seconds, float dt) {
    // Rounds to the nearest whole frame, because a float quotient can land just under it and a
    // plain cast would then drop a frame: 1 second at 0.02 gives 50.
    int frames = static_cast<int>(std::lround(seconds / dt));
    StepFrames(engine, frames, dt);
}

bool LoadSceneText(Engine& engine, const std::string& name, const std::string& json) {
    engine.GetResources().AddSceneText(name, json);
    return engine.LoadSceneNow(name);
}

Object* ObjectAt(Engine& engine, const std::string& path) {
    Object* found = nullptr;
    engine.GetWorld().ForEach([&](Object& o) {
        // ForEach has no early exit, so the walk goes on after a match and the null test keeps the
        // first one.
        if (!found && o.Path() == path) found = &o;
    });
    return found;
}

std::string TextAt(Engine& engine, const std::string& path) {
    Object* o = ObjectAt(engine, path);
    Text* text = o ? o->Get<Text>() : nullptr;
    return text ? text->text : "<none>";
}

void TapCentre(Engine& engine, const Object& target) {
    Vec2 centre{0, 0};
    // A quarter of each of the four corners adds up to their mean, also for a rotated object.
    for (Vec2 corner : target.WorldCorners()) centre = centre + corner * 0.25f;
    engine.GetInput().PointerDown(centre);
    engine.GetInput().PointerUp(centre);
}

}  // namespace core::testing
