#include <gtest/gtest.h>

#include <cmath>

#include "models/datasheet_loss.h"

namespace {

constexpr LossPoint kTable[] = {{10, 1.0}, {40, 4.0}, {160, 10.0}};

TEST(DatasheetLoss, InterpolatesOnLogLogScalesAndScalesAsRootFrequencyOutside) {
    const struct {
        const char* where;
        double mhz, db_per_100m;
        bool extrapolated;
    } cases[] = {
        {"first tabulated point", 10, 1.0, false},
        {"middle tabulated point", 40, 4.0, false},
        {"last tabulated point", 160, 10.0, false},
        // Loss proportional to frequency between 10 and 40: the geometric middle.
        {"between, slope 1", 20, 2.0, false},
        {"between, slope log(2.5)/log(4)", 80, 4.0 * std::pow(2.5, 0.5), false},
        {"below the table", 2.5, 1.0 * std::sqrt(0.25), true},
        {"just below the table", 9.99, 1.0 * std::sqrt(0.999), true},
        {"above the table", 640, 10.0 * 2, true},
    };
    for (const auto& c : cases) {
        const DatasheetLoss loss = datasheet_loss(kTable, c.mhz);
        EXPECT_NEAR(loss.db_per_100m, c.db_per_100m, 1e-12) << c.where;
        EXPECT_EQ(loss.extrapolated, c.extrapolated) << c.where;
    }
}

TEST(DatasheetLoss, OnePointTablesEmptyTablesAndBadFrequencies) {
    constexpr LossPoint one[] = {{3.6, 0.75}};
    EXPECT_DOUBLE_EQ(datasheet_loss(one, 3.6).db_per_100m, 0.75);
    EXPECT_FALSE(datasheet_loss(one, 3.6).extrapolated);
    EXPECT_NEAR(datasheet_loss(one, 14.4).db_per_100m, 1.5, 1e-12);
    EXPECT_TRUE(std::isnan(datasheet_loss({}, 14).db_per_100m));
    EXPECT_TRUE(std::isnan(datasheet_loss(kTable, 0).db_per_100m));
    EXPECT_TRUE(std::isnan(datasheet_loss(kTable, std::nan("")).db_per_100m));
}

TEST(DatasheetLoss, PerHundredFeetConvertsToPerHundredMetres) {
    EXPECT_DOUBLE_EQ(per_100ft(30, 1.0).db_per_100m, 100 / 30.48);
    EXPECT_EQ(per_100ft(30, 1.0).mhz, 30);
}

}  // namespace
