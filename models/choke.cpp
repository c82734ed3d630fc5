// A common-mode choke: coax wound through a core. Its choking impedance, the winding's
// j omega L on the core's complex permeability, stands in the common-mode path; on the
// symmetric dipole no common-mode current flows, so what the choke does to the
// transmitter's power is its coax's loss.

#include <cmath>

#include "models/parts.h"

PartStep choke_step(const PartSpec& part, std::complex<double> load, const PartContext& at) {
    const WoundCore core = *wound_core(part);
    PartSpec line = part;
    line.kind = PartKind::coax;
    line.line.length_m = std::isnan(part.choke_length_m) ? core.turns * turn_length_m(core) : part.choke_length_m;
    PartStep step = line_part_step(line, load, at);
    step.core_z = winding_impedance(core, at.FREQ);
    return step;
}
