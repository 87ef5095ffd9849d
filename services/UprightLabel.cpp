/*
 * Corrects its object's local rotation once per frame from its current world rotation, and
 * registers the script with its one scene field.
 */
#include "services/UprightLabel.hpp"

#include <cmath>

void UprightLabel::OnFrame() {
    if (level) {
        float& local = GetObject().Rect().localRotation;
        local = std::fmod(local - GetObject().WorldRotation(), 360.0f);
        return;
    }
    float turn = std::fmod(GetObject().WorldRotation(), 360.0f);
    if (turn > 180.0f) turn -= 360.0f;
    if (turn <= -180.0f) turn += 360.0f;
    // Local 36 on a wheel at 60 gives 96, so local becomes 216 and world 276, or -84.
    if (std::fabs(turn) > 90.0f) {
        float& local = GetObject().Rect().localRotation;
        local = std::fmod(local + 180.0f, 360.0f);
    }
}

const core::ScriptType& UprightLabel::Type() {
    static const core::ScriptType type =
        core::ScriptClass<UprightLabel>("UprightLabel").Field("level", &UprightLabel::level).Build();
    return type;
}
