// The score as the games show it: a label that counts up towards the score earned.
#pragma once

#include <cmath>
#include <string>

#include "core/NumberText.hpp"
#include "core/ScriptSteps.hpp"

namespace services {

// How fast a shown score closes on the earned one: the fraction frame time x rate of the gap.
inline constexpr float kScoreCountRate = 10.0f;

// Moves the shown score one frame nearer the earned one; false when it has caught up (it only
// ever counts up, and stands still while the frame time is 0).
inline bool CountScoreUp(float& shown, float earned, float dt) {
    if (!(earned > shown)) return false;
    shown = core::Approach(shown, earned, dt, kScoreCountRate);
    return true;
}

// The label of a shown score: the smallest whole number not below it.
inline std::string ScoreLabel(float shown) { return core::FormatNumber(std::ceil(shown)); }

}  // namespace services
