// The bijak binary with each --ads mode on a quiz level, whose scripts load the banner and the
// quiz's interstitial as the scene starts: what the layer shows and what the scripts heard, in
// the dump, and where the canvas goes. A headless run waits for the loads, so this is the same
// every time.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/Process.hpp"

namespace {

using Json = nlohmann::json;

TEST(AdvertModesTest, EachModeReachesTheScriptsAndTheScreenThroughTheBinary) {
    struct Case {
        const char* mode;
        const char* banner;
        int loads;
        const char* logged;  // what the interstitial routine logged of its load
        bool strip;          // the canvas gives the banner its strip
    } cases[] = {
        {"house", "shown", 2, "Interstitial ad loaded.", true},
        {"fail", "failed", 2, "Interstitial ad failed to load with error: No fill", false},
        {"empty", "none", 2, "Interstitial ad failed to load.", false},
        {"off", "none", 0, "Interstitial ad failed to load with error: adverts are off", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        e2e::TempDir dir;
        auto r = e2e::RunBijak({"--headless", "--scene", "QB_Game1", "--frames", "5", "--ads", c.mode, "--window",
                                "720x1280", "--data-dir", dir.File("data"), "--dump", dir.File("d.json")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        Json dump = Json::parse(e2e::ReadFile(dir.File("d.json")));
        const Json& adverts = dump["adverts"];
        EXPECT_EQ(adverts["mode"], c.mode);
        EXPECT_EQ(adverts["banner"]["state"], c.banner);
        EXPECT_EQ(adverts["loads"], c.loads);
        EXPECT_EQ(adverts["inFlight"], 0);
        EXPECT_EQ(adverts["interstitial"]["state"], "none");
        bool logged = false;
        for (const Json& line : dump["log"]) logged = logged || line["text"] == c.logged;
        EXPECT_TRUE(logged) << dump["log"].dump();
        // A landscape canvas across a portrait window, above the strip when there is one.
        const Json& view = dump["view"];
        ASSERT_EQ(view.size(), 4u);
        EXPECT_NEAR(view[2].get<double>(), 720, 1e-3);
        const double bottom = c.strip ? adverts["banner"]["rect"][1].get<double>() : 1280.0;
        EXPECT_NEAR(view[1].get<double>() * 2 + view[3].get<double>(), bottom, 1e-3);
    }
}

}  // namespace
