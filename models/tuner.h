#pragma once
#include <optional>

#include "state/system_state.h"

/// The coils' unloaded Q the screen designs with.
inline constexpr double kScreenCoilQ = 220;

/// The user's own tuner, the `[tuner]` table of a station file, each key as given: an
/// absent limit is not checked, an absent coil Q is the screen's.
struct TunerSpec {
    TunerNetwork network = TunerNetwork::any_l;
    std::optional<double> coil_q{};
    std::optional<double> capacitor_q{};  ///< none: lossless capacitors
    std::optional<double> inductor_uh_min{};
    std::optional<double> inductor_uh_max{};
    std::optional<double> capacitor_pf_min{};
    std::optional<double> capacitor_pf_max{};
    std::optional<double> voltage_max_v{};  ///< RMS, every part
    std::optional<double> current_max_a{};  ///< RMS, every part
    std::optional<double> capacitor_voltage_peak_max_v{};  ///< peak, every capacitor without its own
    std::optional<double> c1_voltage_peak_max_v{};  ///< peak, a T's or pi's transmitter-side capacitor
    std::optional<double> c2_voltage_peak_max_v{};  ///< peak, a T's or pi's antenna-side capacitor
    std::optional<double> coil_current_max_a{};     ///< RMS, every coil
    std::optional<double> coil_dissipation_max_w{};  ///< watts lost, every coil

    double q() const { return coil_q.value_or(kScreenCoilQ); }
};

/// Designs the L-network that turns RIN3 + jXIN3 into 50 ohms with coils of the given
/// unloaded Q: writes SIDE, XS, XP (positive a coil), E4 (percent) and DB4 (dB).
void CALCULATETUNER(SystemState& s, double coil_q = kScreenCoilQ);
