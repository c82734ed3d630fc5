// Numbers as text: the forms for people round as the screen does and show "***" for a
// value that cannot be computed; the forms for other programs leave it empty.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "text/number_text.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(NumberText, AValueThatCannotBeComputedHasOneFormPerKindOfOutput) {
    const struct {
        const char* form;
        std::function<std::string(double)> text;
        const char* not_computed;
    } forms[] = {
        {"fixed_text", [](double v) { return fixed_text(v, 2); }, "***"},
        {"trimmed_text", [](double v) { return trimmed_text(v, 3); }, "***"},
        {"mhz_text", [](double v) { return mhz_text(v); }, "***"},
        {"significant_text", [](double v) { return significant_text(v, 4); }, "***"},
        {"readable_text", [](double v) { return readable_text(v); }, "***"},
        {"shortest_decimal", [](double v) { return shortest_decimal(v); }, ""},
        {"shortest_fixed", [](double v) { return shortest_fixed(v, 1); }, ""},
    };
    for (const auto& f : forms)
        for (double v : {kNaN, kInf, -kInf}) EXPECT_EQ(f.text(v), f.not_computed) << f.form << " of " << v;
}

// The forms for people round half away from zero on the decimal a person reads (the
// screen's rule); the machine forms round the binary value, as std::to_chars does.
TEST(NumberText, EachFormWritesItsWorkedExamples) {
    const struct {
        std::string shown, expected;
    } cases[] = {
        {fixed_text(0.125, 2), "0.13"},          {fixed_text(2.675, 2), "2.68"},
        {fixed_text(-2.5, 0), "-3"},             {decimal_fixed(1e20, 1), "100000000000000000000.0"},
        // Text for people: no column of hundreds of digits, no "-0.00".
        {fixed_text(1e20, 1), "1e+20"},          {fixed_text(-1e308, 2), "-1e+308"},
        {fixed_text(999999999999999.9, 1), "999999999999999.9"},
        {fixed_text(-0.004, 2), "0.00"},         {fixed_text(-0.005, 2), "-0.01"},
        {fixed_text(-0.0, 0), "0"},
        {mhz_text(1.8), "1.800"},                {mhz_text(5.3515), "5.3515"},
        {mhz_text(1.83125), "1.8313"},           {mhz_text(14.00005), "14.0001"},
        {trimmed_text(12.5, 3), "12.5"},         {trimmed_text(3, 2), "3"},
        {trimmed_text(0.0625, 4), "0.0625"},     {significant_text(0.0125, 4), "0.0125"},
        {significant_text(123456, 4), "1.235e+05"}, {readable_text(31.401), "31.401"},
        {readable_text(1e-5), "1e-05"},          {readable_text(14.15), "14.15"},
        {shortest_fixed(3.25, 1), "3.2"},        {shortest_fixed(12, 1), "12"},
        {shortest_fixed(-0.04, 1), "0"},         {shortest_fixed(-12.345, 2), "-12.35"},
        {shortest_decimal(10.62), "10.62"},      {shortest_decimal(1e300), "1e+300"},
        {decimal_exponent(12345.6, 5), "1.2346E4"}, {decimal_exponent(-5e-7, 1), "-5E-7"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.shown, c.expected);
}

// The library's shortest plain form, taken where it gives one below 1e15, against the
// shortest scientific digits laid out as plain digits: the same text for values of
// every exponent, random bits, short decimals as stations hold them, integers, the
// powers of ten and the edges of the ranges.
TEST(NumberText, ShortestDecimalIsTheShortestDigitsLaidOutPlainForEveryKindOfValue) {
    std::vector<double> values = {0.0, -0.0, 1e15, -1e15, 999999999999999.9, 1e15 - 0.125, 1e-5, 1e-4,
                                  0.00012345678901234567, 123456789012345.67, 5e-324,
                                  std::numeric_limits<double>::max(), std::numeric_limits<double>::min()};
    for (int e = -30; e <= 30; ++e) {
        values.push_back(std::pow(10.0, e));
        values.push_back(std::nextafter(std::pow(10.0, e), 0.0));
        values.push_back(std::nextafter(std::pow(10.0, e), 1e300));
    }
    std::uint64_t state = 30;
    const auto next = [&] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state;
    };
    for (int k = 0; k < 300000; ++k) {
        values.push_back(std::bit_cast<double>(next()));                         // any exponent
        const double decimal = static_cast<double>(next() % 100000000) / std::pow(10.0, next() % 12);
        values.push_back(next() % 2 ? decimal : -decimal);                       // few digits
        values.push_back(static_cast<double>(static_cast<std::int64_t>(next() >> 14)));  // integers
        values.push_back((static_cast<double>(next() >> 11) * 0x1p-53) * std::pow(10.0, int(next() % 40) - 20));
    }
    for (double v : values) {
        if (!std::isfinite(v)) continue;
        std::string fast, laid_out;
        append_shortest_decimal(fast, v);
        append_shortest_decimal_laid_out(laid_out, v);
        ASSERT_EQ(fast, laid_out) << std::bit_cast<std::uint64_t>(v);
    }
}

}  // namespace
