#include "models/tuner.h"

#include <cmath>
#include <limits>

namespace {

/// The transmitter wants a resistive load of this many ohms.
constexpr double kTransmitterOhms = 50;
/// kTransmitterOhms / kScreenCoilQ to the ten decimals the shunt coil's loss was worked
/// in; the exact quotient would move E4 in its last digits. The capacitors are taken as
/// lossless.
constexpr double kOhmsPerCoilQ = 0.2272727273;
/// The tuner's loss keeps the four-figure 10 / ln 10 it was designed with, not the
/// other stages' kDecibelsPerLn: at most 0.0005 dB apart over its whole range.
constexpr double kTunerDecibelsPerLn = 4.343;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The shunt reactance that, across the load's own parallel X, gives the total XI.
// Exact cases take their limits: no reactance of the load's own (X infinite) leaves
// XI itself; no total needed (XI infinite) leaves the element cancelling X; and
// nothing to add at all (X already XI, or both infinite) is an open circuit.
double shunt_reactance(double X, double XI) {
    if (std::isinf(XI)) return std::isinf(X) ? kInfinity : -X;
    if (std::isinf(X)) return XI;
    if (X == XI) return kInfinity;
    return X * XI / (X - XI);
}

// The shunt coil's loss per ohm of its reactance; the screen's Q keeps its ten-decimal
// figure so its numbers stay exactly as they were.
double ohms_per_coil_q(double coil_q) {
    return coil_q == kScreenCoilQ ? kOhmsPerCoilQ : kTransmitterOhms / coil_q;
}

void shunt_at_antenna_end(SystemState& s, double R, double X, double coil_q) {
    s.SIDE = TunerOutcome::shunt_at_antenna;
    const double root = std::sqrt(R / kTransmitterOhms - 1);
    s.XS = kTransmitterOhms * root;
    // XI tends to -sqrt(50 R): without bound also when R itself overflows.
    const double XI = root > 0 && std::isfinite(R) ? -R / root : -kInfinity;
    s.XP = shunt_reactance(X, XI);
    s.E4 = 100 * (1 - s.XS / kTransmitterOhms / coil_q);
    const double step_up = s.XS / kTransmitterOhms;
    if (s.XP > 0 && s.E4 > 0)
        s.E4 = s.E4 * (1 - (ohms_per_coil_q(coil_q) / s.XP) * (step_up * step_up + 1));
}

void shunt_at_xmitter_end(SystemState& s, double coil_q) {
    s.SIDE = TunerOutcome::shunt_at_transmitter;
    const double root = std::sqrt(kTransmitterOhms / s.RIN3 - 1);
    s.XP = -kTransmitterOhms / root;
    s.XS = s.RIN3 * root - s.XIN3;
    s.E4 = s.XS > 0 ? 100 * (1 - s.XS / s.RIN3 / coil_q) : 100;
}

// A load without positive, finite resistance (or without a finite reactance) has no
// L-network: its values are not numbers rather than a design that cannot exist.
void no_match(SystemState& s) {
    s.SIDE = TunerOutcome::no_match;
    s.XS = s.XP = s.E4 = s.DB4 = std::nan("");
}

}  // namespace

void CALCULATETUNER(SystemState& s, double coil_q) {
    if (!(s.RIN3 > 0) || std::isinf(s.RIN3) || !std::isfinite(s.XIN3)) return no_match(s);
    const double R = s.RIN3 + s.XIN3 * s.XIN3 / s.RIN3;
    const double X = s.XIN3 != 0 ? s.XIN3 + s.RIN3 * s.RIN3 / s.XIN3 : kInfinity;
    if (R >= kTransmitterOhms)
        shunt_at_antenna_end(s, R, X, coil_q);
    else
        shunt_at_xmitter_end(s, coil_q);
    if (s.E4 < 0.01) s.E4 = 0.01;
    s.DB4 = kTunerDecibelsPerLn * std::log(100 / s.E4);
}
