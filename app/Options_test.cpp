// The command line and the scripted input format.
#include <gtest/gtest.h>

#include "app/InputScript.hpp"
#include "app/Options.hpp"

namespace app {
namespace {

TEST(OptionsTest, ReadsEveryOption) {
    ParseResult r = ParseOptions({"--scene", "QB_Game1", "--data-dir", "/tmp/d", "--seed", "7", "--headless",
                                  "--frames", "30", "--screenshot", "a.png", "--window", "720x1280", "--pref",
                                  "SoundVolume=0", "--pref", "QB_Game5HighScore=900", "--input", "in.jsonl",
                                  "--dump", "d.json", "--autoplay", "lose"});
    ASSERT_EQ(r.error, "");
    const Options& o = r.options;
    EXPECT_EQ(o.scene, "QB_Game1");
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.seed, 7u);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 30);
    EXPECT_EQ(o.windowWidth, 720);
    EXPECT_EQ(o.windowHeight, 1280);
    ASSERT_EQ(o.prefs.size(), 2u);
    EXPECT_EQ(o.prefs[1].first, "QB_Game5HighScore");
    EXPECT_FLOAT_EQ(o.prefs[1].second, 900.0f);
    EXPECT_EQ(o.autoplay, Options::Autoplay::Lose);
    EXPECT_EQ(ParseOptions({"--autoplay", "win"}).options.autoplay, Options::Autoplay::Win);
    EXPECT_EQ(ParseOptions({}).options.scene, "QB_StartMenu");
}

TEST(OptionsTest, BadCommandLinesSayWhatIsWrongInOneLine) {
    struct Case {
        std::vector<std::string> args;
        std::string fragment;
    } cases[] = {
        {{"--fullscreen"}, "unknown option \"--fullscreen\""},
        {{"--frames"}, "needs a value"},
        {{"--frames", "-3"}, "--frames"},
        {{"--frames", "ten"}, "--frames"},
        {{"--seed", "1.5"}, "--seed"},
        {{"--window", "1280"}, "WIDTHxHEIGHT"},
        {{"--window", "10x10"}, "WIDTHxHEIGHT"},
        {{"--pref", "SoundVolume"}, "KEY=NUMBER"},
        {{"--pref", "=1"}, "KEY=NUMBER"},
        {{"--pref", "a=nan"}, "KEY=NUMBER"},
        {{"--autoplay", "draw"}, "win or lose"},
    };
    for (const auto& c : cases) {
        ParseResult r = ParseOptions(c.args);
        EXPECT_NE(r.error.find(c.fragment), std::string::npos) << c.args[0] << ": " << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
}

TEST(InputScriptTest, BadLinesNameTheirLine) {
    struct Case {
        const char* text;
        const char* fragment;
    } cases[] = {
        {"{\"frame\": 1, \"click\": \"A\"}\nnot json", "in:2: not a JSON object"},
        {"{\"click\": \"A\"}", "in:1: needs \"frame\""},
        {"{\"frame\": 0, \"key\": \"Escape\"}", "in:1: needs \"frame\""},
        {"{\"frame\": 2, \"key\": \"Escape\", \"click\": \"A\"}", "exactly one"},
        {"{\"frame\": 2, \"axis\": \"Horizontal\"}", "needs a \"value\""},
        {"{\"frame\": 2, \"axis\": \"Horizontal\", \"value\": 1, \"frames\": 0}", "\"frames\""},
    };
    for (const auto& c : cases) {
        std::string error;
        InputScript::Parse(c.text, "in", error);
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.text << " -> " << error;
    }
    std::string error;
    InputScript s = InputScript::Parse("\n{\"frame\": 3, \"button\": \"Submit\"}\n\n", "in", error);
    EXPECT_EQ(error, "");
    EXPECT_FALSE(s.Empty());
}

TEST(InputScriptTest, ClicksKeysAndAxesReachTheEngineAtTheirFrames) {
    core::Engine engine;
    core::ObjectRef button = engine.CreateObject("Button2");
    button->Add<core::Image>();
    int clicks = 0;
    button->Add<core::Button>().AddListener([&] { ++clicks; });
    std::string error;
    InputScript s = InputScript::Parse(R"({"frame": 2, "click": "Button2"}
{"frame": 3, "key": "Escape"}
{"frame": 4, "axis": "Horizontal", "value": 1, "frames": 2})", "in", error);
    ASSERT_EQ(error, "");
    Keyboard keyboard;
    std::vector<std::string> seen;
    for (long long frame = 1; frame <= 7; ++frame) {
        s.Apply(frame, engine, keyboard, error);
        engine.Step(1.0f / 60);
        core::Input& in = engine.GetInput();
        if (in.GetKeyDown("Escape")) seen.push_back(std::to_string(frame) + " escape down");
        if (in.GetButtonDown("Cancel")) seen.push_back(std::to_string(frame) + " cancel down");
        if (in.GetKeyUp("Escape")) seen.push_back(std::to_string(frame) + " escape up");
        if (in.GetAxisRaw("Horizontal") != 0) seen.push_back(std::to_string(frame) + " right");
    }
    EXPECT_EQ(error, "");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"3 escape down", "3 cancel down", "4 escape up", "4 right", "5 right"}));

    InputScript missing = InputScript::Parse(R"({"frame": 1, "click": "Canvas/Nowhere"})", "in", error);
    missing.Apply(1, engine, keyboard, error);
    EXPECT_NE(error.find("no shown object \"Canvas/Nowhere\""), std::string::npos) << error;
}

}  // namespace
}  // namespace app
