// The command line of the bijak binary.
#include "app/Options.hpp"

#include <charconv>
#include <cmath>

namespace app {

namespace {
// Turns the argument list into a ParseResult in one pass from left to right. The options start at
// their defaults and each flag overwrites its own field, so a repeated flag keeps its last value,
// while --pref adds to a list. An unknown option or a missing value ends the pass with a message
// in the error, and what was read before it stays in the options. --help only sets a flag and
// reading goes on. The rule that ties "--input -" to --headless is checked after the pass, because
// the two may come in either order.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // The whole text must be used up: "1.5" read as an integer stops at the dot and fails, though
    // `out` already holds 1, so callers store the number only after success. Empty text, a leading
    // space or plus sign, and a number too big for T fail too.
    return ec == std::errc() && ptr == end;
}
}  // namespace

std::string Usage() {
    return "usage: bijak [--scene NAME] [--data-dir DIR] [--seed N] [--headless] [--frames N]\n"
           "             [--screenshot FILE.png] [--window WxH] [--pref KEY=VALUE]...\n"
           "             [--input FILE|-] [--dump FILE.json] [--content DIR] [--autoplay win|lose]\n"
           "             [--device desktop|handheld] [--ads house|fail|empty|off]\n";
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult result;
    Options& o = result.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument whatever it looks like, so "-" and "-3" arrive as values. Moving
        // `i` on keeps the loop from reading the value as an option; `arg` still refers to the
        // option's own name.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                result.error = "option " + arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            result.help = true;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--scene") {
            if (!value(o.scene)) break;
            if (o.scene.empty()) result.error = "--scene needs a scene name";
        } else if (arg == "--data-dir") {
            if (!value(o.dataDir)) break;
        } else if (arg == "--content") {
            if (!value(o.contentDir)) break;
        } else if (arg == "--screenshot") {
            if (!value(o.screenshot)) break;
        } else if (arg == "--input") {
            if (!value(o.inputFile)) break;
        } else if (arg == "--dump") {
            if (!value(o.dumpFile)) break;
        } else if (arg == "--device") {
            if (!value(v)) break;
            if (v != "desktop" && v != "handheld") {
                result.error = "--device needs desktop or handheld, not \"" + v + "\"";
                break;
            }
            o.handheld = v == "handheld";
        } else if (arg == "--ads") {
            if (!value(v)) break;
            if (v == "house") {
                o.ads = Options::Ads::House;
            } else if (v == "fail") {
                o.ads = Options::Ads::Fail;
            } else if (v == "empty") {
                o.ads = Options::Ads::Empty;
            } else if (v == "off") {
                o.ads = Options::Ads::Off;
            } else {
                result.error = "--ads needs house, fail, empty or off, not \"" + v + "\"";
                break;
            }
        } else if (arg == "--autoplay") {
            if (!value(v)) break;
            if (v == "win") {
                o.autoplay = Options::Autoplay::Win;
            } else if (v == "lose") {
                o.autoplay = Options::Autoplay::Lose;
            } else {
                result.error = "--autoplay needs win or lose, not \"" + v + "\"";
                break;
            }
        } else if (arg == "--seed") {
            if (!value(v)) break;
            // Being unsigned, it makes the parser refuse a minus sign, so "-1" is an error and
            // does not wrap round.
            unsigned long long seed;
            if (!ParseNumber(v, seed)) {
                result.error = "--seed needs a whole number, not \"" + v + "\"";
                break;
            }
            o.seed = seed;
        } else if (arg == "--frames") {
            if (!value(v)) break;
            long long frames;
            // A signed type lets "-3" parse, so the range needs its own test. 0 is accepted and
            // differs from leaving the option out, which keeps the optional empty.
            if (!ParseNumber(v, frames) || frames < 0) {
                result.error = "--frames needs a whole number of 0 or more, not \"" + v + "\"";
                break;
            }
            o.frames = frames;
        } else if (arg == "--window") {
            if (!value(v)) break;
            auto x = v.find('x');
            int w = 0, h = 0;
            // The test for a missing "x" must come first, as the substr calls rely on its
            // position. "1280x720" splits at 4 into "1280" and "720"; "1280x720x2" leaves "720x2",
            // which does not parse. Both sides may run from 64 to 16384 inclusive.
            if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) ||
                !ParseNumber(v.substr(x + 1), h) || w < 64 || h < 64 || w > 16384 || h > 16384) {
                result.error = "--window needs WIDTHxHEIGHT, for example 1280x720, not \"" + v + "\"";
                break;
            }
            o.windowWidth = w;
            o.windowHeight = h;
        } else if (arg == "--pref") {
            if (!value(v)) break;
            auto eq = v.find('=');
            float number = 0;
            // An empty key is refused, and so are "nan" and "inf", which from_chars reads as valid
            // floats.
            if (eq == std::string::npos || eq == 0 || !ParseNumber(v.substr(eq + 1), number) ||
                !std::isfinite(number)) {
                result.error = "--pref needs KEY=NUMBER, not \"" + v + "\"";
                break;
            }
            // Kept in command line order, with a repeated key held twice.
            o.prefs.emplace_back(v.substr(0, eq), number);
        } else {
            result.error = "unknown option \"" + arg + "\"";
            break;
        }
    }
    // Waiting for the next line would freeze a window.
    if (result.error.empty() && o.inputFile == "-" && !o.headless) result.error = "--input - needs --headless";
    return result;
}

}  // namespace app
