#pragma once
// What the tuner's design came to, as a value every layer can read; only the results
// screen turns it into its text. Beside it the one conversion between a part's
// reactance at the operating frequency and its value as a coil or a capacitor.

#include <array>
#include <cstdint>
#include <string>

/// The network the design found for the load at the tuner: an L-network with its shunt
/// element at one end, a T or a pi, or none.
enum class TunerOutcome : unsigned char {
    shunt_at_antenna,      ///< the shunt element across the load, the series one toward the transmitter
    shunt_at_transmitter,  ///< the shunt element across the transmitter's terminals
    no_match,              ///< no network turns this load into the transmitter's 50 ohms
    tee,                   ///< series, shunt, series
    pi,                    ///< shunt, series, shunt
};

/// The networks a user's tuner may be: the screen's L of either kind of part, an L of
/// a series coil and a shunt capacitor (lc) or the other way round (cl), a high-pass
/// T of two series capacitors about a shunt coil, a low-pass pi of two shunt
/// capacitors about a series coil.
enum class TunerNetwork : unsigned char { any_l, lc, cl, t, pi };

/// How a part sits in the network.
enum class PartRole : unsigned char { series, shunt };

/// One part of a designed network: a coil when its reactance is zero or positive.
struct NetworkPart {
    PartRole role = PartRole::series;
    double x_ohm = 0;  ///< reactance at the operating frequency
    double r_ohm = 0;  ///< loss resistance in series with it, |x|/Q
};

/// The parts of the designed network, from the transmitter side; none when it has no match.
struct NetworkParts {
    TunerNetwork network = TunerNetwork::any_l;
    std::uint8_t count = 0;
    std::array<NetworkPart, 3> part{};
    std::string no_match_reason;  ///< which part, the value it needs and its range; "" when matched
};

/// True for every outcome that is a network.
constexpr bool matched(TunerOutcome outcome) { return outcome != TunerOutcome::no_match; }

/// A coil's inductance from its reactance at `omega` rad/us: uH.
constexpr double coil_microhenries(double x_ohm, double omega) { return x_ohm / omega; }
/// A capacitor's capacitance from its (negative) reactance at `omega` rad/us: pF.
constexpr double capacitor_picofarads(double x_ohm, double omega) { return -1e6 / x_ohm / omega; }
/// The reactance of `uh` microhenries at `omega` rad/us, ohms.
constexpr double coil_reactance(double uh, double omega) { return uh * omega; }
/// The reactance of `pf` picofarads at `omega` rad/us, ohms (negative).
constexpr double capacitor_reactance(double pf, double omega) { return -1e6 / (pf * omega); }

/// A part as it is set: a coil (reactance zero or positive) in uH, else a capacitor in pF.
struct PartSetting {
    bool coil;
    double value;  ///< uH for a coil, pF for a capacitor
};

/// The setting of an element of reactance `x_ohm` at `omega` rad/us.
constexpr PartSetting part_setting(double x_ohm, double omega) {
    if (x_ohm >= 0) return {true, coil_microhenries(x_ohm, omega)};
    return {false, capacitor_picofarads(x_ohm, omega)};
}
