// The bijak binary from the command line, headless: screenshots, dumps, stored preferences,
// scripted input and its exit codes.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/Process.hpp"

namespace {

using e2e::ReadFile;
using e2e::RunBijak;
using e2e::TempDir;
using Json = nlohmann::json;

const Json* ObjectAt(const Json& dump, const std::string& path) {
    for (const auto& o : dump["objects"]) {
        if (o["path"] == path) return &o;
    }
    return nullptr;
}

TEST(CliTest, HeadlessRunWritesAScreenshotAndADumpOfTheScene) {
    TempDir dir;
    auto r = RunBijak({"--headless", "--scene", "QB_StartMenu", "--frames", "30", "--screenshot",
                       dir.File("menu.png"), "--dump", dir.File("menu.json"), "--data-dir", dir.File("data")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string png = ReadFile(dir.File("menu.png"));
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    auto be32 = [&](std::size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 1280);  // the header's width and height
    EXPECT_EQ(be32(20), 720);
    Json dump = Json::parse(ReadFile(dir.File("menu.json")));
    EXPECT_EQ(dump["scene"], "QB_StartMenu");
    EXPECT_EQ(dump["frame"], 30);
    const Json* title = ObjectAt(dump, "Canvas/Menu/Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ((*title)["text"], "Bijak");
    EXPECT_EQ((*title)["shown"], true);
    EXPECT_FALSE(title->contains("interactable"));  // no button, so no such key
    const Json* button = ObjectAt(dump, "Canvas/Menu/Games/ButtonKuiz");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ((*button)["interactable"], true);
    EXPECT_EQ((*button)["picture"], "UI/button");
    EXPECT_TRUE(dump["log"].is_array());
}

TEST(CliTest, PreferencesGivenOnTheCommandLineAreStoredForTheNextLaunch) {
    TempDir dir;
    auto first = RunBijak({"--headless", "--pref", "SoundVolume=0", "--pref", "QB_Game5HighScore=900",
                           "--data-dir", dir.File("data")});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    auto second = RunBijak({"--headless", "--data-dir", dir.File("data"), "--dump", dir.File("d.json")});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    Json dump = Json::parse(ReadFile(dir.File("d.json")));
    EXPECT_EQ(dump["prefs"]["SoundVolume"], 0);
    EXPECT_EQ(dump["prefs"]["QB_Game5HighScore"], 900);
}

TEST(CliTest, ExitCodesForBadCommandLinesScenesAndInput) {
    TempDir dir;
    std::string script = dir.File("input.jsonl");
    {
        std::ofstream(script) << R"({"frame": 2, "click": "Canvas/Menu/Games/ButtonKuiz"})" << "\n"
                              << R"({"frame": 3, "click": "Canvas/Menu/Nowhere"})" << "\n";
    }
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    } cases[] = {
        {{"--headless", "--bogus"}, 2, "unknown option \"--bogus\""},
        {{"--headless", "--scene", "QB_NoSuchScene"}, 2, "no scene named \"QB_NoSuchScene\""},
        {{"--headless", "--frames", "10", "--input", script}, 3, "no shown object \"Canvas/Menu/Nowhere\""},
        {{"--headless", "--input", dir.File("missing.jsonl")}, 2, "cannot read input script"},
    };
    for (auto& c : cases) {
        c.args.push_back("--data-dir");
        c.args.push_back(dir.File("data"));
        auto r = RunBijak(c.args);
        EXPECT_EQ(r.exitCode, c.code) << c.args[1] << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace
