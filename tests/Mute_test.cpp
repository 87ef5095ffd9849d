// The speaker button makes the app quiet: a run started muted has every sound source of each
// screen silent in its dump, its music and its effects alike, and plays its effects at no volume.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/Process.hpp"

namespace {

using e2e::ReadFile;
using e2e::RunBijak;
using e2e::TempDir;
using Json = nlohmann::json;

TEST(MuteTest, AMutedRunHasEverySoundSourceSilentOnEveryKindOfScreen) {
    for (const char* scene : {"QB_StartMenu", "QB_LevelSelectWord", "QB_Game1", "QB_GameVertical", "QB_GameWord",
                              "QB_GameTextText"}) {
        for (float state : {0.0f, 1.0f}) {
            SCOPED_TRACE(std::string(scene) + (state == 0.0f ? " muted" : " with sound"));
            TempDir dir;
            auto run = RunBijak({"--headless", "--data-dir", dir.File("data"), "--scene", scene, "--pref",
                                 "SoundVolume=" + std::to_string(state), "--frames", "20", "--dump", dir.File("d.json")});
            ASSERT_EQ(run.exitCode, 0) << run.err;
            const Json dump = Json::parse(ReadFile(dir.File("d.json")));
            EXPECT_EQ(dump["listenerVolume"].get<float>(), state);
            int sources = 0, heard = 0;
            for (const Json& o : dump["objects"]) {
                if (!o.contains("sound")) continue;
                ++sources;
                heard += !o["sound"]["muted"].get<bool>();
            }
            EXPECT_GE(sources, 2);  // the music and the effects' source at least
            if (state == 0.0f) {
                EXPECT_EQ(heard, 0);
            } else {
                EXPECT_GE(heard, 2);
            }
        }
    }
}

}  // namespace
