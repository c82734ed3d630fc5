// Comparing a measurement with the model: the features of each side found and paired.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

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

// The pairing as first written: each value's nearest by a look at every other value.
std::size_t nearest_by_looking(const std::vector<double>& list, double v) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < list.size(); ++i)
        if (std::abs(list[i] - v) < std::abs(list[best] - v)) best = i;
    return best;
}

std::vector<PairedFrequency> paired_by_looking(const std::vector<double>& measured, const std::vector<double>& model) {
    std::vector<PairedFrequency> out;
    std::vector<bool> used(model.size(), false);
    for (std::size_t i = 0; i < measured.size(); ++i) {
        PairedFrequency p{measured[i], std::nullopt};
        if (!model.empty()) {
            const std::size_t k = nearest_by_looking(model, measured[i]);
            if (nearest_by_looking(measured, model[k]) == i) {
                p.model_mhz = model[k];
                used[k] = true;
            }
        }
        out.push_back(p);
    }
    for (std::size_t k = 0; k < model.size(); ++k)
        if (!used[k]) out.push_back({std::nullopt, model[k]});
    const auto at = [](const PairedFrequency& p) { return p.measured_mhz ? *p.measured_mhz : *p.model_mhz; };
    std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) { return at(a) < at(b); });
    return out;
}

TEST(Compare, PairingByBinarySearchIsThePairingByLookingAtEveryValue) {
    // Lists on a coarse grid, so that ties, repeats and equal values on both sides occur.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> size(0, 12), step(0, 3);
    for (int trial = 0; trial < 3000; ++trial) {
        std::vector<double> a, b;
        double at = 0;
        for (int n = size(random); n-- > 0;) a.push_back(at += step(random) * 0.5);
        at = 0;
        for (int n = size(random); n-- > 0;) b.push_back(at += step(random) * 0.5);
        const auto want = paired_by_looking(a, b), got = paired(a, b);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].measured_mhz, want[i].measured_mhz) << trial << " " << i;
            EXPECT_EQ(got[i].model_mhz, want[i].model_mhz) << trial << " " << i;
        }
    }
    // Three hundred thousand minima a side: hours for a pairing that looks at every value.
    std::vector<double> many_a, many_b;
    for (int i = 0; i < 300000; ++i) {
        many_a.push_back(1 + 1e-4 * i);
        many_b.push_back(1 + 1e-4 * i + 3e-5);
    }
    const auto many = paired(many_a, many_b);
    ASSERT_EQ(many.size(), 300000u);
    EXPECT_EQ(many.back().model_mhz, many_b.back());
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
