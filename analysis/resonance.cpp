#include "analysis/resonance.h"

#include <cmath>

std::string_view resonance_at_name(ResonanceAt at) {
    return at == ResonanceAt::Dipole ? "dipole" : "coax_input";
}

std::string_view resonance_kind_name(const Resonance& r) { return r.rising ? "series" : "parallel"; }

void ResonanceFinder::add(double mhz, double dipole_x, double coax_x) {
    if (previous_) {
        check(ResonanceAt::Dipole, previous_->dipole_x, dipole_x, mhz);
        check(ResonanceAt::CoaxInput, previous_->coax_x, coax_x, mhz);
    }
    previous_ = Previous{mhz, dipole_x, coax_x};
}

// A zero exactly at a point counts once: as the end of the step that arrives at it
// (x1 == 0), not again as the start of the next one (x0 == 0).
void ResonanceFinder::check(ResonanceAt at, double x0, double x1, double mhz) {
    if (!std::isfinite(x0) || !std::isfinite(x1) || x0 == 0) return;
    if ((x0 < 0) == (x1 < 0) && x1 != 0) return;
    const double f0 = previous_->mhz;
    double f = f0 + (mhz - f0) * x0 / (x0 - x1);
    if (!(f >= f0 && f <= mhz)) f = mhz;  // rounding in x0 / (x0 - x1)
    found_.push_back({f, at, x1 > x0});
}
