#pragma once
// A measurement at the shack end moved up the station's own feed: through the coax to
// its far end, through the balun to the twin line's input, and through the twin line to
// the dipole's feed point, by the same line models the chain computes with.

#include <complex>
#include <optional>
#include <string_view>

#include "state/system_state.h"

enum class DeembedTo { CoaxEnd, TwinlineInput, Antenna };

/// "coax-end", "twinline-input" or "antenna"; nullopt for any other name.
std::optional<DeembedTo> deembed_place(std::string_view name);
std::string_view deembed_place_name(DeembedTo to);

/// The impedance `z_shack` seen at the coax input, as it is at `to`. `computed` is the
/// station evaluated at the measurement's frequency (evaluate_to_coax_input is enough):
/// its lines' Zo, attenuation and phase there (what the load does not change).
std::complex<double> deembed(const SystemState& computed, std::complex<double> z_shack, DeembedTo to);
