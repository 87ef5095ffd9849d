// The log keeps its latest lines and hands every line to its sink.
#include <gtest/gtest.h>

#include "core/Limits.hpp"
#include "core/Log.hpp"

namespace core {
namespace {

// Overfills a log by ten lines, then shrinks its limit, checking both ends of the queue and that
// the sink counted the dropped lines too.
TEST(LogTest, KeepsTheLatestLinesUpToItsLimitAndTheSinkSeesThemAll) {
    Log log;
    int sunk = 0;
    log.SetSink([&](const LogLine&) { ++sunk; });
    const int written = static_cast<int>(limits::kMaxLogLines) + 10;
    for (int i = 0; i < written; ++i) log.Info("line " + std::to_string(i));
    EXPECT_EQ(sunk, written);
    ASSERT_EQ(log.Lines().size(), limits::kMaxLogLines);
    // Indexes 0 to 9 fell out, one for each line above the limit.
    EXPECT_EQ(log.Lines().front().text, "line 10");
    EXPECT_EQ(log.Lines().back().text, "line " + std::to_string(written - 1));
    log.SetLineLimit(3);
    ASSERT_EQ(log.Lines().size(), 3u);
    // Of indexes 0 to written - 1, the newest three start at written - 3.
    EXPECT_EQ(log.Lines().front().text, "line " + std::to_string(written - 3));
    log.Error("last");
    EXPECT_EQ(log.Lines().size(), 3u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "last"));
    EXPECT_FALSE(log.Contains(LogLevel::Info, "line " + std::to_string(written - 3)));
}

}  // namespace
}  // namespace core
