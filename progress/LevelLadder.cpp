// The open rule, the star rule and the table of ladders.
#include "progress/LevelLadder.hpp"

#include <array>

#include "progress/LevelScript.hpp"
#include "progress/LevelScriptBA.hpp"
#include "progress/LevelScriptDiff.hpp"
#include "progress/LevelScriptGambar.hpp"
#include "progress/LevelScriptSame.hpp"
#include "progress/LevelScriptTF.hpp"
#include "services/EndScreens.hpp"

namespace progress {

namespace {

// The portrait quiz has one level and no level-select screen. A round answered without a miss
// earns 1800 (its bank's bonuses over the questions asked), which is what it counts as won.
constexpr const char* kPortraitQuiz[] = {"QB_GameVertical"};

constexpr std::array kLadders = {
    LevelScriptTF::kLadder,   LevelScript::kLadder,       LevelScriptBA::kLadder,
    LevelScriptSame::kLadder, LevelScriptDiff::kLadder,   LevelScriptGambar::kLadder,
    LevelLadder{"QB_GameVertical", kPortraitQuiz, 1800.0f},
};

}  // namespace

float BestScore(const core::Preferences& prefs, const char* level) {
    return prefs.GetFloat(services::BestScoreKey(level), 0.0f);
}

int OpenLevels(const core::Preferences& prefs, const LevelLadder& ladder) {
    // From the highest level that can open another down: the first that qualifies decides.
    for (std::size_t k = ladder.levels.size(); k-- > 1;) {
        if (Opens(BestScore(prefs, ladder.levels[k - 1]), ladder.threshold)) return static_cast<int>(k) + 1;
    }
    return 1;
}

int Stars(float best, float threshold) {
    if (!(best > 0.0f)) return 0;
    if (best >= threshold) return 3;
    if (best >= threshold / 2.0f) return 2;
    return 1;
}

std::span<const LevelLadder> Ladders() { return kLadders; }

const LevelLadder* FindLadder(std::string_view name) {
    for (const LevelLadder& ladder : kLadders) {
        if (ladder.name == name) return &ladder;
    }
    return nullptr;
}

}  // namespace progress
