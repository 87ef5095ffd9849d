// The progress screen (QB_Progress) on the real scene files: each game's row shows its open
// levels and their stars from the stored best scores, opens exactly the levels its level-select
// screen opens, names the games and their levels as the start menu and the level-select screens
// do, and keeps its tiles inside their rows and the canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/testing/EngineFixture.hpp"
#include "progress/LevelLadder.hpp"
#include "progress/ProgressRow.hpp"
#include "services/EndScreens.hpp"
#include "services/ZEVLoadLevel.hpp"
#include "tests/ContentEngine.hpp"

namespace {

using Scores = std::map<std::string, float>;

// The rows, top to bottom, and the level-select screen of each game that has one.
struct Game {
    // Both the name of the object under Canvas/Rows and the key of the maps below, so it must
    // match the scene exactly.
    const char* row;
    // Null for a game without such a screen; the comparison with the level-select screens skips
    // it.
    const char* levelSelect;
};
const Game kGames[] = {{"Kuiz", "QB_LevelSelectQuiz"},   {"Menegak", nullptr},
                       {"Kata", "QB_LevelSelectWord"},   {"Ayat", "QB_LevelSelectWordBA"},
                       {"Seerti", "QB_LevelSelectSame"}, {"Berlawanan", "QB_LevelSelectDiff"},
                       {"Gambar", "QB_LevelSelectGambar"}};

class ProgressTest : public e2e::ContentEngineTest {
protected:
    // Puts a fresh in-memory store in place of the old one before writing, so no score of an
    // earlier case survives. The tests call it before loading the scene whose rows they then read.
    void Store(const Scores& scores) {
        engine.SetPreferences(std::make_unique<core::MemoryPreferences>());
        for (const auto& [key, value] : scores) engine.Prefs().SetFloat(key, value);
    }
    core::Object* Row(const std::string& row) { return core::testing::ObjectAt(engine, "Canvas/Rows/" + row); }
    // The order of the children is taken as the order of the levels: the first tile is level 1.
    std::vector<core::Object*> Tiles(const std::string& row) { return Row(row)->Find("Levels")->Children(); }
    // The row as a child reads it, level 1 first: a digit for an open level's stars, '#' for a
    // padlock.
    std::string Reading(const std::string& row) {
        std::string reading;
        for (core::Object* tile : Tiles(row)) {
            const bool open = tile->Find("Open")->ActiveSelf();
            // A tile must show exactly one of its two faces, so both on or both off fails here.
            EXPECT_NE(open, tile->Find("Locked")->ActiveSelf()) << tile->Path();
            int stars = 0;
            for (int s = 1; s <= 3; ++s) {
                // Adds 0 or 1 for each star. ActiveSelf reads the star's own flag whatever its
                // parents do, so a locked tile may count stars too; the next step drops them in
                // favour of '#'.
                stars += tile->Find("Open/Stars/Star" + std::to_string(s) + "/Filled")->ActiveSelf();
            }
            // With at most three stars one digit is enough: two filled stars on an open tile add
            // '2'.
            reading += open ? static_cast<char>('0' + stars) : '#';
        }
        return reading;
    }
    // Gives level numbers counted from 1, the numbering of the buttons, so that the result
    // compares directly with OpenOnLevelSelect.
    std::set<int> OpenOnProgress(const std::string& row) {
        std::set<int> open;
        const auto tiles = Tiles(row);
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            if (tiles[i]->Find("Open")->ActiveSelf()) open.insert(static_cast<int>(i) + 1);
        }
        return open;
    }
    // The loops over the buttons end on the null that comes back for the first number without a
    // button.
    core::Object* LevelButton(int n) {
        return core::testing::ObjectAt(engine, "Canvas/Levels/Button" + std::to_string(n));
    }
    std::set<int> OpenOnLevelSelect() {
        std::set<int> open;
        // Stops at the first missing number, so the buttons must be numbered from 1 without a gap
        // or the later ones go uncounted.
        for (int n = 1; core::Object* b = LevelButton(n); ++n) {
            if (b->Get<core::Button>()->interactable) open.insert(n);
        }
        return open;
    }
};

