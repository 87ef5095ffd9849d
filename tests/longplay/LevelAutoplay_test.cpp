// Every level scene played to its end by the autoplayers, won and lost, on more seeds than the
// end-to-end tests use (they play each level once through the binary: quiz seed 7, words 11,
// matching 5). In the process, stepped as a headless run steps: the autoplayer's taps, then one
// frame of 1/60 s. Under the sanitizers of the test build a run must end with its end screen,
// its best score kept as the game keeps it, and no error in the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/Autoplay.hpp"
#include "app/Content.hpp"
#include "core/Engine.hpp"
#include "tests/ContentEngine.hpp"

namespace {

namespace fs = std::filesystem;
using app::Autoplayer;

// The source tree's content, known before e2e::kContent is made (the test list is built while
// the program starts).
const std::string kContent = std::string(BIJAK_SOURCE_DIR) + "/content";

// The seeds not yet played by the end-to-end tests.
constexpr unsigned kSeeds[] = {1, 2};
// As the binary's autoplay: a player that cannot finish stops after half an hour of play.
constexpr long long kFrameLimit = 60LL * 60 * 30;

struct Play {
    std::string scene;
    Autoplayer::Goal goal;
    unsigned seed;
};

std::string NameOf(const Play& p) {
    return p.scene + (p.goal == Autoplayer::Goal::Win ? "_win_" : "_lose_") +
           std::to_string(p.seed);
}
void PrintTo(const Play& p, std::ostream* os) {
    *os << NameOf(p);
}

// Every level scene: the quiz, word and matching levels are the scenes named QB_Game...
std::vector<Play> Plays() {
    std::vector<std::string> scenes;
    for (const auto& f : fs::directory_iterator(kContent + "/scenes")) {
        const std::string name = f.path().stem().string();
        if (f.path().extension() == ".json" && name.rfind("QB_Game", 0) == 0)
            scenes.push_back(name);
    }
    std::sort(scenes.begin(), scenes.end());
    std::vector<Play> plays;
    for (const auto& scene : scenes) {
        for (auto goal : {Autoplayer::Goal::Win, Autoplayer::Goal::Lose}) {
            for (unsigned seed : kSeeds) plays.push_back({scene, goal, seed});
        }
    }
    return plays;
}

// The end-to-end tests' engine on the real content, with the draws of the seed and the sound
// lengths that the binary reads before it plays.
class LevelAutoplayTest : public e2e::ContentEngineTest,
                          public ::testing::WithParamInterface<Play> {
  protected:
    LevelAutoplayTest() {
        engine.SetRandom(std::make_unique<core::SeededRandom>(GetParam().seed));
        app::MeasureSounds(engine.GetResources());
    }
};

TEST_P(LevelAutoplayTest, PlayedToItsEndScreenWithNoErrorLogged) {
    const Play& play = GetParam();
    ASSERT_TRUE(engine.LoadSceneNow(play.scene)) << engine.GetLog().Lines().back().text;
    ASSERT_TRUE(Autoplayer::CanPlay(engine)) << play.scene << " has no game an autoplayer plays";

    Autoplayer player(play.goal);
    long long frames = 0;
    for (; frames < kFrameLimit && !player.Result(); ++frames) {
        player.BeforeFrame(engine);
        engine.Step(e2e::kFrame);
    }
    ASSERT_TRUE(player.Result()) << play.scene << " did not end in " << frames << " frames";
    const std::string& result = *player.Result();
    EXPECT_EQ(engine.SceneName(), play.scene);
    const std::string key = play.scene + "HighScore";
    if (play.goal == Autoplayer::Goal::Win) {
        ASSERT_EQ(result.rfind("result: victory score=", 0), 0u) << result;
        const float score = std::stof(result.substr(result.find('=') + 1));
        EXPECT_GT(score, 0.0f) << result;
        EXPECT_EQ(engine.Prefs().GetFloat(key, -1.0f), score) << result;
    } else {
        EXPECT_EQ(result, "result: gameover score=0 highscore=0");
        EXPECT_FALSE(engine.Prefs().HasKey(key));
    }
    for (const auto& line : engine.GetLog().Lines()) {
        EXPECT_NE(line.level, core::LogLevel::Error) << line.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelAutoplayTest, ::testing::ValuesIn(Plays()),
                         [](const auto& info) { return NameOf(info.param); });

}  // namespace
