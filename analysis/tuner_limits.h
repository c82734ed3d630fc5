#pragma once
// The user's own tuner: its coils' Q and the ranges of its parts. A point of a band
// table or sweep whose design needs a part, a voltage or a current outside them is
// flagged with every limit it breaks.

#include <optional>
#include <string>
#include <vector>

#include "analysis/power.h"
#include "models/tuner.h"
#include "state/system_state.h"

/// Every limit the tuner's design breaks at this point, e.g. "series coil 12.4 uH above
/// 10 uH"; empty when all is within, or when the tuner has no match.
std::vector<std::string> tuner_limit_breaches(const SystemState& s,
                                              const std::optional<PowerFlow>& flow,
                                              const TunerSpec& tuner);
