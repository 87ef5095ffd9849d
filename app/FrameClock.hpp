// The frame clock of a window: a game step is due every frame time of real time, on a fixed
// schedule, so the game's clock keeps to the wall clock however the waits between steps fall.
#pragma once

namespace app {

class FrameClock {
public:
    static constexpr double kFrameTime = 1.0 / 60.0;
    // A wake later than one frame gets the steps it missed, up to this many; a longer stall (a
    // suspended laptop, a debugger) is not made up, or the game would race through it.
    static constexpr int kMaxCatchUp = 15;

    explicit FrameClock(double now) : next_(now) {}

    // How many steps are due at `now` (seconds, any epoch), counting them as taken; 0 until the
    // next one's time.
    int Due(double now) {
        if (now < next_) return 0;
        double behind = (now - next_) / kFrameTime;
        if (behind >= kMaxCatchUp) {
            next_ = now + kFrameTime;
            return kMaxCatchUp;
        }
        int due = static_cast<int>(behind) + 1;
        next_ += due * kFrameTime;
        return due;
    }
    // Seconds from `now` to the next step; 0 or less when one is due.
    double Until(double now) const { return next_ - now; }
    // Seconds from `now` until `steps` steps are due; 0 or less when they are.
    double UntilDue(double now, int steps) const { return next_ + (steps - 1) * kFrameTime - now; }

private:
    double next_;
};

}  // namespace app
