#include "models/chain.h"

#include <cmath>
#include <numbers>

#include "models/dipole.h"
#include "models/lines.h"
#include "models/tuner.h"

namespace {

// End-effect factor of the dipole conductor. Its formula holds only while the
// wavelength is more than e times the diameter; past that the factor has no value
// (the denominator reaches zero, then turns negative) and is NaN rather than a number
// that would pass through the whole chain as if real.
double end_effect_factor(double LAMBDA, double D1) {
    const double denominator = std::log(1000 * LAMBDA / D1) - 1;
    return denominator > 0 ? 0.31 / denominator : std::nan("");
}

}  // namespace

void calculate_dipole_zin(SystemState& s) {
    s.OMEGA = 2 * std::numbers::pi * s.FREQ;
    s.LAMBDA = 300 / s.FREQ;
    s.J = end_effect_factor(s.LAMBDA, s.D1);
    if (s.LAMBDA / 2 < s.LX)
        s.L1 = s.LX + s.J * s.LAMBDA / 2;
    else
        s.L1 = s.LX * (2 * s.J * s.LX / s.LAMBDA + 1);
    CALCULATEDIPOLEZIN(s);
}

void CALCULATEALL(SystemState& s, const LossParameters& losses) {
    calculate_dipole_zin(s);
    CALCULATEDIPOLEEFFCY(s);
    calculate_from_twin_line(s, losses);
}

void calculate_coax_input(SystemState& s, const LossParameters& losses) {
    // The coax's load is the twin line's input alone: neither line's efficiency enters it.
    CALCULATETWINLINEZIN(s, losses.twinline_matched_db_per_100m);
    CALCULATECOAXZIN(s, losses.coax_matched_db_per_100m);
}

void calculate_from_twin_line(SystemState& s, const LossParameters& losses) {
    CALCULATETWINLINEZIN(s, losses.twinline_matched_db_per_100m);
    CALCULATETWINLINEEFFCY(s);
    CALCULATECOAXZIN(s, losses.coax_matched_db_per_100m);
    CALCULATECOAXEFFCY(s);
    CALCULATETUNER(s, losses.coil_q);
    s.DBTOT = ((s.DB1 + s.DB2) + s.DB3) + s.DB4;
}
