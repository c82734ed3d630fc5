#pragma once
// Shared pieces of the model tests: the two preset installations, a check against a
// value as a worked example prints it, and the list of every real of the state.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "state/system_state.h"

/// The 160-metre dipole preset.
inline void topband_inputs(SystemState& s) {
    s.L3 = 1, s.ZO3 = 52, s.D3 = 0.7, s.V3 = 0.665, s.ZR = 1;
    s.L2 = 15, s.ZO2 = 450, s.D2 = 1, s.V2 = 0.96;
    s.LX = 80, s.H1 = 15, s.D1 = 1.65, s.GRND = 200, s.FREQ = 1.9;
}

/// The G5RV preset at 14.15 MHz.
inline void g5rv_inputs(SystemState& s) {
    s.L3 = 10.62, s.ZO3 = 75, s.D3 = 0.7, s.V3 = 0.665, s.ZR = 1;
    s.L2 = 10.389, s.ZO2 = 450, s.D2 = 1.3, s.V2 = 0.98;
    s.LX = 31.401, s.H1 = 10, s.D1 = 1.63, s.GRND = 120, s.FREQ = 14.15;
}

/// True when `actual` agrees with the printed decimal `text` to within half a unit of
/// its last printed digit, the most its rounding can hide.
inline ::testing::AssertionResult matches_printed(double actual, const std::string& text) {
    const std::size_t point = text.find('.');
    const int decimals = point == std::string::npos ? 0 : int(text.size() - point - 1);
    const double half_unit = 0.5 * std::pow(10.0, -decimals) * (1 + 1e-9);
    const double expected = std::strtod(text.c_str(), nullptr);
    if (std::fabs(actual - expected) <= half_unit) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "value " << testing::PrintToString(actual) << " does not print as " << text;
}

/// One printed value of a worked example: what it is and how it is printed.
struct PrintedField {
    const char* name;
    double SystemState::*field;
    const char* text;
};

template <std::size_t N>
void expect_printed(const SystemState& s, const std::array<PrintedField, N>& rows) {
    for (const PrintedField& row : rows) EXPECT_TRUE(matches_printed(s.*row.field, row.text)) << row.name;
}

#define STATE_FIELD(name) std::pair<const char*, double SystemState::*>{#name, &SystemState::name}

/// Every real of the state, inputs, derived values and stored set.
inline constexpr std::array kAllDoubles = {
    STATE_FIELD(L3), STATE_FIELD(ZO3), STATE_FIELD(D3), STATE_FIELD(V3), STATE_FIELD(ZR),
    STATE_FIELD(L2), STATE_FIELD(ZO2), STATE_FIELD(D2), STATE_FIELD(V2), STATE_FIELD(LX),
    STATE_FIELD(H1), STATE_FIELD(D1), STATE_FIELD(GRND), STATE_FIELD(FREQ),
    STATE_FIELD(OMEGA), STATE_FIELD(LAMBDA), STATE_FIELD(J), STATE_FIELD(L1),
    STATE_FIELD(WAV1), STATE_FIELD(U), STATE_FIELD(ZO1), STATE_FIELD(L), STATE_FIELD(RR),
    STATE_FIELD(SD), STATE_FIELD(THETA), STATE_FIELD(RW1), STATE_FIELD(RTOT), STATE_FIELD(RO1),
    STATE_FIELD(XO1), STATE_FIELD(N1), STATE_FIELD(VF), STATE_FIELD(WAV4), STATE_FIELD(A1),
    STATE_FIELD(RIN1), STATE_FIELD(XIN1), STATE_FIELD(E1), STATE_FIELD(DB1),
    STATE_FIELD(RSLAB), STATE_FIELD(M), STATE_FIELD(XM), STATE_FIELD(RG), STATE_FIELD(CG),
    STATE_FIELD(RC), STATE_FIELD(XL), STATE_FIELD(RGRND),
    STATE_FIELD(WAV2), STATE_FIELD(WAV3), STATE_FIELD(RW2), STATE_FIELD(RW3), STATE_FIELD(A2),
    STATE_FIELD(A3), STATE_FIELD(RO2), STATE_FIELD(XO2), STATE_FIELD(RO3), STATE_FIELD(XO3),
    STATE_FIELD(N2), STATE_FIELD(N3), STATE_FIELD(DB30M2), STATE_FIELD(DB30M3),
    STATE_FIELD(RIN2), STATE_FIELD(XIN2), STATE_FIELD(RIN3), STATE_FIELD(XIN3),
    STATE_FIELD(GAMMA2), STATE_FIELD(GAMMA3), STATE_FIELD(SWR2), STATE_FIELD(SWR3),
    STATE_FIELD(E2), STATE_FIELD(E3), STATE_FIELD(DB2), STATE_FIELD(DB3),
    STATE_FIELD(XS), STATE_FIELD(XP), STATE_FIELD(E4), STATE_FIELD(DB4), STATE_FIELD(DBTOT),
    STATE_FIELD(AA0), STATE_FIELD(AA1), STATE_FIELD(AA2), STATE_FIELD(AA3), STATE_FIELD(AA4),
    STATE_FIELD(AA5), STATE_FIELD(AA6), STATE_FIELD(AA7), STATE_FIELD(AA8), STATE_FIELD(AA9),
    STATE_FIELD(AA10), STATE_FIELD(AA11), STATE_FIELD(AA12), STATE_FIELD(AA13)};

#undef STATE_FIELD
