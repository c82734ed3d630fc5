#pragma once
// The T and pi least-loss search as it stood before its evaluations were cut, kept in
// the test tree as a reference.

#include "models/tuner.h"
#include "state/system_state.h"

namespace earlier_search {

/// Designs the station's network on its load as the earlier search did (the same
/// contract as ::design_network).
void design_network(SystemState& s, const TunerSpec& tuner);

}  // namespace earlier_search
