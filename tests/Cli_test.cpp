// The bijak binary from the command line, headless: screenshots, dumps, stored preferences,
// scripted input, its exit codes and the signals that stop it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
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
        {{"--headless", "--scene", "QB_StartMenu", "--frames", "10", "--input", script}, 3, "no shown object \"Canvas/Menu/Nowhere\""},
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

// SIGTERM and SIGINT end a run at its next frame as a quit does: the dump asked for on the
// command line is written, the stored preferences are there for the next run, the exit code is
// 0. A run busy with a long --frames count and one waiting for its next input line alike.
TEST(CliTest, SigtermAndSigintEndARunCleanlyAtItsNextFrame) {
    struct Case {
        const char* what;
        int signal;
        bool stream;  // the input comes on standard input, and stops coming
    } cases[] = {
        {"SIGTERM in a long run", SIGTERM, false},
        {"SIGINT in a long run", SIGINT, false},
        {"SIGTERM while the input waits", SIGTERM, true},
    };
    const std::vector<std::string> environment = {"SDL_AUDIODRIVER=dummy",
                                                  "LSAN_OPTIONS=suppressions=" BIJAK_SOURCE_DIR "/tests/lsan.supp"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // The dump of frame 5 says the run is in its frames.
        std::string ready = dir.File("ready.json"), script = R"({"frame": 5, "dump": ")" + ready + "\"}\n";
        std::vector<std::string> args{BIJAK_BINARY, "--headless", "--data-dir", dir.File("data"), "--pref",
                                      "SoundVolume=0", "--dump", dir.File("end.json")};
        int input[2] = {-1, -1};
        if (c.stream) {
            ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
            ASSERT_EQ(write(input[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
            args.insert(args.end(), {"--input", "-"});
        } else {
            std::ofstream(dir.File("in.jsonl")) << script;
            args.insert(args.end(), {"--frames", "100000000", "--input", dir.File("in.jsonl")});
        }
        // The child's standard input is the pipe, whose writing end only the test holds.
        int savedInput = dup(0);
        if (c.stream) dup2(input[0], 0);
        pid_t pid = e2e::Spawn(args, environment, dir.File("out"), dir.File("err"));
        if (c.stream) {
            dup2(savedInput, 0);
            close(input[0]);
        }
        close(savedInput);
        ASSERT_GT(pid, 0);
        bool running = e2e::WaitForFile(ready, std::chrono::minutes(1));
        kill(pid, c.signal);
        // A guard against a run that does not stop, not a measure of how soon it does.
        int code = e2e::WaitExit(pid, std::chrono::seconds(30));
        if (c.stream) close(input[1]);
        ASSERT_TRUE(running) << ReadFile(dir.File("err"));
        std::string err = ReadFile(dir.File("err"));
        EXPECT_EQ(code, 0) << err;
        EXPECT_NE(err.find(std::string("bijak: ") + (c.signal == SIGINT ? "SIGINT" : "SIGTERM") + ": stopped after "),
                  std::string::npos)
            << err;
        Json end = Json::parse(ReadFile(dir.File("end.json")), nullptr, false);
        ASSERT_TRUE(end.is_object()) << err;
        EXPECT_GE(end["frame"], 5);
        EXPECT_LT(end["frame"], 100000000);
        auto next = RunBijak({"--headless", "--data-dir", dir.File("data"), "--dump", dir.File("next.json")});
        ASSERT_EQ(next.exitCode, 0) << next.err;
        EXPECT_EQ(Json::parse(ReadFile(dir.File("next.json")))["prefs"]["SoundVolume"], 0);
    }
}

}  // namespace
