#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>

#include "models/ferrite.h"

namespace {

// One turn on a single core of `mix` and `size`, as a vector analyser measures it.
std::complex<double> one_turn(const char* mix, const char* size, double mhz) {
    return winding_impedance({find_mix(mix), find_size(size), 1, 1}, mhz);
}

// The figures the maker publishes for mix 43, each as it is quoted, independent of the
// table: a complex permeability, or the impedance of one turn on an FT-240-43.
TEST(Ferrite, MixFortyThreeGivesTheMakersPublishedFigures) {
    const FerriteMix& m43 = *find_mix("43");
    struct Quoted {
        double mhz, mu_real, mu_loss, tolerance;
    };
    // 800 + j0 at 10 kHz and 332 - j228 at 7.1 MHz from the data book's plot; 313 - j223
    // at 7.31 MHz after the same curves (a reading between the table's points).
    for (const Quoted& q : {Quoted{0.01, 800, 0, 1e-9}, Quoted{7.1, 332, 228, 1e-9},
                            Quoted{7.31, 313, 223, 0.05}}) {
        const std::complex<double> mu = permeability(m43, q.mhz);
        EXPECT_NEAR(mu.real(), q.mu_real, q.tolerance * q.mu_real) << q.mhz << " MHz";
        EXPECT_NEAR(-mu.imag(), q.mu_loss, q.tolerance * q.mu_loss) << q.mhz << " MHz";
    }
    // One turn on an FT-240-43 from the data sheet: about 0.5 + j6 ohm at 1 MHz (to the
    // figures' rounding), and R = X = 24 ohm at the cross-over, 14 MHz.
    const std::complex<double> at1 = one_turn("43", "FT-240", 1);
    EXPECT_NEAR(at1.real(), 0.5, 0.05);
    EXPECT_NEAR(at1.imag(), 6.0, 0.5);
    const std::complex<double> at14 = one_turn("43", "FT-240", 14);
    EXPECT_NEAR(at14.real(), 24, 0.5);
    EXPECT_NEAR(at14.imag(), 24, 0.5);
    // Below the cross-over the winding is mostly inductive, above it mostly resistive.
    EXPECT_GT(one_turn("43", "FT-240", 12).imag(), one_turn("43", "FT-240", 12).real());
    EXPECT_LT(one_turn("43", "FT-240", 16).imag(), one_turn("43", "FT-240", 16).real());
}

// The sizes' inductance index with mix 43 (mu_i 800) against the maker's: FT-140-43
// 885 nH and FT-240-43 1075 nH per turn squared.
TEST(Ferrite, TheLargeToroidsGiveTheMakersInductanceIndex) {
    for (const auto& [size, al_nh] : {std::pair{"FT-140", 885.0}, std::pair{"FT-240", 1075.0}}) {
        const double l_nh = one_turn("43", size, 0.01).imag() / (2 * std::numbers::pi * 0.01e6) * 1e9;
        EXPECT_NEAR(l_nh, al_nh, 0.03 * al_nh) << size;
    }
}

// Every figure of every mix names where it was read, or says that it is unchecked.
TEST(Ferrite, EveryFigureNamesItsSource) {
    for (const char* name : {"31", "43", "52", "61", "air"}) {
        const FerriteMix* mix = find_mix(name);
        ASSERT_NE(mix, nullptr) << name;
        EXPECT_FALSE(mix->source.empty()) << name;
        double last = 0;
        for (const PermeabilityPoint& p : mix->curve) {
            EXPECT_FALSE(p.source.empty()) << name << " at " << p.mhz << " MHz";
            EXPECT_GT(p.mhz, last) << name;
            last = p.mhz;
        }
    }
}

}  // namespace
