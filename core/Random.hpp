// Random numbers: seedable, and scriptable by tests that need exact draws.
#pragma once

#include <cstdint>
#include <deque>
#include <random>
#include <utility>
#include <variant>
#include <vector>

namespace core {

class Random {
public:
    virtual ~Random() = default;
    // Whole number in [min, max): the upper bound is excluded; max <= min gives min.
    virtual std::int32_t Range(std::int32_t min, std::int32_t max) = 0;
    // Float in [min, max]: both bounds included.
    virtual float Range(float min, float max) = 0;
    // Float in [0, 1].
    virtual float Value() = 0;
};

class SeededRandom : public Random {
public:
    explicit SeededRandom(std::uint64_t seed = std::random_device{}()) : engine_(seed) {}
    void Seed(std::uint64_t seed) { engine_.seed(seed); }

    std::int32_t Range(std::int32_t min, std::int32_t max) override;
    float Range(float min, float max) override;
    float Value() override;

private:
    std::mt19937_64 engine_;
};

// Hands out the draws a test scripted, in order. A draw of the wrong kind, or a draw after the
// script ran out, is a test error: it throws, so the test fails where the script went wrong.
class ScriptedRandom : public Random {
public:
    ScriptedRandom& Int(std::int32_t value);
    ScriptedRandom& Float(float value);  // serves Range(float, float) and Value()
    std::size_t Remaining() const { return draws_.size(); }

    std::int32_t Range(std::int32_t min, std::int32_t max) override;
    float Range(float min, float max) override;
    float Value() override;

private:
    std::deque<std::variant<std::int32_t, float>> draws_;
};

// Reorders the items in place, forward Fisher-Yates: for each place i from the first, the item
// there swaps with the one at an integer draw in [i, n), so n items take exactly n draws.
// `counter` walks the places and ends at n (the games keep it in a field of their own).
template <class T>
void ShuffleInPlace(Random& random, std::vector<T>& items, std::int32_t& counter) {
    const auto n = static_cast<std::int32_t>(items.size());
    for (counter = 0; counter < n; ++counter) {
        const std::int32_t r = random.Range(counter, n);
        std::swap(items[static_cast<std::size_t>(counter)], items[static_cast<std::size_t>(r)]);
    }
}

}  // namespace core
