// The word-scramble levels as shipped: every list read from its scene file and held to the rules
// that keep a level fair to a child (clean spaces, no right answer refused as another entry's
// anagram, pictures that exist, a best score of 1000 reached before the victory and within the
// clock), and the rules themselves proven on small broken lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "app/Scripts.hpp"
#include "core/Engine.hpp"
#include "core/SceneFile.hpp"
#include "words/DORGameController.hpp"
#include "words/DORWordsWithHints.hpp"
#include "words/TextUnits.hpp"

namespace {

namespace fs = std::filesystem;
using Dorlune::DORGameController;
using Dorlune::Types::WordWithHints;

const std::string kContent = std::string(BIJAK_SOURCE_DIR) + "/content";

// The best score a level-select screen asks of a level before it opens the next one.
constexpr float kUnlockScore = 1000.0f;
// The least clock a child gets for each tile of the entries that reach that score.
constexpr float kSecondsPerTile = 6.0f;

struct LevelRules {
    float time = 120;  // half the clock, which is never refilled
    std::int32_t wordsPerLevel = 5;
    std::int32_t lettersIncrease = 1;
    float bonusPerLevel = 100;
};

// The game's walk through a list: the smallest size first, at most wordsPerLevel entries of a
// size, the size growing by lettersIncrease, and the victory at the first size with no entry.
// Entries of one size make as many tiles each, so the shuffle changes nothing here.
struct Walk {
    std::vector<std::pair<std::int32_t, std::int32_t>> levels;  // size, entries played
    float victoryScore = 0;
    std::int32_t tilesToUnlock = -1;  // tiles played until the score reaches kUnlockScore; -1: never
};

Walk WalkLevels(const std::vector<WordWithHints>& list, const LevelRules& rules) {
    std::map<std::int32_t, std::int32_t> bySize;
    for (const auto& entry : list) {
        if (!entry.word.empty()) ++bySize[DORGameController::EntrySize(entry.word)];
    }
    Walk walk;
    if (bySize.empty() || rules.wordsPerLevel < 1 || rules.lettersIncrease < 1) return walk;
    std::int32_t tiles = 0;
    for (auto size = bySize.begin()->first; bySize.count(size) != 0; size += rules.lettersIncrease) {
        const std::int32_t played = std::min(bySize[size], rules.wordsPerLevel);
        walk.levels.emplace_back(size, played);
        for (std::int32_t i = 0; i < played; ++i) {
            walk.victoryScore += rules.bonusPerLevel;
            tiles += size;
            if (walk.tilesToUnlock < 0 && walk.victoryScore >= kUnlockScore) walk.tilesToUnlock = tiles;
        }
    }
    return walk;
}

std::string Describe(const Walk& walk) {
    std::string out;
    for (auto [size, played] : walk.levels) {
        out += (out.empty() ? "" : ", ") + std::to_string(played) + " of size " + std::to_string(size);
    }
    return out.empty() ? "no level" : out;
}

// The same letters, or for a sentence the same words, whatever their order: two entries of one
// size with one key take each other's tiles, and the game accepts only its own order.
std::string AnagramKey(const std::string& text) {
    if (text.find(' ') == std::string::npos) {
        std::u16string units = Dorlune::ToUnits(text);
        std::sort(units.begin(), units.end());
        return Dorlune::FromUnits(units);
    }
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    std::sort(words.begin(), words.end());
    std::string key;
    for (const auto& w : words) key += w + " ";
    return key;
}

// What is wrong with a level's list, each problem in words a designer acts on.
std::vector<std::string> Problems(const std::vector<WordWithHints>& list, const LevelRules& rules,
                                  const core::Resources& resources) {
    std::vector<std::string> out;
    std::map<std::pair<std::int32_t, std::string>, std::string> byLetters;
    for (const auto& entry : list) {
        const std::string& text = entry.word;
        const std::string quoted = "\"" + text + "\"";
        if (text.empty()) {
            out.push_back("an entry with no text");
            continue;
        }
        if (text.front() == ' ' || text.back() == ' ' || text.find("  ") != std::string::npos) {
            out.push_back(quoted + " has a leading, trailing or doubled space");
        }
        auto [seen, fresh] = byLetters.emplace(std::pair{DORGameController::EntrySize(text), AnagramKey(text)}, text);
        if (!fresh) {
            out.push_back(seen->second == text ? quoted + " is listed twice"
                                               : quoted + " and \"" + seen->second + "\" are anagrams of one size");
        }
        if (entry.imageHint && !resources.Has(core::AssetKind::Picture, entry.imageHint.key)) {
            out.push_back(quoted + " asks for the picture \"" + entry.imageHint.key + "\", which does not exist");
        }
    }
    if (rules.wordsPerLevel < 1 || rules.lettersIncrease < 1) {
        out.push_back("wordsPerLevel and lettersIncrease must be at least 1");  // no walk to judge
        return out;
    }
    const Walk walk = WalkLevels(list, rules);
    if (walk.victoryScore < kUnlockScore) {
        out.push_back("the victory comes at a score of " + std::to_string(static_cast<int>(walk.victoryScore)) +
                      " (" + Describe(walk) + "), below the 1000 that opens the next level");
    } else if (2 * rules.time < kSecondsPerTile * static_cast<float>(walk.tilesToUnlock)) {
        out.push_back("a clock of " + std::to_string(static_cast<int>(2 * rules.time)) + " s leaves less than 6 s for each of the " +
                      std::to_string(walk.tilesToUnlock) + " tiles played to reach 1000");
    }
    return out;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += "\n  " + l;
    return out;
}

// ---- the rules on small lists ----

std::vector<WordWithHints> List(const std::vector<std::string>& texts) {
    std::vector<WordWithHints> list;
    for (const auto& t : texts) list.push_back({t, std::nullopt, {}});
    return list;
}

TEST(WordContentRulesTest, TheWalkPlaysEachSizeUpToWordsPerLevelAndStopsAtTheFirstMissingSize) {
    struct Case {
        const char* name;
        std::vector<std::string> texts;
        LevelRules rules;
        std::vector<std::pair<std::int32_t, std::int32_t>> levels;
        float victoryScore;
        std::int32_t tilesToUnlock;
    } cases[] = {
        {"the extra entries of a size and the sizes past a missing one are never shown",
         {"aab", "ccd", "eeef", "gggh", "iiij", "kkkkkl"}, {120, 2, 1, 100}, {{3, 2}, {4, 2}}, 400, -1},
        {"a size short of entries goes up at once", {"aab", "ccde", "fffg"}, {120, 2, 1, 100}, {{3, 1}, {4, 2}}, 300, -1},
        {"the smallest size starts, wherever it stands", {"abcde", "abc", "abcd"}, {120, 5, 1, 100},
         {{3, 1}, {4, 1}, {5, 1}}, 300, -1},
        {"sizes step by lettersIncrease", {"abc", "abcde", "abcd"}, {120, 5, 2, 100}, {{3, 1}, {5, 1}}, 200, -1},
        {"sentences count words; empty texts count nothing", {"a b", "c d e", "", "f g h"}, {120, 5, 1, 100},
         {{2, 1}, {3, 2}}, 300, -1},
        {"1000 reached in the second level", {"aab", "aac", "aad", "aae", "aaf", "aag", "aaaa", "aaab", "aaac", "aaad",
                                              "aaae", "aaaf"},
         {120, 6, 1, 100}, {{3, 6}, {4, 6}}, 1200, 6 * 3 + 4 * 4},
        {"the bonus per entry counts", {"ab", "cd"}, {120, 5, 1, 500}, {{2, 2}}, 1000, 4},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Walk walk = WalkLevels(List(k.texts), k.rules);
        EXPECT_EQ(walk.levels, k.levels);
        EXPECT_EQ(walk.victoryScore, k.victoryScore);
        EXPECT_EQ(walk.tilesToUnlock, k.tilesToUnlock);
    }
}

TEST(WordContentRulesTest, EachRuleRefusesAListThatBreaksItAndOnlyThatRule) {
    core::Resources pictures;
    pictures.Add(core::AssetKind::Picture, "Images/kucing");
    // Five entries of three letters and five of four: 1000 at the victory after 35 tiles, which a
    // clock of 2 x 120 s covers at 6 s a tile.
    const std::vector<std::string> fair = {"abc", "abd", "abe", "abf", "abg", "abcd", "abce", "abcf", "abcg", "abch"};
    // Five of three letters and five of five: a game that steps by two.
    const std::vector<std::string> gap = {"abc", "abd", "abe", "abf", "abg", "abcde", "abcdf", "abcdg", "abcdh", "abcdi"};
    auto with = [&](std::vector<std::pair<std::size_t, std::string>> changes) {
        auto texts = fair;
        for (const auto& [at, text] : changes) texts[at] = text;
        return List(texts);
    };
    auto picture = [&](const std::string& key) {
        auto list = List(fair);
        list[0].imageHint.key = key;
        return list;
    };

    EXPECT_EQ(Problems(picture("Images/kucing"), {}, pictures), std::vector<std::string>{});
    EXPECT_EQ(Problems(List(gap), {120, 5, 2, 100}, pictures), std::vector<std::string>{});

    struct Case {
        const char* name;
        std::vector<WordWithHints> list;
        LevelRules rules;
        std::string problem;
    } cases[] = {
        {"a leading space", with({{0, " abc"}}), {}, "\" abc\" has a leading, trailing or doubled space"},
        {"a trailing space", with({{0, "abc "}}), {}, "\"abc \" has a leading, trailing or doubled space"},
        {"a doubled space", with({{0, "ab  cd"}}), {}, "\"ab  cd\" has a leading, trailing or doubled space"},
        {"two words of one size with the same letters", with({{1, "bca"}}), {},
         "\"bca\" and \"abc\" are anagrams of one size"},
        {"two sentences of one size with the same words", with({{0, "ab cd ef"}, {1, "cd ef ab"}}), {},
         "\"cd ef ab\" and \"ab cd ef\" are anagrams of one size"},
        {"an entry twice", with({{1, "abc"}}), {}, "\"abc\" is listed twice"},
        {"an empty entry besides the ten", [&] {
             auto list = List(fair);
             list.push_back({"", std::nullopt, {}});
             return list;
         }(),
         {}, "an entry with no text"},
        {"a picture that is not packaged", picture("Images/anjing-laut"), {},
         "\"abc\" asks for the picture \"Images/anjing-laut\", which does not exist"},
        {"too few entries played a level", List(fair), {120, 4, 1, 100},
         "the victory comes at a score of 800 (4 of size 3, 4 of size 4), below the 1000 that opens the next level"},
        {"a missing size ends the game early", List(gap), {},
         "the victory comes at a score of 500 (5 of size 3), below the 1000 that opens the next level"},
        {"a clock too short for the tiles", List(fair), {100, 5, 1, 100},
         "a clock of 200 s leaves less than 6 s for each of the 35 tiles played to reach 1000"},
        {"a level that never grows", List(fair), {120, 5, 0, 100}, "wordsPerLevel and lettersIncrease must be at least 1"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(Problems(k.list, k.rules, pictures), std::vector<std::string>{k.problem});
    }
}

// ---- the shipped levels ----

std::vector<std::string> ShippedWordLevels() {
    std::vector<std::string> names;
    for (const auto& file : fs::directory_iterator(fs::path(kContent) / "scenes")) {
        const std::string stem = file.path().stem().string();
        if (file.path().extension() == ".json" && stem.rfind("QB_GameWord", 0) == 0) names.push_back(stem);
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct ShippedLevel {
    std::vector<WordWithHints> list;
    LevelRules rules;
};

class WordContentTest : public ::testing::Test {
protected:
    WordContentTest() {
        app::RegisterScripts(engine.Scripts());
        engine.GetResources().IndexFolder(kContent);
    }
    // The level's list and rules as the scene file gives them, read without starting the scene.
    ShippedLevel Read(const std::string& scene) {
        ShippedLevel level;
        engine.GetWorld().BeginStaging();
        try {
            core::BuildScene(engine, scene);
        } catch (const std::exception& e) {
            ADD_FAILURE() << scene << " does not load: " << e.what();
        }
        core::Object* controller = nullptr;
        for (core::Object* root : engine.GetWorld().StagedRoots()) {
            if (root->Name() == "Controller") controller = root;
        }
        if (!controller) {
            ADD_FAILURE() << scene << " has no object \"Controller\"";
        } else if (auto* c = controller->GetScript<DORGameController>(); !c) {
            ADD_FAILURE() << scene << ": the controller has no DORGameController";
        } else if (auto* words = controller->GetScript<Dorlune::DORWordsWithHints>(); !words) {
            ADD_FAILURE() << scene << ": the controller has no DORWordsWithHints";
        } else {
            level.list = *words->wordsWithHints;
            level.rules = {c->time, c->wordsPerLevel, c->lettersIncrease, c->bonusPerLevel};
        }
        engine.GetWorld().DiscardStaged();
        return level;
    }

    core::Engine engine;
};

TEST_F(WordContentTest, EveryShippedWordLevelKeepsTheRulesOfAFairLevel) {
    std::vector<std::string> expected;
    for (const char* family : {"QB_GameWord", "QB_GameWordBA"}) {
        expected.push_back(family);
        for (int n = 2; n <= 10; ++n) expected.push_back(family + std::to_string(n));
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(ShippedWordLevels(), expected);

    for (const auto& scene : expected) {
        ShippedLevel level = Read(scene);
        std::vector<std::string> problems = Problems(level.list, level.rules, engine.GetResources());
        EXPECT_TRUE(problems.empty()) << scene << ":" << Joined(problems);
    }
}

}  // namespace
