#include "screens/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct FixedCase {
    double value;
    int width;
    int decimals;
    const char* shown;
};

// Rounding is on the decimal value the user sees, not on the binary one.
TEST(FormatFixed, RoundsHalvesAwayFromZeroOnTheDecimalValue) {
    const FixedCase cases[] = {
        {0.125, 1, 2, "0.13"},     {2.5, 1, 0, "3"},         {2.675, 1, 2, "2.68"},
        {10.0005, 1, 3, "10.001"}, {-2.5, 1, 0, "-3"},       {-0.125, 1, 2, "-0.13"},
        {0.5, 1, 0, "1"},          {0.45, 1, 1, "0.5"},      {1.005, 1, 2, "1.01"},
        {0.124999, 1, 2, "0.12"},  {9.995, 1, 2, "10.00"},   {999.95, 1, 1, "1000.0"},
        {0.0005, 1, 3, "0.001"},   {0.0004999, 1, 3, "0.000"}, {0.05, 1, 0, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_fixed(c.value, c.width, c.decimals), c.shown) << c.value << " (" << c.decimals << ")";
}

TEST(FormatFixed, AlignsSignsAndWidens) {
    const FixedCase cases[] = {
        {10.62, 8, 3, "  10.620"},   {450, 8, 1, "   450.0"},   {0.7, 8, 2, "    0.70"},
        {-0.04, 1, 1, "-0.0"},       {-0.0, 6, 1, "   0.0"},    {0, 7, 2, "   0.00"},
        {0.3, 1, 0, "0"},            {123, 5, 0, "  123"},      {-17.25, 9, 1, "    -17.3"},
        {1e9, 9, 1, "1000000000.0"}, {-123456.7, 3, 1, "-123456.7"},
        {1e20, 1, 0, "100000000000000000000"}, {1.5e-300, 6, 2, "  0.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_fixed(c.value, c.width, c.decimals), c.shown) << c.value << " (" << c.decimals << ")";
}

TEST(FormatFixed, NonFiniteValuesShowThreeStarsRightAligned) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(format_fixed(nan, 9, 1), "      ***");
    EXPECT_EQ(format_fixed(inf, 6, 1), "   ***");
    EXPECT_EQ(format_fixed(-inf, 11, 4), "        ***");
    EXPECT_EQ(format_fixed(nan, 2, 1), "**");
    EXPECT_EQ(format_fixed(nan, 0, 1), "*");
}

TEST(FormatBounded, KeepsTheFixedFormWhileItFits) {
    EXPECT_EQ(format_bounded(9999.999, 8, 3, 8), "9999.999");
    EXPECT_EQ(format_bounded(1000, 8, 1, 8), "  1000.0");
    EXPECT_EQ(format_bounded(1e9, 9, 1, 20), "1000000000.0");  // pushes when allowed
}

// The exponent form fills the field behind one blank, so it never touches a label.
TEST(FormatBounded, TooWideValuesTakeTheExponentFormBehindOneBlank) {
    const FixedCase cases[] = {
        {10000, 8, 3, " 1.000E4"},       {12345.678, 8, 3, " 1.235E4"},
        {1000000, 8, 1, " 1.000E6"},     {99999.9999, 8, 3, " 1.000E5"},
        {-10000, 8, 3, " -1.00E4"},      {1.23456e45, 8, 1, " 1.23E45"},
        {6.02e23, 11, 1, " 6.02000E23"},  {1e100, 8, 1, " 1.0E100"},
        {-1.5e300, 9, 1, " -1.5E300"},   {123456789, 9, 1, " 1.2346E8"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_bounded(c.value, c.width, c.decimals, c.width), c.shown) << c.value;
}

TEST(FormatBounded, NeverExceedsTheRoom) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(format_bounded(5, 11, 1, 9), "      5.0");  // room narrower than the field
    EXPECT_EQ(format_bounded(1e9, 9, 1, 3), "1E9");
    EXPECT_EQ(format_bounded(1e9, 9, 1, 2), "**");  // no digit fits
    EXPECT_EQ(format_bounded(-1e300, 4, 0, 6), "-1E300");  // field too narrow: the room
    EXPECT_EQ(format_bounded(nan, 11, 1, 5), "  ***");
    EXPECT_EQ(non_finite_form(7), "    ***");
}

// The field's first column is always blank: a value that would fill it takes the
// exponent form behind that blank; one that cannot is shown as not a number.
TEST(FormatInField, AlwaysLeavesTheFirstColumnBlank) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const FixedCase cases[] = {
        {3.194, 11, 4, "     3.1940"},      {2.12023980438708e5, 11, 4, " 2.120240E5"},
        {398043.8708, 11, 4, " 3.980439E5"}, {999999.9999, 11, 4, " 1.000000E6"},
        {99999.9999, 11, 4, " 99999.9999"},  {45905328429.9, 9, 1, " 4.591E10"},
        {-1234567.8, 9, 1, " -1.235E6"},     {999.99, 7, 2, " 999.99"},
        {9999.99, 7, 2, " 1.00E4"},          {999999, 7, 0, " 999999"},
        {-1e300, 6, 1, "   ***"},            {1e300, 6, 1, " 1E300"},
        {nan, 6, 1, "   ***"},               {5, 2, 0, " 5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_in_field(c.value, c.width, c.decimals), c.shown) << c.value;
}

}  // namespace
