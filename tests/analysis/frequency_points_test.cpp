#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "analysis/frequency_points.h"

namespace {

TEST(BandPoints, DefaultListIsEveryBandAtItsEdgesAndCentre) {
    // The amateur bands the models cover, written out here rather than read from the
    // band plan, so a slip in either shows.
    const struct {
        const char* band;
        double low, high;
    } expected[] = {
        {"160", 1.800, 2.000},  {"80", 3.500, 4.000},   {"60", 5.3515, 5.3665},
        {"40", 7.000, 7.300},   {"30", 10.100, 10.150}, {"20", 14.000, 14.350},
        {"17", 18.068, 18.168}, {"15", 21.000, 21.450}, {"12", 24.890, 24.990},
        {"10", 28.000, 29.700}, {"6", 50.000, 54.000},
    };
    const std::vector<FrequencyPoint> points = default_band_points();
    ASSERT_EQ(points.size(), 3 * std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].band);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(points[3 * i + k].band, expected[i].band);
        EXPECT_DOUBLE_EQ(points[3 * i].mhz, expected[i].low);
        EXPECT_DOUBLE_EQ(points[3 * i + 1].mhz, (expected[i].low + expected[i].high) / 2);
        EXPECT_DOUBLE_EQ(points[3 * i + 2].mhz, expected[i].high);
    }
}

TEST(BandPoints, BandsAndFrequenciesSelect) {
    const std::vector<FrequencyPoint> bands = band_points(parse_band_list("40, 160m,6"));
    ASSERT_EQ(bands.size(), 9u);
    EXPECT_EQ(bands[0].band, "40");
    EXPECT_EQ(bands[3].band, "160");
    EXPECT_DOUBLE_EQ(bands[8].mhz, 54.0);

    const std::vector<FrequencyPoint> points = mhz_points(parse_mhz_list("3.6,7.1e0,12"));
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].band, "80");
    EXPECT_DOUBLE_EQ(points[1].mhz, 7.1);
    EXPECT_EQ(points[2].band, "");  // between 30 and 20 m
}

