// A coax or twin-line part: the feed-line model the classic chain's lines use, on the
// part's own figures.

#include "models/parts.h"

#include <cmath>

PartStep line_part_step(const PartSpec& part, std::complex<double> load, const PartContext& at) {
    const LineInputs& l = part.line;
    const double rw = part.kind == PartKind::twinline
                          ? twin_line_rw(l.length_m, at.FREQ, l.conductor_mm)
                          : coax_line_rw(l.length_m, at.FREQ, l.conductor_mm, l.zo_ohm, l.velocity);
    PartStep step;
    step.line = line_zin({.length = l.length_m, .zo = l.zo_ohm, .velocity = l.velocity, .rw = rw,
                          .load_r = load.real(), .load_x = load.imag(),
                          .matched_db_per_100m = at.matched_db_per_100m},
                         at.LAMBDA, at.OMEGA);
    step.z_in = {step.line.rin, step.line.xin};
    step.eff_pct = line_effcy({.n = step.line.n, .a = step.line.a, .ro = step.line.ro, .xo = step.line.xo,
                               .rin = step.line.rin, .load_r = load.real(), .load_x = load.imag()});
    step.swr = step.line.swr;
    step.line_length_m = l.length_m;
    step.line_load = load;
    step.load = load;
    return step;
}
