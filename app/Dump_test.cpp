// The state dump: where each object is on screen, its place among its siblings, the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/Dump.hpp"
#include "core/testing/EngineFixture.hpp"

namespace app {
namespace {

// An 800x600 canvas. Box: lower left corner at canvas (100, 50), 200x80, so canvas pixels
// x 100, y 600 - 130 = 470. Turned: 200x80 about the middle by 90 degrees, so 80x200 there.
constexpr const char* kScene = R"({"canvas": [800, 600], "objects": [
    {"name": "Canvas", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}, "children": [
      {"name": "Box", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                               "position": [100, 50], "size": [200, 80]}},
      {"name": "Item", "rect": {"size": [10, 10]}},
      {"name": "Item", "rect": {"size": [20, 20]}},
      {"name": "Turned", "rect": {"size": [200, 80], "rotation": 90}}]},
    {"name": "Music"}]})";

// Objects are expected depth first, parents before children, so the rows below must keep that
// order. Two siblings share the path Canvas/Item, and only the index tells them apart.
TEST(DumpTest, ObjectsGiveTheirScreenRectYDownAndTheirPlaceAmongSiblings) {
    core::Engine engine;
    ASSERT_TRUE(core::testing::LoadSceneText(engine, "S", kScene));
    engine.KeepAcrossScenes(engine.CreateObject("Kept"));
    core::Json dump = DumpState(engine);
    // Worked out from kScene: the 20x20 Item in the middle of 800x600 starts at 400 - 10 = 390,
    // 300 - 10 = 290; Turned, 80x200 once rotated, starts at 400 - 40 = 360, 300 - 100 = 200.
    // Music and Kept are given no rect and are expected as 100x100 in the middle.
    struct Row {
        std::string path;
        int index;
        std::array<double, 4> rect;
    } rows[] = {
        {"Canvas", 0, {0, 0, 800, 600}},
        {"Canvas/Box", 0, {100, 470, 200, 80}},
        {"Canvas/Item", 1, {395, 295, 10, 10}},
        {"Canvas/Item", 2, {390, 290, 20, 20}},
        {"Canvas/Turned", 3, {360, 200, 80, 200}},
        {"Music", 1, {350, 250, 100, 100}},
        {"Kept", 2, {350, 250, 100, 100}},
    };
    // A wrong count must end the test here, since the loop indexes the dump by row.
    ASSERT_EQ(dump["objects"].size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const core::Json& o = dump["objects"][i];
        EXPECT_EQ(o["path"], rows[i].path) << i;
        EXPECT_EQ(o["index"], rows[i].index) << rows[i].path;
        ASSERT_EQ(o["rect"].size(), 4u);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(o["rect"][k].get<double>(), rows[i].rect[k], 1e-3) << rows[i].path << " " << k;
    }
}

TEST(DumpTest, AWrittenDumpIsWholeAndLeavesNoPartBehind) {
    core::Engine engine;
    ASSERT_TRUE(core::testing::LoadSceneText(engine, "S", kScene));
    // The process id keeps test processes that run side by side out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("bijak-dump-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string file = (dir / "d.json").string();
    { std::ofstream(file) << "an older, longer dump that must not show through"; }
    std::string error;
    ASSERT_TRUE(WriteDump(engine, file, error)) << error;
    std::ifstream in(file);
    // Had the tail of the older, longer text survived, parse would throw on it.
    EXPECT_EQ(core::Json::parse(in)["scene"], "S");
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
    // The folder "missing" is never created, so the write must fail, and the message must name the
    // file asked for, not its .tmp.
    EXPECT_FALSE(WriteDump(engine, (dir / "missing" / "d.json").string(), error));
    EXPECT_EQ(error, "cannot write dump \"" + (dir / "missing" / "d.json").string() + "\"");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace app
