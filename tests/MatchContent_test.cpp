// The matching levels as shipped: every pair set read from its scene file and held to the rules
// that keep a level fair to a child (at least two level changes, no text that two pairs show,
// texts that fit their buttons, pictures that exist, a best score of 1500 within the clock), and
// the rules themselves proven on small broken sets; and the screens that lead to those levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "core/SceneFile.hpp"
#include "matching/KUVGameController.hpp"
#include "matching/KUVPairsImageText.hpp"
#include "matching/KUVPairsTextText.hpp"
#include "services/ZEVLoadLevel.hpp"
#include "tests/ContentEngine.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::kContent;
using Kuvesta::KUVGameController;

// The best score a level-select screen asks of a level before it opens the next one.
constexpr float kUnlockScore = 1500.0f;
// The least clock a child gets for each pair matched on the way to that score.
constexpr float kSecondsPerPair = 5.0f;
// What a pair button of 272 x 104 holds at font 36.
constexpr std::size_t kMaxCharacters = 12;

struct LevelRules {
    float time = 90;  // half the clock, which is never refilled
    std::int32_t pairsCount = 4;
    std::int32_t pairsIncrease = 2;
    std::int32_t pairsMaximum = 8;
    float bonusPerLevel = 100;
};

// One pair as a child sees it: the texts on its buttons (a picture pair shows its name only),
// and the picture, if any.
struct Pair {
    std::vector<std::string> texts;
    std::string picture;
};

std::string Describe(const Pair& pair) {
    if (!pair.picture.empty()) return pair.picture;
    std::string out;
    for (std::size_t i = 0; i < pair.texts.size(); ++i) out += (i == 0 ? "" : "/") + pair.texts[i];
    return out;
}

// The pairs each level of a game shows: pairsCount first, then pairsIncrease more at every level
// change up to pairsMaximum, the last level taking what is left. Empty when a level would show
// no pair, which the controller cannot build.
std::vector<std::int32_t> LevelSizes(std::size_t pairs, const LevelRules& rules) {
    std::vector<std::int32_t> sizes;
    std::int32_t count = rules.pairsCount;
    for (std::size_t shown = 0; shown < pairs;) {
        if (count < 1) return {};
        const auto size = static_cast<std::int32_t>(std::min<std::size_t>(count, pairs - shown));
        sizes.push_back(size);
        shown += static_cast<std::size_t>(size);
        count = std::clamp(count + rules.pairsIncrease, 0, rules.pairsMaximum);
    }
    return sizes;
}

std::string Joined(const std::vector<std::int32_t>& sizes) {
    std::string out;
    for (auto s : sizes) out += (out.empty() ? "" : ", ") + std::to_string(s);
    return out;
}

