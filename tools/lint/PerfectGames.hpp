// bijak-lint: a perfect and fast player's game of each kind, worked out from a level's settings
// with the rules the games themselves call (the quiz's NextQuestion and TimeAllowed, the word
// game's EntrySize and its clips' waits, the matching game's NextPairsCount and level-up delay,
// the one clock of both), so that the best score and the time it takes are known without
// playing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quiz/Types/Question.hpp"

namespace lint {

// The pace of a fast player, the least time each step of a game takes a child who knows every
// answer: below it, a level cannot be finished however well it is played.
// Quiz: to read a question and tap its answer, against the question's own clock.
inline constexpr float kSecondsPerAnswer = 2.0f;
// Word game: for each tile of an entry, to see where it goes and swap it there (two taps and the
// 0.4 s the tiles slide), against the one clock of the game.
inline constexpr float kSecondsPerTile = 1.0f;
// Matching game: to find a pair's partner among the buttons and tap both.
inline constexpr float kSecondsPerPair = 1.5f;

// ---- quiz ----

struct QuizRules {
    std::int32_t questionsPerGroup = 2;  // as the scene sets it, for one player
    std::int32_t firstQuestion = 1;
    std::int32_t questionLimit = 0;
    bool sortQuestions = true;
};

struct QuizRun {
    float score = 0;
    std::vector<float> bonuses;  // of the questions asked, in order
};

// The quiz answered right at every first pick by one player: the bank in the order the quiz asks
// it (sorted by bonus when the scene sorts; any order otherwise, which asks every question), then
// the question cycle's walk, each right pick earning the bonus of its question.
QuizRun PerfectQuiz(const Zevrana::Types::QuestionArray& bank, const QuizRules& rules);

// ---- word game ----

struct WordRules {
    float time = 120;  // the clock is twice this
    std::int32_t wordsPerLevel = 5;
    std::int32_t lettersIncrease = 1;
    float bonusPerLevel = 100;
    std::int32_t lettersCount =
        10000;                  // the controller's starting size, lowered to the smallest entry
    float spawnSeconds = 0.5f;  // the game's waits around each entry
    float correctSeconds = 0.5f;
};

struct WordRun {
    float score = 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> levels;  // size, entries played
    std::int32_t entries = 0;
    std::int32_t tiles = 0;
    float seconds = 0;  // of the clock, at the fast pace
    // The text of an entry that the game reaches and no one can solve (one tile or none), at
    // which the game stands still until the clock runs out; empty when the game ends.
    std::optional<std::string> stuckAt;
};

// The word game's walk through a list: the smallest size first, at most wordsPerLevel entries of
// a size, the size changing by lettersIncrease, the victory at the first size with no entry.
WordRun PerfectWords(std::vector<std::string> texts, const WordRules& rules);

// ---- matching game ----

struct MatchRules {
    float time = 90;  // the clock is twice this
    std::int32_t pairsCount = 4;
    std::int32_t pairsIncrease = 2;
    std::int32_t pairsMaximum = 8;
    float bonusPerLevel = 100;
};

struct MatchRun {
    float score = 0;
    std::vector<std::int32_t> levels;  // the pairs of each level
    float seconds = 0;                 // of the clock, at the fast pace
    bool stuck = false;                // a level of no pairs: the game shows nothing more
};

// Every pair matched at the first try, level by level.
MatchRun PerfectMatch(std::size_t pairs, const MatchRules& rules);

// "2 x 100, 2 x 150": equal values in a row counted.
std::string Tally(const std::vector<float>& values);

}  // namespace lint
