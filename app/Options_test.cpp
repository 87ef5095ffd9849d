// The command line.
#include <gtest/gtest.h>

#include "app/Options.hpp"

namespace app {
namespace {

// Checks the option parser from both sides. The first test passes one long command line that sets
// many options away from their defaults, then short ones for the defaults and the remaining
// choices. The second runs a table of bad command lines and looks only at the error text.
TEST(OptionsTest, ReadsEveryOption) {
    ParseResult r = ParseOptions({"--scene", "QB_Game1", "--data-dir", "/tmp/d", "--seed", "7", "--headless",
                                  "--frames", "30", "--screenshot", "a.png", "--window", "720x1280", "--pref",
                                  "SoundVolume=0", "--pref", "QB_Game5HighScore=900", "--input", "in.jsonl",
                                  "--dump", "d.json", "--autoplay", "lose", "--device", "handheld", "--ads", "fail"});
    // Stops the test here on an error, since the fields after a refused option would still hold
    // defaults.
    ASSERT_EQ(r.error, "");
    const Options& o = r.options;
    EXPECT_EQ(o.scene, "QB_Game1");
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.seed, 7u);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 30);
    EXPECT_EQ(o.windowWidth, 720);
    EXPECT_EQ(o.windowHeight, 1280);
    // Has to hold before prefs[1] is read below; it also shows that a second --pref adds to the
    // first.
    ASSERT_EQ(o.prefs.size(), 2u);
    EXPECT_EQ(o.prefs[1].first, "QB_Game5HighScore");
    EXPECT_FLOAT_EQ(o.prefs[1].second, 900.0f);
    EXPECT_EQ(o.autoplay, Options::Autoplay::Lose);
    EXPECT_EQ(ParseOptions({"--autoplay", "win"}).options.autoplay, Options::Autoplay::Win);
    EXPECT_TRUE(o.handheld);
    EXPECT_FALSE(ParseOptions({}).options.handheld);  // a desktop unless told otherwise
    EXPECT_EQ(ParseOptions({}).options.scene, "QB_Profiles");
    EXPECT_EQ(o.ads, Options::Ads::Fail);
    EXPECT_EQ(ParseOptions({}).options.ads, Options::Ads::House);
    EXPECT_EQ(ParseOptions({"--ads", "empty"}).options.ads, Options::Ads::Empty);
    EXPECT_EQ(ParseOptions({"--ads", "off"}).options.ads, Options::Ads::Off);
    // A lone "-" is taken as the value, and the --headless after it satisfies the check made at
    // the end.
    EXPECT_EQ(ParseOptions({"--input", "-", "--headless"}).options.inputFile, "-");
    EXPECT_EQ(ParseOptions({"--input", "-", "--headless"}).error, "");
}

TEST(OptionsTest, BadCommandLinesSayWhatIsWrongInOneLine) {
    struct Case {
        std::vector<std::string> args;
        // Only a part of the message, so the wording around it may change without breaking the
        // case.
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
        {{"--device", "phone"}, "desktop or handheld"},
        {{"--ads", "none"}, "house, fail, empty or off"},
        {{"--input", "-"}, "--input - needs --headless"},
    };
    for (const auto& c : cases) {
        ParseResult r = ParseOptions(c.args);
        // Prints the first argument and the full message on failure, as the cases share this one
        // line.
        EXPECT_NE(r.error.find(c.fragment), std::string::npos) << c.args[0] << ": " << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace app
