// The banner on the shipped screens, through the binary: at the default window size and at a tall
// phone's, on menus and games of both canvas shapes, it is shown in its strip at the bottom, the
// canvas lies wholly above it, and no button of the scene reaches into it.
#include <gtest/gtest.h>

#include <array>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/Process.hpp"

namespace {

using e2e::ReadFile;
using e2e::RunBijak;
using e2e::TempDir;
using Json = nlohmann::json;

bool Overlap(const std::array<double, 4>& a, const std::array<double, 4>& b) {
    return a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
}

std::array<double, 4> Rect(const Json& j) { return {j[0].get<double>(), j[1].get<double>(), j[2].get<double>(), j[3].get<double>()}; }

TEST(BannerLayoutTest, TheBannerCoversNothingOfAnyScreenInAWideOrATallWindow) {
    for (const char* window : {"1280x720", "540x1170"}) {
        for (const char* scene : {"QB_StartMenu", "QB_LevelSelectQuiz", "QB_Game1", "QB_GameVertical", "QB_GameKategori",
                                  "QB_GameWord", "QB_GameWordBA", "QB_GameTextText", "QB_GameGambar", "QB_Progress"}) {
            SCOPED_TRACE(std::string(scene) + " in " + window);
            TempDir dir;
            auto run = RunBijak({"--headless", "--window", window, "--data-dir", dir.File("data"), "--scene", scene,
                                 "--frames", "30", "--dump", dir.File("dump.json")});
            ASSERT_EQ(run.exitCode, 0) << run.err;
            const Json dump = Json::parse(ReadFile(dir.File("dump.json")));
            const Json& banner = dump["adverts"]["banner"];
            ASSERT_EQ(banner["state"], "shown");
            const auto strip = Rect(banner["rect"]);
            const auto view = Rect(dump["view"]);
            const double width = std::stod(window), height = std::stod(std::string(window).substr(std::string(window).find('x') + 1));
            EXPECT_EQ(strip[0], 0);
            EXPECT_EQ(strip[2], width);
            EXPECT_EQ(strip[1] + strip[3], height);
            EXPECT_FALSE(Overlap(strip, view));
            EXPECT_LE(view[1] + view[3], strip[1] + 1e-6);
            // Every button of the scene, from canvas pixels to window pixels, stays above it.
            double canvasWidth = 0;
            for (const Json& o : dump["objects"]) {
                if (o["path"] == "Canvas") canvasWidth = o["rect"][2].get<double>();
            }
            ASSERT_GT(canvasWidth, 0);
            const double scale = view[2] / canvasWidth;
            for (const Json& o : dump["objects"]) {
                if (!o.contains("interactable") || !o["shown"].get<bool>()) continue;
                const auto r = Rect(o["rect"]);
                const std::array<double, 4> onWindow{view[0] + r[0] * scale, view[1] + r[1] * scale, r[2] * scale, r[3] * scale};
                EXPECT_FALSE(Overlap(onWindow, strip)) << o["path"];
            }
        }
    }
}

}  // namespace
