// The timer that the game screens share: "TimerIcon" with its fill "TimerIcon/Bar" and its
// label "TimerIcon/Text". Each controller keeps the three handles in its own fields.
#pragma once

#include "core/Engine.hpp"

namespace services {

// Finds the timer at scene start. Without "TimerIcon" nothing is looked up; its bar and label
// are each taken only when found.
void FindTimer(core::Engine& engine, core::ObjectRef& timerIcon, core::Ref<core::Image>& timerBar,
               core::Ref<core::Text>& timerText);

// The time left: the bar filled by timeLeft / fullTime (empty when there is no full time), the
// label in whole seconds, halves to the even neighbour.
void ShowTimeLeft(const core::Ref<core::Image>& timerBar, const core::Ref<core::Text>& timerText, float timeLeft,
                  float fullTime);

// The clock of the word and matching games: twice the seconds of their `time` field, given once
// for the whole game and never refilled.
inline float WholeClock(float time) { return time + time; }

// The time-up: the icon plays its default clip.
void PlayTimeUp(core::ObjectRef timerIcon);

}  // namespace services
