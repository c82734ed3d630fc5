#include "models/dipole.h"

#include <cmath>
#include <numbers>

#include "models/ground.h"
#include "models/loss.h"
#include "models/radiation.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kHalfPi = std::numbers::pi / 2;
constexpr double kQuarterPi = std::numbers::pi / 4;

// Self inductance of a wire E long less its mutual inductance with its image, over
// (mu0/2pi)E. Outside the thin-wire model (a conductor so thick that the factor is not
// positive) it has no value: NaN, so nothing derived from it passes as a real result.
double geometry_factor(const SystemState& s, double E) {
    const double X = 2000 * s.H1 / s.D1;
    const double Y = (s.D1 / 2000) / E;
    const double Z = 2 * s.H1 / E;
    const double root_y = std::sqrt(Y * Y + 1);
    const double root_z = std::sqrt(Z * Z + 1);
    const double U = std::log(X + std::sqrt(X * X - 1)) + std::log(root_y + 1) - root_y + Y
                     - std::log(root_z + 1) + root_z - Z;
    return U > 0 ? U : std::nan("");
}

// The dipole's velocity factor from its length, height, soil skin depth and conductor.
double velocity_factor(const SystemState& s) {
    const double ratio = s.L1 / s.H1 / 1.5;
    double X = 1 / std::sqrt(ratio * ratio + 1);
    X = X * 50 * (s.H1 + s.SD) / s.D1;
    if (X > 11) X = 11;
    return 1 - 0.5 * std::exp(-X);
}

// RIN1 + jXIN1 = (RO1 + jXO1) coth(N1 + jA1): the open-circuited equivalent line.
void open_line_input(SystemState& s) {
    const double grow = std::exp(2 * s.N1);
    const double A = grow * std::cos(2 * s.A1);
    const double B = grow * std::sin(2 * s.A1);
    const double denom = (A - 1) * (A - 1) + B * B;
    const double C = (A * A + B * B - 1) / denom;
    const double D = -2 * B / denom;
    s.RIN1 = s.RO1 * C - s.XO1 * D;
    s.XIN1 = s.XO1 * C + s.RO1 * D;
}

}  // namespace

void CALCULATEDIPOLEZIN(SystemState& s) {
    s.WAV1 = s.L1 / s.LAMBDA;
    double E = s.L1;
    if (s.LAMBDA / 2 < E) E = s.LAMBDA / 2;
    s.U = geometry_factor(s, E);
    s.ZO1 = 120 * s.U;
    s.L = 0.2 * s.L1 * s.U;
    s.RR = 2 * RADOHMS(s.WAV1 / 2);
    s.SD = 0.5 * std::sqrt(s.GRND / s.FREQ);
    s.THETA = kTwoPi * (s.H1 + s.SD / 2) / s.LAMBDA;
    if (kHalfPi < s.THETA) s.THETA = kHalfPi;
    const double sin_theta = std::sin(s.THETA);
    s.RR = s.RR * (sin_theta * sin_theta);
    s.RW1 = s.L1 * std::sqrt(s.FREQ) / 12 / s.D1;
    CALCULATEINDUCEDGROUNDLOSSRESISTANCE(s);
    s.RTOT = (s.RGRND + s.RW1) + 2 * s.RR;

    const double A = 0.5 * std::atan(s.OMEGA * s.L / s.RTOT) - kQuarterPi;
    s.RO1 = s.ZO1 * std::cos(A);
    s.XO1 = -s.ZO1 * std::sin(A);
    s.N1 = s.RTOT / s.RO1 / 2;
    if (s.N1 > 7) s.N1 = 7;
    s.VF = velocity_factor(s);
    s.WAV4 = s.WAV1 / s.VF / 2;
    s.A1 = kTwoPi * s.WAV4;
    open_line_input(s);
}

void CALCULATEDIPOLEEFFCY(SystemState& s) {
    s.E1 = 200 * s.RR / s.RTOT;
    s.DB1 = loss_db(s.E1);
}
