#pragma once
// Resonances along a sweep: where the dipole's feed reactance or the reactance at the
// coax input changes sign between two neighbouring points, the zero found by linear
// interpolation. Points arrive in frequency order, one at a time, so a sweep of any
// length keeps only the previous point.

#include <optional>
#include <string_view>
#include <vector>

#include "state/system_state.h"

/// Which reactance changed sign.
enum class ResonanceAt { Dipole, CoaxInput };

struct Resonance {
    double mhz;
    ResonanceAt at;
    /// True when the reactance rises through zero (capacitive to inductive, a series
    /// resonance); false when it falls (inductive to capacitive, a parallel one).
    bool rising;
};

/// "dipole" or "coax_input", the name the outputs use.
std::string_view resonance_at_name(ResonanceAt at);
/// "series" or "parallel".
std::string_view resonance_kind_name(const Resonance& r);

class ResonanceFinder {
public:
    /// The next point of the sweep; frequencies must increase.
    void add(double mhz, const SystemState& s) { add(mhz, s.XIN1, s.XIN3); }
    void add(double mhz, double dipole_x, double coax_x);
    const std::vector<Resonance>& found() const { return found_; }

private:
    struct Previous {
        double mhz, dipole_x, coax_x;
    };
    void check(ResonanceAt at, double x0, double x1, double mhz);

    std::optional<Previous> previous_;
    std::vector<Resonance> found_;
};
