// bijak-lint: the perfect games of the quiz, the word game and the matching game.
#include "tools/lint/PerfectGames.hpp"

#include <algorithm>
#include <limits>

#include "core/NumberText.hpp"
#include "matching/KUVGameController.hpp"
#include "quiz/ZEVGameController.hpp"
#include "words/DORGameController.hpp"

namespace lint {

namespace {
using Whole = std::numeric_limits<std::int32_t>;

bool HasRightAnswer(const Zevrana::Types::Question& q) {
    if (!q.answers) return false;
    return std::any_of(q.answers->begin(), q.answers->end(),
                       [](const auto& a) { return a.isCorrect; });
}
}  // namespace

QuizRun PerfectQuiz(const Zevrana::Types::QuestionArray& bank, const QuizRules& rules) {
    std::vector<std::shared_ptr<Zevrana::Types::Question>> order;
    if (bank) order = *bank;
    const auto size = static_cast<std::int32_t>(order.size());
    std::int32_t perGroup = rules.questionsPerGroup;
    if (rules.sortQuestions) {
        // The quiz shuffles and then sorts: questions of one bonus come in any order, and earn
        // the same whichever comes first.
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return a->bonus < b->bonus; });
    } else {
        perGroup = size;  // one group: every question, in the bank's or a shuffled order
    }
    const std::int32_t limit = std::clamp(rules.questionLimit, 0, size);
    // As the quiz starts: the first question counted from 1, the first pick adding one.
    std::int32_t current = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        std::int64_t{rules.firstQuestion} - 2, Whole::min(), Whole::max()));
    std::int32_t questionCount = 0, asked = 0;
    float bonus = 0;
    QuizRun run;
    for (;;) {
        const bool levelComplete = questionCount >= perGroup;
        current = Zevrana::NextQuestion(&order, current, levelComplete);
        if (levelComplete) questionCount = 0;
        if (current < 0) current = 0;
        if (current >= size) break;               // the bank is done: the victory
        if (limit > 0 && ++asked > limit) break;  // the question limit is reached: the victory
        const Zevrana::Types::Question& q = *order[static_cast<std::size_t>(current)];
        if (bonus > q.bonus) questionCount = 0;  // a bonus lower than the last starts a group
        bonus = q.bonus;
        // A question with no right answer earns nothing and counts for no group.
        if (!HasRightAnswer(q)) continue;
        questionCount += 1;
        run.score += bonus;
        run.bonuses.push_back(bonus);
    }
    return run;
}

WordRun PerfectWords(std::vector<std::string> texts, const WordRules& rules) {
    WordRun run;
    if (texts.empty()) return run;
    std::int64_t size = rules.lettersCount;
    for (const auto& t : texts) {
        const std::int32_t s = Dorlune::DORGameController::EntrySize(t);
        if (!t.empty() && s < size) size = s;
    }
    std::int32_t wordsCount = 1;
    // Each turn plays an entry or changes the size; two changes in a row end the game.
    for (std::size_t turn = 0; turn <= 2 * texts.size() + 2; ++turn) {
        auto found = std::find_if(texts.begin(), texts.end(), [&](const std::string& t) {
            return Dorlune::DORGameController::EntrySize(t) == size;
        });
        if (found == texts.end()) {
            if (wordsCount == 1)
                return run;  // nothing of this size from the start of a level: the victory
            wordsCount = 1;
            size += rules.lettersIncrease;
            continue;
        }
        // An entry of one tile, or none, takes no swap, and one with an empty tile (a space at
        // the start or two in a row) never reads as its words: the game checks neither.
        const std::vector<std::string> tiles = Dorlune::DORGameController::EntryTiles(*found);
        if (tiles.size() < 2 ||
            std::find(tiles.begin(), tiles.end(), std::string()) != tiles.end()) {
            run.stuckAt = *found;
            return run;
        }
        run.score += rules.bonusPerLevel;
        run.entries += 1;
        run.tiles += static_cast<std::int32_t>(tiles.size());
        run.seconds += rules.spawnSeconds + kSecondsPerTile * static_cast<float>(tiles.size()) +
                       rules.correctSeconds;
        if (run.levels.empty() || run.levels.back().first != size)
            run.levels.emplace_back(static_cast<std::int32_t>(size), 0);
        run.levels.back().second += 1;
        found->clear();  // the game empties an entry it has used
        wordsCount += 1;
        if (wordsCount > rules.wordsPerLevel) {
            wordsCount = 1;
            size += rules.lettersIncrease;
        }
    }
    return run;
}

MatchRun PerfectMatch(std::size_t pairs, const MatchRules& rules) {
    MatchRun run;
    std::int32_t count = rules.pairsCount;
    for (std::size_t shown = 0; shown < pairs;) {
        if (count < 1) {
            run.stuck = true;  // the controller refuses to build a level of no pairs
            return run;
        }
        const auto level = static_cast<std::int32_t>(
            std::min<std::size_t>(static_cast<std::size_t>(count), pairs - shown));
        run.levels.push_back(level);
        shown += static_cast<std::size_t>(level);
        run.score += rules.bonusPerLevel * static_cast<float>(level);
        run.seconds +=
            kSecondsPerPair * static_cast<float>(level) + Kuvesta::KUVGameController::kLevelUpDelay;
        count = Kuvesta::KUVGameController::NextPairsCount(count, rules.pairsIncrease,
                                                           rules.pairsMaximum);
    }
    return run;
}

std::string Tally(const std::vector<float>& values) {
    std::string out;
    for (std::size_t i = 0; i < values.size();) {
        std::size_t j = i;
        while (j < values.size() && values[j] == values[i]) ++j;
        out += (out.empty() ? "" : ", ") + std::to_string(j - i) + " x " +
               core::FormatNumber(values[i]);
        i = j;
    }
    return out.empty() ? "nothing" : out;
}

}  // namespace lint
