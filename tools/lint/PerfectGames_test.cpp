// The perfect games on small levels: which questions, entries and pairs a perfect player plays,
// the score that makes, and the clock it takes at the fast pace.
#include "tools/lint/PerfectGames.hpp"

#include <gtest/gtest.h>

namespace lint {
namespace {

using Zevrana::Types::Answer;
using Zevrana::Types::Question;

// A bank of one question per bonus; a negative bonus stands for a question with no right answer.
Zevrana::Types::QuestionArray Bank(const std::vector<float>& bonuses) {
    auto bank = std::make_shared<std::vector<std::shared_ptr<Question>>>();
    for (float b : bonuses) {
        auto q = std::make_shared<Question>();
        // The size of the bonus survives the sign, so a question made from -100 still sorts among
        // the 100s and is met by the walk there.
        q->bonus = b < 0 ? -b : b;
        // Only the first answer can be right, and zero counts as right. A negative bonus leaves a
        // question that has answers but none correct, which is the case PerfectQuiz passes over
        // without score.
        q->answers = std::make_shared<std::vector<Answer>>(
            std::vector<Answer>{{"Betul", {}, b >= 0}, {"Salah", {}, false}});
        bank->push_back(q);
    }
    return bank;
}

// Each row runs a whole bank and compares the bonuses in the order they were earned. With two a
// group and a first question of 3, the bank 100, 100, 100, 150, 150, 200 starts at the third 100.
// That one and the first 150 fill the group, so the walk skips the second 150 and goes on to 200.
TEST(PerfectQuiz, AsksEachBonusLevelForItsGroupInBonusOrderUpToTheLimit) {
    struct Case {
        const char* name;
        std::vector<float> bank;
        // Filled by position: questions per group, first question, question limit (0 for no
        // limit), then whether to sort. Reordering the fields of QuizRules would silently change
        // the meaning of every row.
        QuizRules rules;
        std::vector<float> asked;
    } cases[] = {
        {"two of each level, the last level short of questions",
         {150, 100, 200, 100, 150, 100},
         {2, 1, 0, true},
         {100, 100, 150, 150, 200}},
        {"a first question further on counts for the level it falls in",
         {100, 100, 100, 150, 150, 200},
         {2, 3, 0, true},
         {100, 150, 200}},
        {"the question limit ends the quiz",
         {100, 100, 100, 150, 150, 200},
         {2, 1, 3, true},
         {100, 100, 150}},
        {"a limit past the bank is the bank", {100, 150}, {1, 1, 9, true}, {100, 150}},
        {"unsorted: every question, in the bank's order",
         {200, 100, 150},
         {1, 1, 0, false},
         {200, 100, 150}},
        {"a question with no right answer earns nothing and fills no group",
         {-100, 100, 100, 150},
         {2, 1, 0, true},
         {100, 100, 150}},
        {"a first question past the bank asks nothing", {100, 150}, {2, 5, 0, true}, {}},
        {"a first question before the bank starts at its start",
         {100, 150},
         {1, -7, 0, true},
         {100, 150}},
        {"an empty bank", {}, {2, 1, 0, true}, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const QuizRun run = PerfectQuiz(Bank(k.bank), k.rules);
        EXPECT_EQ(run.bonuses, k.asked);
        float sum = 0;
        for (float b : k.asked) sum += b;
        // Exact equality holds because the bonuses are small whole numbers, which a float adds
        // without rounding.
        EXPECT_EQ(run.score, sum);
    }
    // Default rules take two a group from the first question with no limit, so this bank is asked
    // in full and Tally sees three runs of equal values.
    EXPECT_EQ(Tally(PerfectQuiz(Bank({100, 100, 150, 150, 200}), {}).bonuses),
              "2 x 100, 2 x 150, 1 x 200");
    EXPECT_EQ(Tally({}), "nothing");
}

// Sizes start at the smallest entry, since the default lettersCount of 10000 is lowered to it.
// With two words a level, "ab" is alone at size 2, so the walk moves to size 3, plays "abc" and
// "abd", then goes to size 4. Nothing of that size exists, so the game ends with "abe" unplayed.
TEST(PerfectWords, PlaysEachSizeUpToWordsPerLevelAndStopsAtTheFirstMissingSizeOrAnUnsolvableEntry) {
    using Levels = std::vector<std::pair<std::int32_t, std::int32_t>>;
    struct Case {
        const char* name;
        std::vector<std::string> texts;
        std::int32_t wordsPerLevel, lettersIncrease;
        Levels levels;
        // Empty braces in a row mean no value, so the game must end by itself. A text means the
        // walk must halt at exactly that entry.
        std::optional<std::string> stuckAt;
    } cases[] = {
        {"one entry a size, sizes growing by one",
         {"klmn", "ab", "efg", "cd", "hij"},
         1,
         1,
         {{2, 1}, {3, 1}, {4, 1}},
         {}},
        {"a size short of entries goes up at once",
         {"ab", "abc", "abd", "abe"},
         2,
         1,
         {{2, 1}, {3, 2}},
         {}},
        {"a missing size ends the game", {"ab", "abcd"}, 5, 1, {{2, 1}}, {}},
        {"sizes step by lettersIncrease", {"ab", "abcd", "abc"}, 5, 2, {{2, 1}, {4, 1}}, {}},
        {"a sentence's size is its words", {"a b", "c d e", "fgh"}, 5, 1, {{2, 1}, {3, 2}}, {}},
        {"one tile cannot be swapped", {"ab", "a", "cd"}, 5, 1, {}, "a"},
        {"a trailing space counts a word that has no tile", {"ab ", "cd"}, 5, 1, {}, "ab "},
        {"a trailing space in a longer sentence still makes its tiles",
         {"a b ", "cd"},
         5,
         1,
         {{2, 1}, {3, 1}},
         {}},
        {"a leading space makes an empty tile", {"cd", " ab"}, 5, 1, {{2, 1}}, " ab"},
        {"no entries", {}, 5, 1, {}, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        WordRules rules;
        rules.wordsPerLevel = k.wordsPerLevel;
        rules.lettersIncrease = k.lettersIncrease;
        const WordRun run = PerfectWords(k.texts, rules);
        EXPECT_EQ(run.levels, k.levels);
        EXPECT_EQ(run.stuckAt, k.stuckAt);
        std::int32_t entries = 0;
        for (auto [size, played] : k.levels) entries += played;
        // The default bonus of 100 is earned once an entry, whatever its size. The entry the walk
        // is stuck at adds nothing.
        EXPECT_EQ(run.score, 100.0f * static_cast<float>(entries));
    }
    // Each entry: the game's waits around it and a second a tile.
    WordRules rules;
    // Two waits that differ from each other and from the default half second show that both rules
    // reach the sum.
    rules.spawnSeconds = 0.3f;
    rules.correctSeconds = 0.8f;
    const WordRun run = PerfectWords({"ab", "cde"}, rules);
    EXPECT_EQ(run.tiles, 5);
    // Two entries wait 1.1 s each and five tiles take 1 s each, 7.2 s in all. The comparison
    // allows for rounding, as the run adds entry by entry.
    EXPECT_FLOAT_EQ(run.seconds, 2 * (0.3f + 0.8f) + 5 * kSecondsPerTile);
}

// A level takes the current count or whatever pairs are left, if fewer: 15 pairs give 4, 6, then 5
// of a possible 8. A count of 4 shrinking by 2 plays 4 and 2, then reaches 0 with three of nine
// pairs unshown, which is stuck.
TEST(PerfectMatch,
     LevelsGrowFromPairsCountByTheIncreaseUpToTheMaximumAndALevelOfNoPairsStandsStill) {
    struct Case {
        const char* name;
        std::size_t pairs;
        // Filled by position: time, first count, increase, maximum, bonus. PerfectMatch doesn't
        // read the time, so the 90 affects no result.
        MatchRules rules;
        std::vector<std::int32_t> levels;
        bool stuck;
    } cases[] = {
        {"fifteen pairs", 15, {}, {4, 6, 5}, false},
        {"past the maximum levels stay at eight", 20, {}, {4, 6, 8, 2}, false},
        {"a first level above the maximum falls back to it",
         20,
         {90, 10, 2, 8, 100},
         {10, 8, 2},
         false},
        {"no pairs in the first level", 5, {90, 0, 2, 8, 100}, {}, true},
        {"levels that shrink to none", 9, {90, 4, -2, 8, 100}, {4, 2}, true},
        {"no pairs, no level", 0, {}, {}, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const MatchRun run = PerfectMatch(k.pairs, k.rules);
        EXPECT_EQ(run.levels, k.levels);
        // Being stuck needs pairs still to show. With zero pairs the loop never starts, so the
        // flag stays false.
        EXPECT_EQ(run.stuck, k.stuck);
    }
    const MatchRun run = PerfectMatch(15, {});
    EXPECT_EQ(run.score, 1500.0f);
    // Three levels each add the level-up delay, expected here as 0.5 s: 22.5 s of matching plus
    // 1.5 s.
    EXPECT_FLOAT_EQ(run.seconds, 15 * kSecondsPerPair + 3 * 0.5f);
}

}  // namespace
}  // namespace lint
