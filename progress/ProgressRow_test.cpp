// The progress screen's rows: the star rule, which tiles show open or locked and how many stars
// for the stored best scores, the portrait quiz's one tile, and the scene-file mistakes a row
// refuses or reports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/Engine.hpp"
#include "core/testing/EngineFixture.hpp"
#include "progress/LevelLadder.hpp"
#include "progress/Register.hpp"

namespace {

using core::testing::LoadSceneText;
using core::testing::ObjectAt;

// Checks the star rule by itself, then the rows that show it. Each row test builds a scene text
// around one template tile, loads it into the fixture's engine and looks at the resulting objects
// or at the log. Scores go through the preference store, as key and value, so the tests cover the
// key names as well as the rule. A test that loads several scenes does so in one engine, which is
// why the scores are replaced before each load. The last two tests alter the scene text to provoke
// an error.
TEST(StarsTest, AreEarnedByPlayingThenByHalfTheThresholdThenByTheThreshold) {
    struct Case {
        float best;
        int stars;
    };
    // Ordered comparisons with NaN are false, so a rule that only turned away scores at or below
    // zero would let it through; it must earn no star.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With the threshold at 900 the half is 450, and both bounds belong to the higher count: 449.5
    // earns one star and 450 two, 899.5 still two and 900 three.
    const Case cases[] = {{0.0f, 0},   {-50.0f, 0},  {nan, 0},     {0.5f, 1},    {449.5f, 1},
                          {450.0f, 2}, {899.5f, 2},  {900.0f, 3},  {12000.0f, 3}, {INFINITY, 3}};
    for (const Case& c : cases) EXPECT_EQ(progress::Stars(c.best, 900.0f), c.stars) << c.best;
}

// A row with a small tile: the two looks, the number on each, three stars with their fills.
std::string RowScene(const std::string& levels) {
    const std::string box = R"({"name": "Box", "children": [{"name": "Text", "text": {}}]})";
    std::string stars;
    for (int s = 1; s <= 3; ++s) {
        // The comma goes before each star but the first, since JSON allows none after the last.
        stars += std::string(s > 1 ? "," : "") + R"({"name": "Star)" + std::to_string(s) +
                 R"(", "children": [{"name": "Filled", "active": false}]})";
    }
    // The levels text is put between the quotes unescaped, so it must be plain. The tile starts
    // with Open active and Locked inactive.
    return R"({"objects": [{"name": "Row", "scripts": [{"type": "ProgressRow", "fields": {"levels": ")" + levels +
           R"(", "tile": "Row/Levels/Tile"}}], "children": [
             {"name": "Levels", "rect": {"size": [900, 80], "pivot": [0, 0.5]},
              "grid": {"cellSize": [80, 80], "spacing": [6, 0]}, "children": [
               {"name": "Tile", "children": [
                 {"name": "Open", "children": [)" +
           box + R"(, {"name": "Stars", "children": [)" + stars + R"(]}]},
                 {"name": "Locked", "active": false, "children": [)" +
           box + R"(, {"name": "Lock"}]}]}]}]}]})";
}

class ProgressRowTest : public ::testing::Test {
protected:
    // The scene names ProgressRow by its type, so the scripts are registered before a test loads
    // anything.
    ProgressRowTest() { progress::RegisterScripts(engine.Scripts()); }

    void Show(const std::string& levels, const std::map<std::string, float>& stored) {
        // A new store for each call: scores set for an earlier case would otherwise open levels in
        // the next one.
        engine.SetPreferences(std::make_unique<core::MemoryPreferences>());
        for (const auto& [key, value] : stored) engine.Prefs().SetFloat(key, value);
        // The scores are stored before this load because the tests read the tiles straight after
        // it. ASSERT_TRUE also needs a function that returns void.
        ASSERT_TRUE(LoadSceneText(engine, "QB_Progress", RowScene(levels)));
    }
    // What each tile shows, level 1 first: its number, and its stars or -1 for the padlock.
    struct Shown {
        std::vector<std::string> numbers;
        std::vector<int> stars;
    };
    Shown Tiles() {
        Shown shown;
        core::Object* holder = ObjectAt(engine, "Row/Levels");
        for (int i = 0; i < holder->ChildCount(); ++i) {
            core::Object* t = holder->Child(i);
            // The names must run from Level1 in child order, so a template left among the copies
            // would fail here.
            EXPECT_EQ(t->Name(), "Level" + std::to_string(i + 1));
            const bool open = t->Find("Open")->ActiveSelf();
            EXPECT_NE(open, t->Find("Locked")->ActiveSelf()) << t->Name() << " shows both looks or neither";
            const std::string look = open ? "Open" : "Locked";
            // The number is read from the look that is showing, so the open and the locked box
            // must both carry it.
            shown.numbers.push_back(t->Find(look + "/Box/Text")->Get<core::Text>()->text);
            int stars = 0;
            for (int s = 1; s <= 3; ++s) {
                const bool filled = t->Find("Open/Stars/Star" + std::to_string(s) + "/Filled")->ActiveSelf();
                // Earned stars come first: a gap would read as a different count.
                if (filled) {
                    // With only Star1 and Star3 filled, stars is 1 when s is 3, and the expected 2
                    // fails.
                    EXPECT_EQ(stars, s - 1) << t->Name();
                }
                stars += filled ? 1 : 0;
            }
            // A locked tile gives -1 whatever its hidden stars hold.
            shown.stars.push_back(open ? stars : -1);
        }
        return shown;
    }

    core::Engine engine;
};

TEST_F(ProgressRowTest, TilesShowTheOpenLevelsAndTheStarsOfTheStoredBestScores) {
    struct Case {
        const char* what;
        const char* levels;
        std::map<std::string, float> stored;
        std::vector<int> stars;  // level 1 first; -1: locked
    };
    // Level 1's key has no number in it, level 3's has a 3. In the case with 1600 on level 3,
    // level 2 opens without a score below it that reached the threshold, level 4 opens as the next
    // one, and level 5 stays locked. The quiz locks nothing: all ten tiles are open with two
    // scores stored. The portrait scores place its threshold above 1200 and at most 1800, as 600
    // is under half and 900 is not.
    const Case cases[] = {
        {"no scores: level 1 open, no stars", "LevelScriptSame", {}, {0, -1, -1, -1, -1}},
        {"level 1 at the threshold opens level 2",
         "LevelScriptSame",
         {{"QB_GameTextTextHighScore", 1500}},
         {3, 0, -1, -1, -1}},
        {"half the threshold: two stars and nothing opened",
         "LevelScriptSame",
         {{"QB_GameTextTextHighScore", 750}},
         {2, -1, -1, -1, -1}},
        {"just played", "LevelScriptSame", {{"QB_GameTextTextHighScore", 100}}, {1, -1, -1, -1, -1}},
        {"a higher level at the threshold opens every level to the one after it",
         "LevelScriptSame",
         {{"QB_GameTextTextHighScore", 100}, {"QB_GameTextText3HighScore", 1600}},
         {1, 0, 3, 0, -1}},
        {"the last level's score opens nothing and a locked tile shows no stars",
         "LevelScriptSame",
         {{"QB_GameTextText5HighScore", 1800}},
         {0, -1, -1, -1, -1}},
        {"every level won", "LevelScriptDiff",
         {{"QB_GameTextTextDHighScore", 1500},
          {"QB_GameTextTextD2HighScore", 1500},
          {"QB_GameTextTextD3HighScore", 1500},
          {"QB_GameTextTextD4HighScore", 1500}, {"QB_GameTextTextD5HighScore", 1800}},
         {3, 3, 3, 3, 3}},
        {"another game's keys count for nothing here", "LevelScriptDiff",
         {{"QB_GameTextText4HighScore", 5000}, {"QB_GameTextTextDHighScore", 1499}},
         {2, -1, -1, -1, -1}},
        {"the quiz: ten levels, the category wheel last", "LevelScriptTF",
         {{"QB_Game9HighScore", 900}, {"QB_GameKategoriHighScore", 300}},
         {0, 0, 0, 0, 0, 0, 0, 0, 3, 1}},
        {"the portrait quiz unplayed", "QB_GameVertical", {}, {0}},
        {"the portrait quiz played", "QB_GameVertical", {{"QB_GameVerticalHighScore", 600}}, {1}},
        {"the portrait quiz halfway", "QB_GameVertical", {{"QB_GameVerticalHighScore", 900}}, {2}},
        {"the portrait quiz won without a miss", "QB_GameVertical", {{"QB_GameVerticalHighScore", 1800}}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show(c.levels, c.stored);
        const Shown shown = Tiles();
        EXPECT_EQ(shown.stars, c.stars);
        std::vector<std::string> numbers;
        // Locked tiles are numbered too. Vectors of different lengths are unequal, so this also
        // fixes how many tiles a row makes.
        for (std::size_t n = 1; n <= c.stars.size(); ++n) numbers.push_back(std::to_string(n));
        EXPECT_EQ(shown.numbers, numbers);
    }
}

TEST_F(ProgressRowTest, TheTilesHolderIsAsWideAsItsTilesSoLevelOneLinesUpOnEveryRow) {
    // Empty until the first row has been measured; the later rows are held against that row's
    // column.
    std::optional<float> firstColumn;
    for (const auto& [levels, tiles] : std::vector<std::pair<std::string, float>>{
             {"LevelScriptTF", 10}, {"LevelScriptGambar", 5}, {"QB_GameVertical", 1}}) {
        Show(levels, {});
        // One frame is run before any size or position is read.
        engine.Step(0.02f);
        core::Object* holder = ObjectAt(engine, "Row/Levels");
        // Ten tiles take 10 * 80 + 9 * 6 = 854, five take 424 and one takes 80, so the 900 written
        // in the scene must have been replaced.
        EXPECT_FLOAT_EQ(holder->Size().x, tiles * 80 + (tiles - 1) * 6) << levels;
        // The holder's pivot is its left edge; level 1's centre is half a cell in.
        const float x = ObjectAt(engine, "Row/Levels/Level1")->WorldPosition().x;
        EXPECT_FLOAT_EQ(x, holder->WorldPosition().x + 40) << levels;
        if (!firstColumn) firstColumn = x;
        EXPECT_FLOAT_EQ(x, *firstColumn) << levels;
    }
}

TEST_F(ProgressRowTest, AnUnknownLadderIsRefusedWithTheNamesThatWouldDo) {
    // One value is a string that names no ladder, the other is not a string at all; both must get
    // the same help.
    for (const std::string& bad : {std::string(R"("LevelScriptXX")"), std::string("7")}) {
        std::string scene = RowScene("X");
        // The three characters replaced include the quotes, so 7 lands in the scene as a bare
        // number.
        scene.replace(scene.find(R"("X")"), 3, bad);
        engine.GetResources().AddSceneText("QB_Progress", scene);
        EXPECT_FALSE(engine.LoadSceneNow("QB_Progress")) << bad;
        // The log keeps the lines of the first pass, so the second must look at the last line.
        const std::string& line = engine.GetLog().Lines().back().text;
        EXPECT_THAT(line, ::testing::HasSubstr("/fields/levels")) << line;
        EXPECT_THAT(line, ::testing::HasSubstr(R"("LevelScriptTF", "LevelScript", "LevelScriptBA")")) << line;
        EXPECT_THAT(line, ::testing::HasSubstr(R"("QB_GameVertical")")) << line;
        EXPECT_THAT(line, ::testing::HasSubstr(bad)) << line;
    }
}

TEST_F(ProgressRowTest, ATileWithoutAPartIsReportedAndNotCopied) {
    std::string scene = RowScene("LevelScriptGambar");
    const std::string star3 = R"({"name": "Star3", "children": [{"name": "Filled", "active": false}]})";
    // The text must match what RowScene writes to the letter: if it is not found, replace throws
    // std::out_of_range.
    scene.replace(scene.find(star3), star3.size(), R"({"name": "Star3"})");
    ASSERT_TRUE(LoadSceneText(engine, "QB_Progress", scene));
    EXPECT_TRUE(engine.GetLog().Contains(
        core::LogLevel::Error, R"(ProgressRow on "Row": the tile "Row/Levels/Tile" has no "Open/Stars/Star3/Filled")"));
    // The one child is the template; a sound row of this ladder has five tiles.
    EXPECT_EQ(ObjectAt(engine, "Row/Levels")->ChildCount(), 1);
}

}  // namespace
