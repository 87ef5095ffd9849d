// Number to text.
#include "core/NumberText.hpp"

#include <cmath>
#include <cstdio>

namespace core {

std::string FormatNumber(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // Negative zero (a countdown rounded just past its end) is shown as plain zero, not "-0".
    if (value == 0.0f) return "0";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(value));
    return buffer;
}

std::string FormatNumber(std::int32_t value) { return std::to_string(value); }

float RoundHalfEven(float value) {
    if (!std::isfinite(value)) return value;
    // The default rounding mode rounds halves to even.
    return std::nearbyint(value);
}

std::string FormatWhole(float value) { return FormatNumber(RoundHalfEven(value)); }

}  // namespace core
