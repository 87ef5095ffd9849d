// prefs_writer FILE START COUNT: rewrites one preference file over and over so that the store's
// crash test can kill it in mid-write, and prints each counter value once it is on disk.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/Log.hpp"
#include "core/Preferences.hpp"

namespace {

bool ParseCount(std::string_view text, long long& out) {
    auto res = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && res.ec == std::errc() && res.ptr == text.data() + text.size() &&
           out >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    long long start = 0;
    long long count = 0;
    // Counters past 2^24 no longer fit a float exactly, and the test compares them exactly.
    constexpr long long kExactLimit = 1LL << 24;
    if (argc != 4 || !ParseCount(argv[2], start) || !ParseCount(argv[3], count) ||
        start + count > kExactLimit) {
        std::fprintf(stderr, "usage: prefs_writer FILE START COUNT (START + COUNT <= %lld)\n",
                     kExactLimit);
        return 2;
    }

    core::Log log;
    log.SetSink([](const core::LogLine& line) {
        std::fprintf(stderr, "prefs_writer: %s: %s\n",
                     std::string(core::LogLevelName(line.level)).c_str(), line.text.c_str());
    });
    core::FilePreferences prefs(argv[1], log);

    for (long long i = start; i < start + count; ++i) {
        // The side key goes first, so a kill while it is written must leave the previous counter.
        prefs.SetFloat("k" + std::to_string(i % 7), static_cast<float>(i));
        prefs.SetFloat("counter", static_cast<float>(i));
        // A failed save is in memory only; reporting it as done would mislead the test.
        if (log.Contains(core::LogLevel::Error, "")) return 1;
        std::printf("%lld\n", i);
        std::fflush(stdout);
    }
    return 0;
}
