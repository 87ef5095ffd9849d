// Number to text, shared by every label: one format for the whole app.
#pragma once

#include <cstdint>
#include <string>

namespace core {

// A 32-bit float in the general format with at most 7 significant digits:
// 1500 -> "1500", 12.5 -> "12.5", 1e7 -> "1E+07", 1.5e-5 -> "1.5E-05".
std::string FormatNumber(float value);
// An integer in plain decimal.
std::string FormatNumber(std::int32_t value);
// Rounds to the nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
float RoundHalfEven(float value);
// RoundHalfEven, written as text: the usual way a score or a count of seconds is shown.
std::string FormatWhole(float value);

}  // namespace core
