// A game's levels as its level-select screen opens them, one after another as best scores
// reach a threshold, and the stars a level's best score earns. The level-select scripts and the
// progress screen both decide through these functions, so the two never disagree.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/Preferences.hpp"

namespace progress {

struct LevelLadder {
    // How scene files name the ladder: the level-select script's type name, or for a game
    // without a level-select screen its one level's scene.
    std::string_view name;
    // The level scenes, level 1 first; each keeps its best score under services::BestScoreKey.
    std::span<const char* const> levels;
    // The best score of a level that opens the next one.
    float threshold;
};

// Whether a level's best score opens the next level.
inline bool Opens(float best, float threshold) { return best >= threshold; }

// The best score stored for a level scene, 0 when it has none.
float BestScore(const core::Preferences& prefs, const char* level);

// How many levels are open, counted from level 1, which always is: every level up to the one
// after the highest level whose best score reaches the threshold. The last level's score opens
// nothing.
int OpenLevels(const core::Preferences& prefs, const LevelLadder& ladder);

// The stars, 0 to 3, that a level's tile shows for its best score:
//   0  not played yet (no best score above 0);
//   1  played;
//   2  half the threshold reached;
//   3  the threshold reached: the level is won, and the next one is open.
int Stars(float best, float threshold);

// The ladders that scene files may name: the six level-select screens' and the portrait quiz's.
std::span<const LevelLadder> Ladders();
const LevelLadder* FindLadder(std::string_view name);

}  // namespace progress
