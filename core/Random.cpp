// Random numbers.
#include "core/Random.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

namespace core {

std::int32_t SeededRandom::Range(std::int32_t min, std::int32_t max) {
    if (max <= min) return min;
    std::uniform_int_distribution<std::int64_t> dist(min, static_cast<std::int64_t>(max) - 1);
    return static_cast<std::int32_t>(dist(engine_));
}

float SeededRandom::Range(float min, float max) {
    if (max <= min) return min;
    // Not min + (max - min) * t: the width overflows for wide ranges, and the rounding can step
    // past max. lerp gives min and max exactly at the ends and stays between them.
    return std::lerp(min, max, Value());
}

float SeededRandom::Value() {
    // 2^24 + 1 steps so that both 0 and 1 can come out.
    constexpr std::uint32_t steps = 1u << 24;
    std::uniform_int_distribution<std::uint32_t> dist(0, steps);
    return static_cast<float>(dist(engine_)) / static_cast<float>(steps);
}

ScriptedRandom& ScriptedRandom::Int(std::int32_t value) {
    draws_.emplace_back(value);
    return *this;
}

ScriptedRandom& ScriptedRandom::Float(float value) {
    draws_.emplace_back(value);
    return *this;
}

std::int32_t ScriptedRandom::Range(std::int32_t min, std::int32_t max) {
    if (draws_.empty()) throw std::logic_error("scripted random: no draw left for Range(int)");
    auto* v = std::get_if<std::int32_t>(&draws_.front());
    if (!v) throw std::logic_error("scripted random: next draw is a float, asked for an int");
    std::int32_t value = *v;
    draws_.pop_front();
    if (max > min && (value < min || value >= max)) {
        throw std::logic_error("scripted random: " + std::to_string(value) + " outside [" +
                               std::to_string(min) + ", " + std::to_string(max) + ")");
    }
    return value;
}

float ScriptedRandom::Range(float min, float max) {
    float value = Value();
    if (value < min || value > max) {
        throw std::logic_error("scripted random: float draw outside its range");
    }
    return value;
}

float ScriptedRandom::Value() {
    if (draws_.empty()) throw std::logic_error("scripted random: no draw left for a float");
    auto* v = std::get_if<float>(&draws_.front());
    if (!v) throw std::logic_error("scripted random: next draw is an int, asked for a float");
    float value = *v;
    draws_.pop_front();
    return value;
}

}  // namespace core
