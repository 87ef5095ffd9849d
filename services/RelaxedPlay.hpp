// Relaxed play ("Main santai"), for the youngest players, for whom a clock is a barrier: a
// setting of the start menu under which no game's clock runs down, while everything else plays
// as usual. The three game controllers read it once at scene start and send every second their
// clocks would lose, and every time-up test, through these steps; their best scores are kept
// apart (`EndScreens`), so that they open no level.
#pragma once

#include <string>

#include "core/Engine.hpp"

namespace services {

// The preference that holds the setting: 1 is on; anything else, or none, is off.
inline constexpr const char* kRelaxedPlayKey = "RelaxedPlay";
// What a relaxed best score's key has after the normal one: "QB_Game1HighScoreSantai".
inline constexpr const char* kRelaxedBestScoreSuffix = "Santai";

// Whether relaxed play is on: the one read of the setting.
bool RelaxedPlayOn(core::Engine& engine);
void SetRelaxedPlay(core::Engine& engine, bool on);

// The seconds a clock loses for `seconds` of play or for a price in time (a hint, a wrong pair):
// all of them, or none in relaxed play.
inline float ClockLoss(bool relaxed, float seconds) { return relaxed ? 0.0f : seconds; }

// Whether a clock with `timeLeft` has run out: never in relaxed play, even for a level or a
// question that gives no time at all.
inline bool TimeIsUp(bool relaxed, float timeLeft) { return !relaxed && timeLeft <= 0.0f; }

// The timer of relaxed play: the bar full, the seconds' label empty, and the sign that the clock
// is off, the icon's hidden child "Santai", shown (a timer without one is only full).
void ShowRelaxedTimer(core::ObjectRef timerIcon, const core::Ref<core::Image>& timerBar,
                      const core::Ref<core::Text>& timerText);

}  // namespace services