TEST(BandPoints, BadListsAreRefusedWithTheirReason) {
    const struct {
        const char* bands;
        const char* mhz;
        const char* message;
    } cases[] = {
        {"80,99", nullptr, "no band \"99\""},
        {"80,,40", nullptr, "empty item"},
        {"", nullptr, "empty item"},
        {nullptr, "3.6,seven", "\"seven\" is not a decimal number"},
        {nullptr, "0.5", "below the lowest frequency"},
        {nullptr, "inf", "not a decimal number"},
        {nullptr, "3.6x", "not a decimal number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            if (c.bands) parse_band_list(c.bands);
            if (c.mhz) parse_mhz_list(c.mhz);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(SweepPlan, EndsOnTheUpperFrequencyWhenTheStepDividesTheSpan) {
    const struct {
        double from, to, step;
        std::size_t size;
        double last;
    } cases[] = {
        {3.5, 4.0, 0.1, 6, 4.0},      // 0.5 / 0.1 is 4.999... in binary
        {1.8, 2.0, 0.01, 21, 2.0},
        {7.0, 7.3, 0.001, 301, 7.3},
        {1.0, 2.0, 0.3, 4, 1.9},      // does not divide: stops below
        {14.0, 14.35, 1.0, 1, 14.0},  // a step wider than the span
        {1.8, 220, 8e8, 1, 1.8},      // ... by far: the one point stays at the start
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << " step " << c.step);
        const SweepPlan plan = SweepPlan::by_step(c.from, c.to, c.step);
        ASSERT_EQ(plan.size(), c.size);
        EXPECT_EQ(plan.at(0), c.from);
        EXPECT_NEAR(plan.at(plan.size() - 1), c.last, 1e-12);
        if (c.last == c.to) {
            EXPECT_EQ(plan.at(plan.size() - 1), c.to);
        }
        for (std::size_t i = 1; i < plan.size(); ++i) EXPECT_LT(plan.at(i - 1), plan.at(i));
    }
    // Points are the decimals typed, not their binary sums: 1.5 + 3 * 0.05 is 1.65.
    EXPECT_EQ(SweepPlan::by_step(1.5, 2.2, 0.05).at(3), 1.65);
    EXPECT_EQ(SweepPlan::by_step(3.5, 4.0, 0.1).at(3), 3.8);
    EXPECT_EQ(SweepPlan::by_step(14, 14.0001, 1e-5).at(7), 14.00007);
    EXPECT_EQ(SweepPlan::by_step(1, 300, 12.5).at(3), 38.5);
    // A start typed with every digit is kept, and its points are not shortened.
    const double third = 2.0 / 3;
    EXPECT_EQ(SweepPlan::by_step(third, 1.2, 0.1).at(0), third);
    EXPECT_EQ(SweepPlan::by_step(third, 1.2, 0.1).at(2), third + 2 * 0.1);
    const SweepPlan even = SweepPlan::by_points(1, 2, 5);
    ASSERT_EQ(even.size(), 5u);
    EXPECT_EQ(even.at(1), 1.25);
    EXPECT_EQ(even.at(4), 2.0);
}

// The grid's points as text would give them: `from + i * step` written with as many
// decimals as the shortest forms of `from` and `step` have between them, read back, and
// kept unless that moves it by more than a millionth of the step.
double decimals_in(double v) {
    char buf[32];
    const std::string_view s(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific).ptr);
    const std::size_t e = s.find('e'), dot = s.find('.');
    const int mantissa = dot == std::string_view::npos ? 0 : static_cast<int>(e - dot - 1);
    return std::max(0, mantissa - std::stoi(std::string(s.substr(e + 1))));
}
double written_and_read_back(double from, std::size_t i, double step) {
    if (i == 0) return from;
    const double raw = from + static_cast<double>(i) * step;
    char buf[400];
    const int decimals = static_cast<int>(std::max(decimals_in(from), decimals_in(step)));
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, raw, std::chars_format::fixed, decimals);
    double tidy = raw;
    if (ec == std::errc()) std::from_chars(buf, end, tidy);
    return std::abs(tidy - raw) <= 1e-6 * step ? tidy : raw;
}
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Generated grids: starts and steps typed with 0 to 12 decimals, or steps found by
// dividing a span into points, from 1e-8 to 1e6, near each grid's start and far into it.
TEST(SweepPlan, PointsAreTheDecimalsTheTextWouldGiveBitForBit) {
    std::uint64_t state = 30;
    const auto uniform = [&] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) * 0x1p-53;
    };
    const auto typed = [&](double lo, double hi) {
        const double scale = std::pow(10.0, std::floor(uniform() * 13));
        return std::max(lo, std::round(lo * std::pow(hi / lo, uniform()) * scale) / scale);
    };
    int tidied = 0;
    for (int k = 0; k < 20000; ++k) {
        const double from = typed(1e-8, 1e6), span = typed(1e-6, 1e6);
        const double count = std::floor(3 + 100000 * uniform() * uniform());
        const double step = uniform() < 0.5 ? typed(1e-7, span) : span / (count - 1);
        const SweepPlan plan = SweepPlan::by_points(from, from + span, count);
        const double plan_step = ((from + span) - from) / (count - 1);  // as by_points divides its span
        for (const double i : {1.0, 2.0, 7.0, std::floor(count / 3), count - 2, std::floor(1e6 * uniform())}) {
            const auto n = static_cast<std::size_t>(i);
            SCOPED_TRACE(testing::Message() << "from " << from << " step " << step << " point " << n);
            const double expected = written_and_read_back(from, n, step);
            ASSERT_TRUE(same_bits(grid_value(from, n, step), expected)) << grid_value(from, n, step) << " vs " << expected;
            tidied += expected != from + i * step;
            if (n == 0 || n + 2 > plan.size()) continue;
            const double planned = written_and_read_back(from, n, plan_step);
            ASSERT_TRUE(same_bits(plan.at(n), planned)) << plan.at(n) << " vs " << planned;
        }
    }
    EXPECT_GT(tidied, 10000);  // the text's rounding moved many of them
}

// A step far below the resolution of the start once counted forever.
TEST(GridSteps, AStepBelowTheStartsResolutionEndsTheCount) {
    EXPECT_EQ(grid_steps(1, 1, 1e-86), 0);
    EXPECT_EQ(grid_steps(1, 1, 1), 0);
    EXPECT_EQ(grid_steps(3.5, 4.0, 0.1), 5);
}

TEST(SweepPlan, BadSpansAndStepsAreRefused) {
    EXPECT_THROW(SweepPlan::by_step(4, 3.5, 0.1), std::invalid_argument);
    EXPECT_THROW(SweepPlan::by_step(3.5, 3.5, 0.1), std::invalid_argument);
    EXPECT_THROW(SweepPlan::by_step(3.5, 4, 0), std::invalid_argument);
    EXPECT_THROW(SweepPlan::by_step(3.5, 4, -0.1), std::invalid_argument);
    EXPECT_THROW(SweepPlan::by_step(1, 60, 1e-300), std::invalid_argument);
    EXPECT_THROW(SweepPlan::by_step(14, 14.000000000001, 1e-17), std::invalid_argument);
    EXPECT_THROW(SweepPlan::by_points(3.5, 4, 1), std::invalid_argument);
    EXPECT_THROW(SweepPlan::by_points(3.5, 4, 2.5), std::invalid_argument);
}

}  // namespace
