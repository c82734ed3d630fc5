#pragma once
// What the tuner's design came to, as a value every layer can read; only the results
// screen turns it into its text. Beside it the one conversion between a part's
// reactance at the operating frequency and its value as a coil or a capacitor.

/// The network the design found for the load at the tuner: an L-network with its shunt
/// element at one end, or none.
enum class TunerOutcome : unsigned char {
    shunt_at_antenna,      ///< the shunt element across the load, the series one toward the transmitter
    shunt_at_transmitter,  ///< the shunt element across the transmitter's terminals
    no_match,              ///< no network turns this load into the transmitter's 50 ohms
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
