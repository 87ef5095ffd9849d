// The window's frame clock: steps on a fixed schedule of real time, the missed ones after a late
// wake, and no racing after a stall.
#include <gtest/gtest.h>

#include "app/FrameClock.hpp"

namespace app {
namespace {

constexpr double kF = FrameClock::kFrameTime;

TEST(FrameClockTest, StepsKeepToTheWallClockHoweverTheWakesFall) {
    struct Wake {
        double at;   // in frames from the start
        int due;     // steps due then
    };
    // One run of wakes, in order: on time, early, a little late, a frame late, three frames
    // late, then a stall of a second and a half.
    const Wake wakes[] = {
        {0.0, 1},   {0.5, 0},  {0.999, 0},   {1.001, 1},  {2.2, 1},     {2.9, 0},   {3.5, 1},
        {5.001, 2}, {5.9, 0},  {9.001, 4},   {9.01, 0},   {100.0, 15},  {100.5, 0}, {101.001, 1},
    };
    FrameClock clock(1000.0);
    int steps = 0;
    for (const auto& w : wakes) {
        double now = 1000.0 + w.at * kF;
        int due = clock.Due(now);
        EXPECT_EQ(due, w.due) << "at frame " << w.at;
        EXPECT_GT(clock.Until(now), 0.0) << "at frame " << w.at << ": a step is still due";
        EXPECT_LE(clock.Until(now), kF + 1e-9) << "at frame " << w.at;
        steps += due;
    }
    // Up to the stall, one step for each frame time passed (frames 0 to 9); after it, the
    // schedule starts again from the wake rather than making up 90 frames.
    EXPECT_EQ(steps, 10 + 15 + 1);
}

TEST(FrameClockTest, SixtyStepsASecondOverAMinuteOfUnevenWakes) {
    FrameClock clock(0.0);
    int steps = 0;
    // Wakes every 7 ms, 23 ms and 5 ms in turn, as a loop woken by input and drawing would.
    const double gaps[] = {0.007, 0.023, 0.005};
    double now = 0.0;
    for (int i = 0; now < 60.0; ++i) {
        steps += clock.Due(now);
        now += gaps[i % 3];
    }
    EXPECT_NEAR(steps, 3600, 1);
}

// A loop at rest wakes once for several steps: they are all due when it wakes, and run at once.
TEST(FrameClockTest, WaitingForThreeStepsWakesWhenThreeAreDue) {
    FrameClock clock(0.0);
    ASSERT_EQ(clock.Due(0.0), 1);
    double wake = clock.UntilDue(0.0, 3);
    EXPECT_NEAR(wake, 3 * kF, 1e-9);
    EXPECT_EQ(clock.Due(wake - 1e-6), 2);  // a moment before, only two
    FrameClock again(0.0);
    again.Due(0.0);
    EXPECT_EQ(again.Due(again.UntilDue(0.0, 3)), 3);
}

}  // namespace
}  // namespace app
