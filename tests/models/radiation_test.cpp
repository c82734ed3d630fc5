#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <numbers>

#include "bench/reference_kernels.h"
#include "model_support.h"
#include "models/cisi.h"
#include "models/radiation.h"

namespace {

struct RadohmsCase {
    double W;
    int strips;
    const char* printed;
};

// The radiation integral's worked arm lengths (0.25 wavelength is the half-wave dipole's
// 36.5648, doubled by the caller to 73.13 ohms), to the digits they are given to.
TEST(Radohms, WorkedArmLengthsGiveTheirStripCountsAndValues) {
    const RadohmsCase cases[] = {
        {0.25, 28, "36.5648"},  {0.5, 48, "99.5439"}, {0.125, 20, "3.36012"},
        {0.05, 14, "0.0955028"}, {1, 86, "129.817"},   {0, 10, "0"},
    };
    for (const RadohmsCase& c : cases) {
        EXPECT_EQ(radohms_strips(c.W), c.strips) << "W " << c.W;
        EXPECT_TRUE(matches_printed(RADOHMS(c.W), c.printed)) << "W " << c.W;
    }
    EXPECT_EQ(RADOHMS(0), 0.0);
}

// An arm length whose 6 * RADS is exactly `half` in double arithmetic, searched among
// the neighbours of the nearest guess; NaN if none of them hits it.
double arm_with_exact_half(double half) {
    double w = half / 6 / (2 * std::numbers::pi);
    for (int step = 0; step < 64; ++step) w = std::nextafter(w, 0.0);
    for (int step = 0; step < 128; ++step, w = std::nextafter(w, 1.0))
        if (6 * (2 * std::numbers::pi * w) == half) return w;
    return std::nan("");
}

TEST(Radohms, ExactHalvesRoundToTheEvenStripCount) {
    const double at_2_5 = arm_with_exact_half(2.5);
    const double at_3_5 = arm_with_exact_half(3.5);
    ASSERT_TRUE(std::isfinite(at_2_5));
    ASSERT_TRUE(std::isfinite(at_3_5));
    EXPECT_EQ(radohms_strips(at_2_5), 14);  // 2.5 goes to 2, not 3
    EXPECT_EQ(radohms_strips(at_3_5), 18);  // 3.5 goes to 4
}

TEST(Radohms, StripCountStaysBoundedAndEvenForAnyArm) {
    const double arms[] = {0, 1e-3, 0.3, 7, 52.9, 53, 1e3, 1e5, 1e12, 1e300, DBL_MAX,
                           std::numeric_limits<double>::infinity()};
    for (double W : arms) {
        const int strips = radohms_strips(W);
        EXPECT_GE(strips, 0) << W;
        EXPECT_LE(strips, kRadohmsMaxStrips) << W;
        EXPECT_EQ(strips % 2, 0) << W;
    }
    EXPECT_EQ(radohms_strips(1e5), 0);  // a 1 000 000 m dipole at 60 MHz takes the closed form
}

TEST(Radohms, ArmsWithoutAValueGiveNaN) {
    for (double W : {-0.25, std::nan(""), std::numeric_limits<double>::infinity(), DBL_MAX}) {
        EXPECT_TRUE(std::isnan(RADOHMS(W))) << W;
        EXPECT_EQ(radohms_strips(W), 0) << W;
    }
    for (int strips : {0, 27, -4}) EXPECT_TRUE(std::isnan(radohms_simpson(0.25, strips))) << strips;
}

// Reference values of the integral to 17 digits from an independent arbitrary-precision
// quadrature; the Simpson rule with very many strips and the closed form must meet them.
TEST(Radohms, ClosedFormAgreesWithSimpsonWithManyStrips) {
    const struct {
        double W;
        double reference;
    } cases[] = {{0.25, 36.564800895858366}, {0.5, 99.543855318392316},
                 {1, 129.81705837838367}, {60, 313.71919257115433}};
    for (const auto& c : cases) {
        EXPECT_NEAR(radohms_closed_form(c.W), c.reference, 1e-12 * c.reference) << c.W;
        EXPECT_NEAR(radohms_simpson(c.W, 200000), c.reference, 1e-9 * c.reference) << c.W;
    }
    for (double W : {0.05, 3.3, 20.0, 52.9, 100.0, 1000.0}) {
        const double many = radohms_simpson(W, 400000);
        EXPECT_NEAR(radohms_closed_form(W), many, 1e-9 * many) << W;
    }
}

TEST(Radohms, HandOverToClosedFormIsInvisibleOnScreen) {
    const double last_simpson = 52.9;  // 3998 strips
    const double first_closed = 53.0;
    ASSERT_GT(radohms_strips(last_simpson), 0);
    ASSERT_EQ(radohms_strips(first_closed), 0);
    // Where Simpson still serves, it is what RADOHMS returns, bit for bit.
    EXPECT_EQ(RADOHMS(last_simpson), radohms_simpson(last_simpson, radohms_strips(last_simpson)));
    // Across the hand-over the two differ far below the 0.1 ohm that the screen shows.
    for (double W = 52.0; W < 54.0; W += 0.01) {
        const int strips = 2 * int(std::nearbyint(6 * (2 * std::numbers::pi * W))) + 10;
        EXPECT_NEAR(RADOHMS(W), radohms_simpson(W, strips), 1e-4) << W;
    }
}

// The cosines by turning a vector give the integral as one library cosine a strip does,
// over every arm from a hundredth of a wavelength to past the hand-over to the closed
// form, in steps of a hundredth.
TEST(Radohms, TurnedCosinesMatchDirectCosinesForArmsUpTo53Wavelengths) {
    double worst = 0, worst_at = 0;
    for (int hundredths = 1; hundredths <= 5300; ++hundredths) {
        const double W = hundredths / 100.0;
        const int strips = radohms_strips(W);
        const double direct =
            strips > 0 ? reference::radohms_simpson_direct(W, strips) : radohms_closed_form(W);
        const double relative = std::abs(RADOHMS(W) - direct) / direct;
        if (relative > worst) worst = relative, worst_at = W;
    }
    EXPECT_LE(worst, 1e-12) << "at W " << worst_at;
    EXPECT_EQ(radohms_strips(53.0), 0);  // the table reaches the closed form
}

TEST(Radohms, HugeArmsStayFiniteAndPositive) {
    for (double W : {1e5, 1e9, 1e300}) {
        const double r = RADOHMS(W);
        EXPECT_TRUE(std::isfinite(r)) << W;
        EXPECT_GT(r, 0) << W;
    }
}

TEST(CosineSineIntegrals, MatchReferenceValuesOnBothSidesOfTheSeriesLimit) {
    // Ci and Si to 17 digits from an independent arbitrary-precision evaluation.
    const struct {
        double x, ci, si;
    } cases[] = {
        {0.5, -0.1777840788066129, 0.49310741804306669},
        {1, 0.33740392290096813, 0.94608307036718301},
        {2, 0.422980828774865, 1.6054129768026948},
        {std::numbers::pi, 0.073667912046425486, 1.8519370519824662},
        {5, -0.19002974965664388, 1.5499312449446741},
        {10, -0.045456433004455373, 1.658347594218874},
        {100, -0.0051488251426104921, 1.5622254668890563},
        {1e4, -3.0551916724485213e-5, 1.5708915453859619},
    };
    for (const auto& c : cases) {
        const CosineSineIntegrals v = cosine_sine_integrals(c.x);
        EXPECT_NEAR(v.ci, c.ci, 1e-14 * std::fabs(c.ci)) << c.x;
        EXPECT_NEAR(v.si, c.si, 1e-14 * c.si) << c.x;
    }
    const CosineSineIntegrals below = cosine_sine_integrals(std::nextafter(2.0, 0.0));
    const CosineSineIntegrals above = cosine_sine_integrals(std::nextafter(2.0, 3.0));
    EXPECT_NEAR(below.ci, above.ci, 1e-15);
    EXPECT_NEAR(below.si, above.si, 1e-15);
}

}  // namespace
