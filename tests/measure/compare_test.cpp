// Comparing a measurement with the model: the features of each side found and paired.

#include <gtest/gtest.h>

#include "measure/compare.h"

namespace {

TEST(Compare, FeaturesPairWithTheirMutualNearestAndOthersStandAlone) {
    const auto p = paired({1.0, 5.0, 5.3}, {1.1, 3.0, 5.2});
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].measured_mhz, 1.0);
    EXPECT_EQ(p[0].model_mhz, 1.1);
    EXPECT_FALSE(p[1].measured_mhz);
    EXPECT_EQ(p[1].model_mhz, 3.0);
    // 5.2's nearest is 5.3, so 5.0 is left without a partner.
    EXPECT_EQ(p[2].measured_mhz, 5.0);
    EXPECT_FALSE(p[2].model_mhz);
    EXPECT_EQ(p[3].measured_mhz, 5.3);
    EXPECT_EQ(p[3].model_mhz, 5.2);
    EXPECT_TRUE(paired({}, {}).empty());
    EXPECT_EQ(paired({2.0}, {}).size(), 1u);
}

TEST(Compare, MinimaAndZerosAreInterpolatedBetweenPoints) {
    // SWR = 1 + (f - 7.03)^2 sampled every 0.1 MHz: the parabola finds the vertex.
    std::vector<double> f, swr, x;
    for (int i = 0; i <= 10; ++i) {
        f.push_back(6.5 + 0.1 * i);
        swr.push_back(1 + (f.back() - 7.03) * (f.back() - 7.03));
        x.push_back(40 * (f.back() - 7.03));
    }
    const auto minima = swr_minima(f, swr);
    ASSERT_EQ(minima.size(), 1u);
    EXPECT_NEAR(minima[0], 7.03, 1e-9);
    const auto zeros = reactance_zeros(f, x);
    ASSERT_EQ(zeros.size(), 1u);
    EXPECT_NEAR(zeros[0], 7.03, 1e-9);
    // Rising at the ends is no minimum inside the sweep.
    EXPECT_TRUE(swr_minima({1, 2, 3}, {1, 2, 3}).empty());
}

}  // namespace
