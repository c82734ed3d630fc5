#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "export/touchstone.h"

namespace {

TEST(Touchstone, HeaderThenOneLinePerComputablePoint) {
    std::ostringstream out;
    TouchstoneWriter w(out, {"hfchain", "1.2.3", "Back garden", 75});
    EXPECT_TRUE(w.add(3.5, 75, 0));
    EXPECT_TRUE(w.add(3.6, 25, 50));
    EXPECT_FALSE(w.add(3.7, NAN, 10));
    EXPECT_FALSE(w.add(3.8, 10, INFINITY));
    EXPECT_EQ(out.str(),
              "! hfchain 1.2.3\n"
              "! station: Back garden\n"
              "! reflection at the coax input (shack end), referred to 75 ohms\n"
              "# MHz S RI R 75\n"
              "3.5000000000000000e+00 0.0000000000000000e+00 0.0000000000000000e+00\n"
              // (25 + j50 - 75) / (25 + j50 + 75) = (-50 + j50) / (100 + j50) = -0.2 + j0.6
              "3.6000000000000001e+00 -2.0000000000000001e-01 5.9999999999999998e-01\n");
}

TEST(Touchstone, ReflectionIsZMinusROverZPlusR) {
    const struct {
        double r, x, ref, re, im;
    } cases[] = {
        {50, 0, 50, 0, 0},
        {100, 0, 50, 1.0 / 3, 0},
        {0, 50, 50, 0, 1},        // a pure reactance reflects everything
        {25, -50, 75, -0.2, -0.6},
    };
    for (const auto& c : cases) {
        const std::complex<double> g = reflection_coefficient(c.r, c.x, c.ref);
        EXPECT_NEAR(g.real(), c.re, 1e-15) << c.r << " " << c.x;
        EXPECT_NEAR(g.imag(), c.im, 1e-15) << c.r << " " << c.x;
    }
}

}  // namespace