std::size_t Characters(const std::string& utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// What is wrong with a level's set, each problem in words a designer acts on.
std::vector<std::string> Problems(const std::vector<Pair>& set, const LevelRules& rules,
                                  const core::Resources& resources) {
    std::vector<std::string> out;
    std::map<std::string, std::string> shownBy;  // text -> the first pair that shows it
    for (const auto& pair : set) {
        const std::string name = Describe(pair);
        if (!pair.picture.empty() && !resources.Has(core::AssetKind::Picture, pair.picture)) {
            out.push_back("pair " + name + ": the picture does not exist");
        }
        for (const auto& text : pair.texts) {
            if (text.empty()) {
                out.push_back("pair " + name + " has an empty text");
                continue;
            }
            if (Characters(text) > kMaxCharacters) {
                out.push_back("pair " + name + ": \"" + text + "\" has " +
                              std::to_string(Characters(text)) +
                              " characters, more than the 12 that fit a button");
            }
            auto [seen, fresh] = shownBy.emplace(text, name);
            if (!fresh)
                out.push_back("\"" + text + "\" is shown by two pairs: " + seen->second + " and " +
                              name);
        }
    }
    if (rules.bonusPerLevel <= 0) {
        out.push_back("bonusPerLevel must be above 0");  // no score to judge
        return out;
    }
    const std::vector<std::int32_t> sizes = LevelSizes(set.size(), rules);
    if (sizes.empty() && !set.empty()) {
        out.push_back("pairsCount must stay at least 1 at every level");
        return out;
    }
    if (sizes.size() < 3) {
        out.push_back("the levels show " +
                      (sizes.empty() ? std::string("no pair") : Joined(sizes) + " pairs") +
                      ": fewer than two level changes");
    }
    const float setScore = rules.bonusPerLevel * static_cast<float>(set.size());
    const auto pairsToUnlock = static_cast<int>(std::ceil(kUnlockScore / rules.bonusPerLevel));
    if (setScore < kUnlockScore) {
        out.push_back("the whole set gives " + std::to_string(static_cast<int>(setScore)) +
                      " points, below the 1500 that opens the next level");
    }
    if (2 * rules.time < kSecondsPerPair * static_cast<float>(pairsToUnlock)) {
        out.push_back("a clock of " + std::to_string(static_cast<int>(2 * rules.time)) +
                      " s leaves less than 5 s for each of the " + std::to_string(pairsToUnlock) +
                      " pairs that make 1500");
    }
    return out;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += "\n  " + l;
    return out;
}

// ---- the rules on small sets ----

TEST(MatchContentRulesTest,
     LevelsGrowFromPairsCountByPairsIncreaseUpToTheMaximumAndTheLastTakesWhatIsLeft) {
    struct Case {
        const char* name;
        std::size_t pairs;
        LevelRules rules;
        std::vector<std::int32_t> sizes;
    } cases[] = {
        {"fifteen pairs make three levels", 15, {}, {4, 6, 5}},
        {"eighteen fill the third", 18, {}, {4, 6, 8}},
        {"past the maximum levels stay at eight", 20, {}, {4, 6, 8, 2}},
        {"ten end in the second level", 10, {}, {4, 6}},
        {"fewer than pairsCount make one level", 3, {}, {3}},
        {"a first level above the maximum falls back to it", 20, {90, 10, 2, 8, 100}, {10, 8, 2}},
        {"no increase keeps every level the same", 9, {90, 3, 0, 8, 100}, {3, 3, 3}},
        {"a level that would show no pair", 9, {90, 3, -3, 8, 100}, {}},
        {"no pairs, no level", 0, {}, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(LevelSizes(k.pairs, k.rules), k.sizes);
    }
}

std::vector<Pair> TextSet(std::size_t n) {
    std::vector<Pair> set;
    for (std::size_t i = 0; i < n; ++i)
        set.push_back({{"a" + std::to_string(i), "b" + std::to_string(i)}, ""});
    return set;
}

std::vector<Pair> PictureSet(const std::vector<std::string>& keys) {
    std::vector<Pair> set;
    for (const auto& key : keys)
        set.push_back({{KUVGameController::PictureName(core::PictureRef{key})}, key});
    return set;
}

TEST(MatchContentRulesTest, EachRuleRefusesASetThatBreaksItAndOnlyThatRule) {
    core::Resources pictures;
    std::vector<std::string> keys;
    for (int i = 0; i < 15; ++i) {
        keys.push_back("Images/p" + std::to_string(i));
        pictures.Add(core::AssetKind::Picture, keys.back());
    }
    pictures.Add(core::AssetKind::Picture, "Other/p3");
    pictures.Add(core::AssetKind::Picture, "Images/penyedutminuman");
    // Fifteen pairs: levels of 4, 6 and 5, 1500 at the victory after 15 matches, which 180 s
    // covers at 5 s a pair.
    EXPECT_EQ(Problems(TextSet(15), {}, pictures), std::vector<std::string>{});
    EXPECT_EQ(Problems(PictureSet(keys), {}, pictures), std::vector<std::string>{});
    EXPECT_EQ(Problems(TextSet(3), {90, 1, 0, 1, 500}, pictures), std::vector<std::string>{});

    auto text = [](std::size_t at, std::vector<std::string> texts) {
        auto set = TextSet(15);
        set[at].texts = std::move(texts);
        return set;
    };
    auto picture = [&](std::size_t at, const std::string& key) {
        auto changed = keys;
        changed[at] = key;
        return PictureSet(changed);
    };
    struct Case {
        const char* name;
        std::vector<Pair> set;
        LevelRules rules;
        std::string problem;
    } cases[] = {
        {"a first text twice",
         text(4, {"a1", "b4"}),
         {},
         "\"a1\" is shown by two pairs: a1/b1 and a1/b4"},
        {"a second text twice",
         text(4, {"a4", "b1"}),
         {},
         "\"b1\" is shown by two pairs: a1/b1 and a4/b1"},
        {"a text on both sides",
         text(4, {"b1", "c4"}),
         {},
         "\"b1\" is shown by two pairs: a1/b1 and b1/c4"},
        {"a pair of one word twice",
         text(4, {"c4", "c4"}),
         {},
         "\"c4\" is shown by two pairs: c4/c4 and c4/c4"},
        {"two pictures of one name",
         picture(5, "Other/p3"),
         {},
         "\"p3\" is shown by two pairs: Images/p3 and Other/p3"},
        {"thirteen characters",
         text(2, {"a2", "tigabelashurf"}),
         {},
         "pair a2/tigabelashurf: \"tigabelashurf\" has 13 characters, more than the 12 that fit a "
         "button"},
        {"a picture name too long",
         picture(0, "Images/penyedutminuman"),
         {},
         "pair Images/penyedutminuman: \"penyedutminuman\" has 15 characters, more than the 12 "
         "that fit a button"},
        {"a picture that is not packaged",
         picture(0, "Images/anjing-laut"),
         {},
         "pair Images/anjing-laut: the picture does not exist"},
        {"an empty text", text(0, {"", "b0"}), {}, "pair /b0 has an empty text"},
        {"ten pairs end in the second level",
         TextSet(10),
         {90, 4, 2, 8, 200},
         "the levels show 4, 6 pairs: fewer than two level changes"},
        {"a large first level",
         TextSet(15),
         {90, 10, 2, 8, 100},
         "the levels show 10, 5 pairs: fewer than two level changes"},
        {"too few points in the whole set",
         TextSet(15),
         {90, 4, 2, 8, 90},
         "the whole set gives 1350 points, below the 1500 that opens the next level"},
        {"a clock too short",
         TextSet(15),
         {37, 4, 2, 8, 100},
         "a clock of 74 s leaves less than 5 s for each of the 15 pairs that make 1500"},
        {"the pairs to 1500 round up",
         TextSet(15),
         {27, 4, 2, 8, 140},
         "a clock of 54 s leaves less than 5 s for each of the 11 pairs that make 1500"},
        {"a level that would show nothing",
         TextSet(15),
         {90, 4, -4, 8, 100},
         "pairsCount must stay at least 1 at every level"},
        {"no score", TextSet(15), {90, 4, 2, 8, 0}, "bonusPerLevel must be above 0"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(Problems(k.set, k.rules, pictures), std::vector<std::string>{k.problem});
    }
}

// ---- the shipped levels ----

std::vector<std::string> ShippedMatchLevels() {
    std::vector<std::string> names;
    for (const auto& file : fs::directory_iterator(fs::path(kContent) / "scenes")) {
        const std::string stem = file.path().stem().string();
        if (file.path().extension() != ".json") continue;
        if (stem.rfind("QB_GameTextText", 0) == 0 || stem.rfind("QB_GameGambar", 0) == 0)
            names.push_back(stem);
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct ShippedLevel {
    std::vector<Pair> set;
    LevelRules rules;
};

class MatchContentTest : public e2e::ContentEngineTest {
  protected:
    // Runs `look` on the scene's objects as its file builds them, without starting the scene.
    template <class Look>
    void Staged(const std::string& scene, Look look) {
        engine.GetWorld().BeginStaging();
        try {
            core::BuildScene(engine, scene);
            look(engine.GetWorld().StagedRoots());
        } catch (const std::exception& e) {
            ADD_FAILURE() << scene << " does not load: " << e.what();
        }
        engine.GetWorld().DiscardStaged();
    }

    // The level's pair set and rules as the scene file gives them.
    ShippedLevel Read(const std::string& scene) {
        ShippedLevel level;
        Staged(scene, [&](const std::vector<core::Object*>& roots) {
            core::Object* controller = nullptr;
            for (core::Object* root : roots) {
                if (root->Name() == "Controller") controller = root;
            }
            if (!controller) {
                ADD_FAILURE() << scene << " has no object \"Controller\"";
                return;
            }
            auto* c = controller->GetScript<KUVGameController>();
            if (!c) {
                ADD_FAILURE() << scene << ": the controller has no KUVGameController";
                return;
            }
            level.rules = {c->time, c->pairsCount, c->pairsIncrease, c->pairsMaximum,
                           c->bonusPerLevel};
            auto* pictures = controller->GetScript<Kuvesta::KUVPairsImageText>();
            auto* texts = controller->GetScript<Kuvesta::KUVPairsTextText>();
            // The controller builds from the pictures when there are any (the texts are then
            // never shown), so a level is judged on the set it plays.
            if (pictures && !pictures->pairs->empty()) {
                for (const auto& picture : *pictures->pairs) {
                    level.set.push_back({{KUVGameController::PictureName(picture)}, picture.key});
                }
            } else if (texts) {
                for (const auto& pair : *texts->pairsTextText)
                    level.set.push_back({{pair.firstText, pair.secondText}, ""});
            }
            if (level.set.empty()) ADD_FAILURE() << scene << ": no pair set";
        });
        return level;
    }

    // The scene that the navigation script of the button at `path` loads.
    std::string LeadsTo(const std::string& scene, const std::string& path) {
        std::string target = "<no " + path + ">";
        const auto slash = path.find('/');
        Staged(scene, [&](const std::vector<core::Object*>& roots) {
            for (core::Object* root : roots) {
                if (root->Name() != path.substr(0, slash)) continue;
                core::Object* found =
                    slash == std::string::npos ? root : root->Find(path.substr(slash + 1));
                if (!found) continue;
                auto* load = found->GetScript<Zevrana::ZEVLoadLevel>();
                target = load ? load->levelName : "<no ZEVLoadLevel>";
            }
        });
        return target;
    }
};

TEST_F(MatchContentTest, EveryShippedMatchingLevelKeepsTheRulesOfAFairLevel) {
    std::vector<std::string> expected;
    for (const char* family : {"QB_GameTextText", "QB_GameTextTextD", "QB_GameGambar"}) {
        expected.push_back(family);
        for (int n = 2; n <= 5; ++n) expected.push_back(family + std::to_string(n));
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(ShippedMatchLevels(), expected);

    for (const auto& scene : expected) {
        ShippedLevel level = Read(scene);
        std::vector<std::string> problems = Problems(level.set, level.rules, engine.GetResources());
        EXPECT_TRUE(problems.empty()) << scene << ":" << Joined(problems);
    }
}

TEST_F(MatchContentTest, TheStartMenuAndTheLevelSelectsLeadToEveryMatchingLevel) {
    EXPECT_EQ(LeadsTo("QB_StartMenu", "Canvas/Menu/ButtonGambar"), "QB_LevelSelectGambar");
    struct Case {
        const char* screen;
        const char* family;
    } cases[] = {
        {"QB_LevelSelectSame", "QB_GameTextText"},
        {"QB_LevelSelectDiff", "QB_GameTextTextD"},
        {"QB_LevelSelectGambar", "QB_GameGambar"},
    };
    for (const auto& k : cases) {
        for (int n = 1; n <= 5; ++n) {
            const std::string level = k.family + (n == 1 ? std::string() : std::to_string(n));
            EXPECT_EQ(LeadsTo(k.screen, "Canvas/Levels/Button" + std::to_string(n)), level)
                << k.screen;
        }
    }
}

}  // namespace
