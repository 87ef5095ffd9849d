// The first frame of a new screen is drawn complete: the screen a run shows on the frame a menu
// button opens a level-select screen is the one it shows a frame later (its buttons laid out in
// their grid, the open levels open), for every level-select screen of the start menu.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/Process.hpp"

namespace {

using e2e::ReadFile;
using e2e::RunBijak;
using e2e::TempDir;
using Json = nlohmann::json;

TEST(FirstFrameTest, TheFrameOfAChangeShowsTheNewScreenAsTheNextFrameDoes) {
    constexpr int kClickFrame = 20;
    constexpr int kLastFrame = 90;
    for (const char* button : {"Canvas/Menu/Games/ButtonKuiz", "Canvas/Menu/Games/ButtonAyat",
                               "Canvas/Menu/ButtonGambar"}) {
        TempDir dir;
        // 1500 stored for the first sentence level: the screen opens level 2 as it starts.
        const std::vector<std::string> common = {"--headless", "--scene", "QB_StartMenu", "--data-dir", dir.File("data"), "--pref",
                                                 "QB_GameWordBAHighScore=1500", "--pref", "QB_GameGambarHighScore=1500"};
        // The frame of the change, from a dump after every frame.
        std::string input = R"({"frame": )" + std::to_string(kClickFrame) + R"(, "click": ")" + button + "\"}\n";
        for (int f = kClickFrame; f <= kLastFrame; ++f) {
            input += R"({"frame": )" + std::to_string(f) + R"(, "dump": ")" + dir.File("d" + std::to_string(f)) + "\"}\n";
        }
        {
            std::ofstream(dir.File("input")) << input;
        }
        std::vector<std::string> args = common;
        for (const char* a : {"--frames", "90", "--input"}) args.push_back(a);
        args.push_back(dir.File("input"));
        ASSERT_EQ(RunBijak(args).exitCode, 0) << button;
        int change = -1;
        for (int f = kClickFrame; f <= kLastFrame && change < 0; ++f) {
            if (Json::parse(ReadFile(dir.File("d" + std::to_string(f))))["scene"] != "QB_StartMenu") change = f;
        }
        ASSERT_GT(change, kClickFrame) << button << ": no change of screen";
        std::string shots[2];
        for (int i = 0; i < 2; ++i) {
            std::vector<std::string> shot = common;
            const std::string file = dir.File("shot" + std::to_string(i) + ".png");
            for (const std::string& a : {std::string("--frames"), std::to_string(change + i), std::string("--input"),
                                         dir.File("input"), std::string("--screenshot"), file}) {
                shot.push_back(a);
            }
            ASSERT_EQ(RunBijak(shot).exitCode, 0) << button;
            shots[i] = ReadFile(file);
        }
        ASSERT_FALSE(shots[0].empty());
        EXPECT_TRUE(shots[0] == shots[1]) << button << ": frame " << change << " and the next differ";
    }
}

}  // namespace
