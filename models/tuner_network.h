#pragma once
// The user's own tuner: an L of a given kind of parts (lc, cl), a high-pass T or a
// low-pass pi, designed with its parts' losses so that the transmitter sees exactly
// 50 + j0 ohms, within the parts' ranges, with the least loss. The screen's L-network
// (any-l) stays CALCULATETUNER's; here it is only described as parts.

#include <array>
#include <complex>
#include <optional>
#include <string_view>

#include "models/tuner.h"
#include "state/system_state.h"

/// "any-l", "lc", "cl", "t" or "pi": the name a station file and every output use.
std::string_view network_name(TunerNetwork network);

/// What a part of `network` at `position` (0 at the transmitter side) is called:
/// "shunt coil", "antenna-side series capacitor"...
const char* network_part_name(TunerNetwork network, int position, const NetworkPart& part);

/// The network called `name`, or nothing.
std::optional<TunerNetwork> network_by_name(std::string_view name);

/// The reactance span (ohms) over which T and pi search their free capacitor where its
/// range leaves it open.
inline constexpr double kFreeReactanceMin = 1, kFreeReactanceMax = 10000;

/// One part's voltage across it and current through it.
struct PartWave {
    std::complex<double> v, i;
};

/// The network worked as a cascade on its load, for one ampere into the load.
struct NetworkWaves {
    std::complex<double> z_in;      ///< what the transmitter sees, ohms
    std::complex<double> v_in, i_in;
    std::array<PartWave, 3> part{};
    double efficiency = 0;          ///< power into the load over power in, 0 to 1
};

/// The parts' waves and the network's input on `load` (ohms).
NetworkWaves network_waves(const NetworkParts& parts, std::complex<double> load);

/// Designs the station's network on the load RIN3 + jXIN3 at OMEGA and writes
/// `s.network`. For any-l it only lists the screen's L as parts (coils of the tuner's
/// Q, capacitors lossless, as the screen works it); for lc, cl, t and pi it also sets
/// SIDE, XS and XP (the L networks' series and shunt, NaN for T and pi), E4, DB4 and
/// DBTOT as the designed network's, or no match with the reason.
void design_network(SystemState& s, const TunerSpec& tuner);
