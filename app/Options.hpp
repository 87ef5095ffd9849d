// The command line of the bijak binary.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app {

struct Options {
    std::string scene = "QB_Profiles";
    std::string dataDir;  // empty: $XDG_DATA_HOME/bijak, or ~/.local/share/bijak
    std::optional<unsigned long long> seed;
    bool headless = false;
    std::optional<long long> frames;
    std::string screenshot;
    int windowWidth = 1280;
    int windowHeight = 720;
    std::vector<std::pair<std::string, float>> prefs;
    std::string inputFile;
    std::string dumpFile;
    std::string contentDir;  // empty: found beside the binary or in the source tree
    enum class Autoplay { Off, Win, Lose } autoplay = Autoplay::Off;
    bool handheld = false;  // --device handheld: the run plays as on a phone or tablet
    // --ads: house adverts of the app's own games, every load failing with "No fill", loads
    // that bring nothing, or no adverts at all.
    enum class Ads { House, Fail, Empty, Off } ads = Ads::House;
};

struct ParseResult {
    Options options;
    std::string error;  // one line; empty when the command line is good
    bool help = false;
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string Usage();

}  // namespace app
