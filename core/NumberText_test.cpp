// Number to text as every label shows it: the general format with at most 7 significant digits,
// whole numbers in plain decimal, and rounding with halves to the even neighbour.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "core/NumberText.hpp"

namespace core {
namespace {

TEST(NumberTextTest, AFloatIsWrittenInTheGeneralFormatWithAtMostSevenDigits) {
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0"},
        {-0.0f, "0"},  // a score or a timer never shows a sign on nothing
        {1500.0f, "1500"},
        {12.5f, "12.5"},
        {1234.5f, "1234.5"},
        {0.1f, "0.1"},  // not the float's full expansion
        {-3.0f, "-3"},
        {100 / 3.0f, "33.33333"},
        {2 / 3.0f, "0.6666667"},
        {1234567.0f, "1234567"},
        {9999999.0f, "9999999"},
        {1e7f, "1E+07"},
        {123456789.0f, "1.234568E+08"},
        {1.5e-5f, "1.5E-05"},
        {0.0001f, "0.0001"},
        {-0.00012345f, "-0.00012345"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatNumber(value), text) << "for " << value;
}

TEST(NumberTextTest, AWholeNumberIsWrittenInPlainDecimal) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "0"},
        {10000000, "10000000"},  // no exponent, unlike the float
        {-42, "-42"},
        {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatNumber(value), text) << "for " << value;
}

TEST(NumberTextTest, RoundingTakesHalvesToTheEvenNeighbourAndFormatWholeWritesTheResult) {
    struct Case {
        float value, rounded;
        const char* text;
    };
    const Case cases[] = {
        {2.5f, 2, "2"},     {3.5f, 4, "4"},   {0.5f, 0, "0"},     {1.5f, 2, "2"},   {-1.7f, -2, "-2"},
        {-2.5f, -2, "-2"},  {2.4999f, 2, "2"}, {7.0f, 7, "7"},    {59.6f, 60, "60"},
        {-0.4f, 0, "0"},    // a countdown just past its end shows 0, not -0
        {-0.5f, 0, "0"},    {12345678.0f, 12345678, "1.234568E+07"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << "for " << c.value;
        EXPECT_EQ(FormatWhole(c.value), c.text) << "for " << c.value;
    }
}

}  // namespace
}  // namespace core
