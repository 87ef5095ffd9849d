// Random numbers: the bounds of each kind of draw, repeatable sequences from a seed, and the
// scripted source tests use for exact draws.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <stdexcept>
#include <vector>

#include "core/Random.hpp"

namespace core {
namespace {

using ::testing::ElementsAre;

// Plenty for the small ranges below, the widest of which has five values, so each value is all but
// certain to turn up. The seeds are fixed, so a run repeats with the same standard library.
constexpr int kDraws = 2000;

TEST(SeededRandomTest, AWholeNumberRangeLeavesOutItsUpperBoundAndReachesEveryOtherValue) {
    const std::pair<std::int32_t, std::int32_t> ranges[] = {{0, 1}, {0, 4}, {-3, 2}, {10, 13}};
    SeededRandom random(7);
    for (const auto& [min, max] : ranges) {
        std::set<std::int32_t> seen;
        for (int i = 0; i < kDraws; ++i) seen.insert(random.Range(min, max));
        std::set<std::int32_t> all;
        // Stops before max, so {-3, 2} expects -3 to 1. Comparing whole sets catches both a value
        // never drawn and one outside the range.
        for (std::int32_t v = min; v < max; ++v) all.insert(v);
        EXPECT_EQ(seen, all) << "[" << min << ", " << max << ")";
    }
    // The widest range that can be asked for: its width does not fit in 32 bits, so the arithmetic
    // behind the draw must be wider. Only the upper bound is checked, since no int32 lies below
    // the lowest.
    const std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    const std::int32_t highest = std::numeric_limits<std::int32_t>::max();
    for (int i = 0; i < kDraws; ++i) {
        std::int32_t v = random.Range(lowest, highest);
        ASSERT_LT(v, highest);
    }
}

TEST(SeededRandomTest, AnEmptyOrBackwardWholeNumberRangeGivesItsMinimum) {
    SeededRandom random(7);
    EXPECT_EQ(random.Range(5, 5), 5);
    // A backward range gives its first argument, not the smaller of the two.
    EXPECT_EQ(random.Range(5, 2), 5);
    EXPECT_EQ(random.Range(-1, -8), -1);
}

TEST(SeededRandomTest, FloatDrawsStayWithinTheirBoundsBothIncluded) {
    // From -big to big the width overflows a float to infinity, so a draw computed from max - min
    // would fail the isfinite check.
    const float big = std::numeric_limits<float>::max();
    const std::pair<float, float> ranges[] = {{0, 1}, {-2.5f, 2.5f}, {100, 100.5f}, {-big, big}, {0, big}};
    SeededRandom random(11);
    for (const auto& [min, max] : ranges) {
        // Each starts at the opposite end, so the draws pull lo down and hi up.
        float lo = max, hi = min;
        for (int i = 0; i < kDraws; ++i) {
            float v = random.Range(min, max);
            ASSERT_TRUE(std::isfinite(v)) << "[" << min << ", " << max << "]";
            ASSERT_GE(v, min);
            ASSERT_LE(v, max);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        // Spread over the range, not stuck at one end.
        EXPECT_LT(lo, min + (max / 2 - min / 2) * 0.1f) << "[" << min << ", " << max << "]";
        // Each bound is halved before subtracting so that the widest range stays finite. The
        // margin is a twentieth of the range: for -2.5 to 2.5 it is 0.25, so lo must fall below
        // -2.25 and hi must rise above 2.25.
        EXPECT_GT(hi, max - (max / 2 - min / 2) * 0.1f) << "[" << min << ", " << max << "]";
    }
    EXPECT_EQ(random.Range(3.0f, 3.0f), 3.0f);
    for (int i = 0; i < kDraws; ++i) {
        float v = random.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

TEST(SeededRandomTest, TheSameSeedGivesTheSameSequence) {
    // Mixes the three kinds of draw, which all advance the same engine, so the order of calls is
    // part of the sequence. A double holds the ints and the floats exactly, so the vectors can be
    // compared with ==.
    auto draws = [](SeededRandom& r) {
        std::vector<double> out;
        for (int i = 0; i < 20; ++i) {
            out.push_back(r.Range(0, 1000));
            out.push_back(r.Range(-1.0f, 1.0f));
            out.push_back(r.Value());
        }
        return out;
    };
    SeededRandom a(42), b(42), c(43);
    auto first = draws(a);
    EXPECT_EQ(first, draws(b));
    EXPECT_NE(first, draws(c));
    a.Seed(42);  // a new seed starts the sequence again
    // The engine is the only state a SeededRandom keeps between calls, so seeding it again is
    // enough to repeat all sixty draws.
    EXPECT_EQ(draws(a), first);
}

TEST(ScriptedRandomTest, HandsOutTheScriptedDrawsInOrder) {
    ScriptedRandom random;
    // Value() and the float Range take from the same queue as the int Range, so the calls below
    // must follow this order of kinds.
    random.Int(3).Float(0.25f).Int(-1).Float(0.75f);
    EXPECT_EQ(random.Remaining(), 4u);
    EXPECT_EQ(random.Range(0, 10), 3);
    EXPECT_EQ(random.Value(), 0.25f);
    EXPECT_EQ(random.Range(-5, 0), -1);
    EXPECT_EQ(random.Range(0.5f, 1.0f), 0.75f);
    EXPECT_EQ(random.Remaining(), 0u);
}

TEST(ScriptedRandomTest, AWrongOrMissingDrawThrowsWhereTheScriptWentWrong) {
    struct Case {
        const char* name;
        // Lambdas that capture nothing convert to plain function pointers, which lets a row hold
        // both its script and its draw.
        void (*script)(ScriptedRandom&);
        void (*draw)(ScriptedRandom&);
    };
    // The literals choose the overload: Range(0, 10) asks for an int and Range(0.0f, 2.0f) for a
    // float. The int 10 fails because that upper bound is excluded, whereas a float equal to its
    // upper bound would pass, so the float row uses 1.5.
    const Case cases[] = {
        {"an int asked, a float scripted", [](ScriptedRandom& r) { r.Float(0.5f); },
         [](ScriptedRandom& r) { r.Range(0, 10); }},
        {"a float asked, an int scripted", [](ScriptedRandom& r) { r.Int(1); },
         [](ScriptedRandom& r) { r.Value(); }},
        {"a float range asked, an int scripted", [](ScriptedRandom& r) { r.Int(1); },
         [](ScriptedRandom& r) { r.Range(0.0f, 2.0f); }},
        {"nothing left for an int", [](ScriptedRandom&) {}, [](ScriptedRandom& r) { r.Range(0, 3); }},
        {"nothing left for a float", [](ScriptedRandom&) {}, [](ScriptedRandom& r) { r.Value(); }},
        {"an int at the excluded bound", [](ScriptedRandom& r) { r.Int(10); },
         [](ScriptedRandom& r) { r.Range(0, 10); }},
        {"an int below the range", [](ScriptedRandom& r) { r.Int(-1); },
         [](ScriptedRandom& r) { r.Range(0, 10); }},
        {"a float outside the range", [](ScriptedRandom& r) { r.Float(1.5f); },
         [](ScriptedRandom& r) { r.Range(0.0f, 1.0f); }},
    };
    for (const auto& c : cases) {
        // A new source for each case, because a draw of the wrong kind throws before it leaves the
        // queue and would otherwise be met by the next case.
        ScriptedRandom random;
        c.script(random);
        EXPECT_THROW(c.draw(random), std::logic_error) << c.name;
    }
}

}  // namespace
}  // namespace core
