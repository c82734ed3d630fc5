#pragma once
// Toroidal cores for baluns and chokes: the ferrite mixes' complex permeability against
// frequency, as the maker publishes it, and the common toroid sizes. A core's winding
// of N turns has the inductance mu0 N^2 h ln(OD/ID) / 2 pi times the complex relative
// permeability mu' - j mu''; its impedance j omega L is then a resistance (the core's
// loss, omega L0 mu'') in series with a reactance (omega L0 mu').

#include <complex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

/// One published figure of a mix: its complex relative permeability at a frequency.
struct PermeabilityPoint {
    double mhz;
    double mu_real;  ///< mu', the inductive part
    double mu_loss;  ///< mu'', the lossy part
    std::string_view source;  ///< where this figure was read, or why it stands unchecked
};

/// A ferrite mix (or air) by the name a station file gives it.
struct FerriteMix {
    std::string_view name;    ///< "31", "43", "52", "61", "air"
    std::string_view use;     ///< one line: what the mix is made for
    std::span<const PermeabilityPoint> curve;  ///< increasing frequency
    std::string_view source;  ///< the document the figures were read from
};

/// A toroid by its common name: outside and inside diameter and height, millimetres.
struct ToroidSize {
    std::string_view name;  ///< "FT-140", "FT-240"...
    double od_mm, id_mm, height_mm;
};

/// The mix called `name`, or nullptr.
const FerriteMix* find_mix(std::string_view name);
/// The size called `name`, or nullptr.
const ToroidSize* find_size(std::string_view name);
/// "31, 43, 52, 61, air" and "FT-82, FT-114, ...": what a message lists as known.
std::string known_mixes();
std::string known_sizes();

/// mu' - j mu'' of `mix` at `mhz`: log-log interpolation between its published points;
/// outside them the nearest point's figures (the curves flatten at both ends of HF).
std::complex<double> permeability(const FerriteMix& mix, double mhz);

/// A wound core: its mix, size, how many cores are stacked and the turns.
struct WoundCore {
    const FerriteMix* mix;
    const ToroidSize* size;
    double stack;
    double turns;
};

/// The winding's impedance at `mhz`, ohms: j omega L0 (mu' - j mu'').
std::complex<double> winding_impedance(const WoundCore& core, double mhz);
/// The cross-section the flux passes, square metres: (OD - ID) / 2 times the stacked height.
double core_area_m2(const WoundCore& core);
/// The wire one turn takes around the stacked cores, metres.
double turn_length_m(const WoundCore& core);
/// Peak flux density in millitesla for `v_rms` volts across the winding at `mhz`.
double flux_density_mt(const WoundCore& core, double v_rms, double mhz);

/// The usual limit of a ferrite's peak flux density at `mhz` for continuous HF
/// service, millitesla; NaN for air, which has none.
double flux_limit_mt(const FerriteMix& mix, double mhz);
