// The bijak binary driven the way a test program outside the project drives it: lines sent to
// its standard input as the run goes, dumps read back, taps aimed at the rects they show.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/Process.hpp"

namespace {

using e2e::ReadFile;
using e2e::TempDir;
using Json = nlohmann::json;
using namespace std::chrono_literals;

// Generous: a run under the sanitizers is slow to start, and a hang must still end the test.
constexpr auto kWait = 60s;

// One run of bijak with --input -, and the lines a test program would send it.
class Driver {
public:
    explicit Driver(const TempDir& dir, std::vector<std::string> extra = {}) : dir_(dir) {
        std::vector<std::string> args{"--headless", "--scene", "QB_StartMenu", "--input", "-", "--data-dir", dir.File("data"), "--dump",
                                      dir.File("end.json")};
        args.insert(args.end(), extra.begin(), extra.end());
        child_ = e2e::SpawnBijak(args, dir.File("err"));
    }
    bool Started() const { return child_->Started(); }
    bool Send(const Json& line) { return child_->Send(line.dump() + "\n"); }
    // Asks for a dump once `frame` has run and waits for it; null when none comes.
    Json DumpAt(long long frame) {
        std::string file = dir_.File("frame" + std::to_string(frame) + ".json");
        if (!Send({{"frame", frame}, {"dump", file}}) || !e2e::WaitForFile(file, kWait)) return nullptr;
        return Json::parse(ReadFile(file));
    }
    bool TapCentreOf(const Json& object, long long frame) {
        const Json& r = object["rect"];
        return Send({{"frame", frame}, {"tap", {r[0].get<double>() + r[2].get<double>() / 2,
                                                r[1].get<double>() + r[3].get<double>() / 2}}});
    }
    // Ends the input; the exit code, with what it wrote on standard output.
    int End(std::string* out = nullptr) {
        child_->CloseInput();
        std::string text = child_->ReadOutput(kWait);
        if (out) *out = text;
        return child_->Wait(kWait);
    }
    std::string Errors() const { return ReadFile(dir_.File("err")); }

private:
    const TempDir& dir_;
    std::unique_ptr<e2e::Child> child_;
};

const Json* Shown(const Json& dump, const std::string& path) {
    for (const auto& o : dump["objects"]) {
        if (o["path"] == path && o["shown"] == true) return &o;
    }
    return nullptr;
}

TEST(DriverTest, AProgramTapsTheButtonsItFindsInDumpsFromTheMenuIntoTheFirstLevel) {
    TempDir dir;
    Driver bijak(dir);
    ASSERT_TRUE(bijak.Started());
    Json menu = bijak.DumpAt(30);
    ASSERT_FALSE(menu.is_null()) << bijak.Errors();
    EXPECT_EQ(menu["scene"], "QB_StartMenu");
    EXPECT_EQ(menu["frame"], 30);
    const Json* kuiz = Shown(menu, "Canvas/Menu/Games/ButtonKuiz");
    ASSERT_NE(kuiz, nullptr);
    // Its navigation opens the true-or-false quiz's level select, half a second after the tap.
    ASSERT_TRUE(bijak.TapCentreOf(*kuiz, 31));
    Json select = bijak.DumpAt(31 + 60);
    ASSERT_FALSE(select.is_null()) << bijak.Errors();
    ASSERT_EQ(select["scene"], "QB_LevelSelectQuiz");
    // On a first launch only level 1 is open; its button sits in the top row, where a tap
    // counted from the bottom would meet nothing.
    const Json* level1 = Shown(select, "Canvas/Levels/Button1");
    ASSERT_NE(level1, nullptr);
    EXPECT_EQ((*level1)["interactable"], true);
    EXPECT_LT((*level1)["rect"][1].get<double>(), 360.0);
    ASSERT_TRUE(bijak.TapCentreOf(*level1, 92));
    Json level = bijak.DumpAt(92 + 90);
    ASSERT_FALSE(level.is_null()) << bijak.Errors();
    EXPECT_EQ(level["scene"], "QB_Game1");
    // Closing the input ends the run, with the --dump of the last frame that ran.
    std::string out;
    EXPECT_EQ(bijak.End(&out), 0) << bijak.Errors();
    EXPECT_EQ(Json::parse(ReadFile(dir.File("end.json")))["frame"], 92 + 90);
}

TEST(DriverTest, ALineForAFrameThatHasRunEndsTheRunWithItsError) {
    TempDir dir;
    Driver bijak(dir);
    ASSERT_FALSE(bijak.DumpAt(10).is_null()) << bijak.Errors();
    bijak.Send({{"frame", 10}, {"tap", {640, 360}}});
    EXPECT_EQ(bijak.End(), 2);
    EXPECT_NE(bijak.Errors().find("bijak: stdin:2: frame 10 has already run; the next frame is 11"),
              std::string::npos)
        << bijak.Errors();
}

TEST(DriverTest, FramesEndsARunThatStillHasInputToCome) {
    TempDir dir;
    Driver bijak(dir, {"--frames", "20"});
    ASSERT_TRUE(bijak.Send({{"frame", 50}, {"dump", dir.File("never.json")}}));
    ASSERT_TRUE(e2e::WaitForFile(dir.File("end.json"), kWait)) << bijak.Errors();  // input still open
    EXPECT_EQ(bijak.End(), 0) << bijak.Errors();
    EXPECT_EQ(Json::parse(ReadFile(dir.File("end.json")))["frame"], 20);
    EXPECT_FALSE(std::filesystem::exists(dir.File("never.json")));
}

}  // namespace
