#pragma once
// Where the transmitter's power goes in one computed installation: the watts reaching
// and lost in each part and radiated, the largest RMS voltage and current along each
// line, and the RMS voltage across and current through each tuner part. Pure functions
// of a computed SystemState and the power at the transmitter.

#include <complex>
#include <optional>

#include "state/system_state.h"

/// The largest RMS voltage and current on a line, and where (metres from its load).
struct LineExtremes {
    double v_max_rms, v_max_at_m;
    double i_max_rms, i_max_at_m;
};

/// One lossy line carrying `power_in_w` into its input: complex Zo (ohms), matched
/// attenuation and phase of the whole line (nepers, radians), its length and its load.
/// The standing wave is followed from the load along the lossy line.
LineExtremes line_extremes(std::complex<double> zo, double nepers, double radians,
                           double length_m, std::complex<double> load, double power_in_w);

struct LinePower {
    double in_w, load_w, lost_w;  ///< into the line, out at its load, lost in it
    LineExtremes extremes;
};

/// One tuner element as the designed network works it, its coil resistance X/Q included.
struct TunerPartPower {
    bool present = false;     ///< false: the design needs no such element (an open shunt)
    double reactance_ohm = 0;  ///< positive a coil
    double v_rms = 0, i_rms = 0;
};

/// The series and shunt elements of a designed L-network (SIDE, XS, XP set) driven with
/// `transmitter_w` watts into a load RIN3 + jXIN3, coils of Q `coil_q`.
struct TunerPower {
    TunerPartPower series, shunt;
};
TunerPower tuner_power(const SystemState& s, double transmitter_w, double coil_q);

struct PowerFlow {
    double transmitter_w;
    double tuner_lost_w;
    LinePower coax, twinline;
    double dipole_in_w, dipole_lost_w, radiated_w;
    TunerPartPower series, shunt;
};

/// The flow of `transmitter_w` watts through a computed state whose coils have Q
/// `coil_q`; nothing when the tuner has no match. The watts follow the parts'
/// efficiencies, so radiated plus losses equals the transmitter's power to rounding.
std::optional<PowerFlow> power_flow(const SystemState& s, double transmitter_w, double coil_q);