TEST_F(ProgressTest, EachRowShowsItsOpenLevelsAndTheirStarsFromTheStoredBestScores) {
    // One character for each level of the game, so these strings also fix the number of tiles in a
    // row.
    const std::map<std::string, std::string> nothing = {
        {"Kuiz", "0#########"}, {"Menegak", "0"},    {"Kata", "0#########"}, {"Ayat", "0#########"},
        {"Seerti", "0####"},    {"Berlawanan", "0####"}, {"Gambar", "0####"}};
    struct Case {
        const char* what;
        Scores stored;
        std::map<std::string, std::string> rows;  // the rows that read otherwise than with nothing stored
    };
    // A score of 900 for QB_Game1 turns "0#########" into "30########": three stars on level 1 and
    // level 2 opened without stars. A score on QB_GameWord3 alone gives "0030######", so the
    // levels below a won one are open even with no score of their own. QB_GameWord10 is the other
    // way round: its level is still locked, so the Kata row stays as with nothing stored.
    const Case cases[] = {
        {"no scores: level 1 of each game open, no stars", {}, {}},
        {"a best score at the threshold opens the next level and earns three stars",
         {{"QB_Game1HighScore", 900}, {"QB_GameWord3HighScore", 1000}, {"QB_GameTextTextD4HighScore", 1500}},
         {{"Kuiz", "30########"}, {"Kata", "0030######"}, {"Berlawanan", "00030"}}},
        {"just below the threshold: two stars and nothing opened",
         {{"QB_GameGambarHighScore", 1499.5f}, {"QB_GameWordBAHighScore", 999}},
         {{"Gambar", "2####"}, {"Ayat", "2#########"}}},
        {"played a little: one star",
         {{"QB_Game1HighScore", 100}, {"QB_GameTextTextHighScore", 50}},
         {{"Kuiz", "1#########"}, {"Seerti", "1####"}}},
        {"the last level: its stars once open, and its score opens nothing",
         {{"QB_Game9HighScore", 900}, {"QB_GameKategoriHighScore", 1800}, {"QB_GameWord10HighScore", 1000}},
         {{"Kuiz", "0000000033"}}},
        {"the portrait quiz won without a miss", {{"QB_GameVerticalHighScore", 1800}}, {{"Menegak", "3"}}},
        {"the portrait quiz halfway", {{"QB_GameVerticalHighScore", 900}}, {{"Menegak", "2"}}},
        {"the portrait quiz played", {{"QB_GameVerticalHighScore", 300}}, {{"Menegak", "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store(c.stored);
        // The scene is loaded again for each case, so the rows are built from the scores just
        // stored.
        ASSERT_TRUE(Load("QB_Progress"));
        for (const Game& g : kGames) {
            const auto changed = c.rows.find(g.row);
            // Rows a case doesn't list must still read as with nothing stored, which catches a
            // score that leaks into another game's row.
            EXPECT_EQ(Reading(g.row), changed != c.rows.end() ? changed->second : nothing.at(g.row)) << g.row;
        }
    }
}

// Neither screen is given an expected result here: both are loaded over the same stored scores and
// must agree with each other.
TEST_F(ProgressTest, EachRowOpensTheLevelsItsLevelSelectScreenOpens) {
    ASSERT_TRUE(Load("QB_Progress"));
    std::map<std::string, const progress::LevelLadder*> ladders;
    // The ladders are used long after this scene has been replaced by others, so the pointers must
    // lead to data that outlives it.
    for (const Game& g : kGames) ladders[g.row] = Row(g.row)->GetScript<ProgressRow>()->levels.ladder;
    // Score sets made from the row's own ladder: the levels up to a drawn one have scores around
    // the threshold (short of it, just short, at it, past it), the levels above none.
    std::mt19937 draws(20240611);
    // Factors of the ladder's threshold: for 1000 they give 300, 990, 1000 and 1400. The fixed
    // seed repeats the same draws on each run, but all games share one generator, so a change to
    // kGames or to the drawing shifts the sets that follow.
    const float around[] = {0.3f, 0.99f, 1.0f, 1.4f};
    for (const Game& g : kGames) {
        if (!g.levelSelect) continue;
        SCOPED_TRACE(g.levelSelect);
        const progress::LevelLadder& ladder = *ladders.at(g.row);
        // Starts with one empty set, so the state with nothing stored is compared as well as the
        // eight drawn ones.
        std::vector<Scores> sets = {{}};
        for (int set = 0; set < 8; ++set) {
            Scores scores;
            // The + 1 lets the reach run from no level at all up to the whole ladder, the last
            // level included.
            const std::size_t reach = draws() % (ladder.levels.size() + 1);
            for (std::size_t i = 0; i < reach; ++i) {
                if (draws() % 4 == 0) continue;  // a level never finished
                scores[services::BestScoreKey(ladder.levels[i])] = around[draws() % 4] * ladder.threshold;
            }
            sets.push_back(scores);
        }
        // Collects the different outcomes; equal ones fall together, so its size tells how varied
        // the comparison was.
        std::set<std::set<int>> seen;
        for (const Scores& scores : sets) {
            Store(scores);
            ASSERT_TRUE(Load("QB_Progress"));
            const std::set<int> onProgress = OpenOnProgress(g.row);
            ASSERT_TRUE(Load(g.levelSelect));
            EXPECT_EQ(OpenOnLevelSelect(), onProgress) << ::testing::PrintToString(scores);
            seen.insert(onProgress);
        }
        // The sets differ enough to compare more than "only level 1".
        EXPECT_GE(seen.size(), 3u);
    }
}

TEST_F(ProgressTest, RowsNameTheGamesAsTheStartMenuDoesAndTheirLevelsAsTheLevelSelectScreensLoadThem) {
    ASSERT_TRUE(Load("QB_StartMenu"));
    struct MenuGame {
        std::string label, leadsTo;
    };
    // Holds copies of the texts, because the menu's objects are gone once the next scene is
    // loaded.
    std::vector<MenuGame> menu;
    core::Object* panel = core::testing::ObjectAt(engine, "Canvas/Menu");
    engine.GetWorld().ForEach([&](core::Object& o) {
        auto* load = o.GetScript<Zevrana::ZEVLoadLevel>();
        // Entries come in the order ForEach visits the world, and the comparison of the labels
        // below depends on that being the menu's order.
        if (load && o.IsDescendantOf(panel)) menu.push_back({o.Find("Text")->Get<core::Text>()->text, load->levelName});
    });
    ASSERT_EQ(menu.size(), std::size(kGames));

    ASSERT_TRUE(Load("QB_Progress"));
    std::vector<std::string> labels;
    std::map<std::string, const progress::LevelLadder*> ladders;
    for (core::Object* row : core::testing::ObjectAt(engine, "Canvas/Rows")->Children()) {
        labels.push_back(row->Find("Name/Text")->Get<core::Text>()->text);
        // Keyed by the label on the screen, not by the object's name, so that a menu entry finds
        // its ladder through the text a player sees.
        ladders[labels.back()] = row->GetScript<ProgressRow>()->levels.ladder;
    }
    std::vector<std::string> menuLabels;
    for (const MenuGame& m : menu) menuLabels.push_back(m.label);
    EXPECT_EQ(labels, menuLabels);  // the same games, in the menu's order

    for (const MenuGame& m : menu) {
        SCOPED_TRACE(m.label);
        ASSERT_TRUE(ladders.count(m.label));
        const progress::LevelLadder& ladder = *ladders.at(m.label);
        const std::vector<std::string> levels(ladder.levels.begin(), ladder.levels.end());
        ASSERT_TRUE(Load(m.leadsTo));
        core::Object* levelSelect = core::testing::ObjectAt(engine, "LevelSelect");
        if (!levelSelect) {
            // A game without a level-select screen: the menu starts its one level.
            EXPECT_EQ(ladder.name, m.leadsTo);
            EXPECT_EQ(levels, std::vector<std::string>{m.leadsTo});
            continue;
        }
        // Makes sure that the first script, whose type name is compared next, is the only
        // candidate.
        ASSERT_EQ(levelSelect->Scripts().size(), 1u);
        EXPECT_EQ(ladder.name, levelSelect->Scripts()[0]->Type().name);
        std::vector<std::string> buttons;
        for (int n = 1; core::Object* b = LevelButton(n); ++n) {
            buttons.push_back(b->GetScript<Zevrana::ZEVLoadLevel>()->levelName);
        }
        // Compares order and number too: button n must load the ladder's nth level, with none left
        // over on either side.
        EXPECT_EQ(levels, buttons);
    }
}

struct Box {
    float left, bottom, right, top;
    // Touching edges still count as inside.
    bool Inside(const Box& o) const { return left >= o.left && right <= o.right && bottom >= o.bottom && top <= o.top; }
    // Strict comparisons let neighbours share an edge: boxes from 0 to 10 and from 10 to 20 don't
    // overlap.
    bool Overlaps(const Box& o) const { return left < o.right && o.left < right && bottom < o.top && o.bottom < top; }
};

Box BoxOf(const core::Object& o) {
    // Starts inside out, so the first corner replaces all four sides and the order of the corners
    // doesn't matter.
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (core::Vec2 c : o.WorldCorners()) {
        b.left = std::min(b.left, c.x);
        b.bottom = std::min(b.bottom, c.y);
        b.right = std::max(b.right, c.x);
        b.top = std::max(b.top, c.y);
    }
    return b;
}

TEST_F(ProgressTest, TilesStayInsideTheirRowsAndTheCanvasApartAndInColumns) {
    // Every level won, so that every tile shows its stars, the widest look.
    Scores all;
    for (const progress::LevelLadder& ladder : progress::Ladders()) {
        for (const char* level : ladder.levels) all[services::BestScoreKey(level)] = ladder.threshold;
    }
    Store(all);
    ASSERT_TRUE(Load("QB_Progress"));
    const core::Vec2 size = engine.CanvasSize();
    const Box canvas{0, 0, size.x, size.y};
    std::vector<Box> rows, tiles;
    std::vector<float> columns;  // level n's centre on the first ten-level row
    for (const Game& g : kGames) {
        SCOPED_TRACE(g.row);
        const Box row = BoxOf(*Row(g.row));
        EXPECT_TRUE(row.Inside(canvas));
        // Only the rows gathered so far are compared, which covers each pair once.
        for (const Box& other : rows) EXPECT_FALSE(row.Overlaps(other));
        rows.push_back(row);
        const auto shown = Tiles(g.row);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            for (const char* part : {"Open/Box", "Open/Stars/Star1", "Open/Stars/Star3"}) {
                const Box box = BoxOf(*shown[i]->Find(part));
                EXPECT_TRUE(box.Inside(row)) << shown[i]->Path() << " " << part;
            }
            const Box tile = BoxOf(*shown[i]);
            // The list runs on across the games, so a tile is also held against the tiles of the
            // rows above.
            for (const Box& other : tiles) EXPECT_FALSE(tile.Overlaps(other)) << shown[i]->Path();
            tiles.push_back(tile);
            const float x = shown[i]->WorldPosition().x;
            // Only a row longer than those before it adds columns. Kuiz comes first with ten
            // tiles, so the shorter rows are measured against it.
            if (i >= columns.size()) columns.push_back(x);
            EXPECT_FLOAT_EQ(x, columns[i]) << shown[i]->Path();
        }
    }
    // The home button, the title and the speaker stay clear of the rows.
    for (const char* path : {"Canvas/ButtonKembali", "Canvas/Title", "Canvas/ButtonBunyi"}) {
        const Box b = BoxOf(*core::testing::ObjectAt(engine, path));
        EXPECT_TRUE(b.Inside(canvas)) << path;
        for (const Box& row : rows) EXPECT_FALSE(b.Overlaps(row)) << path;
    }
}

}  // namespace
