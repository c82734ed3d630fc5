// The balun part. ideal: the classic chain's lossless transformer, the load divided by
// the ratio. voltage: the same transformer with its winding's magnetising impedance
// (the core's complex permeability) across the input, so the core takes the watts its
// resistive part draws at the input voltage. current: sqrt(ratio) transmission-line
// windings, inputs in parallel and outputs in series, each a line of its own Zo and
// length; the core's choking impedance stands in the common-mode path, which the
// symmetric dipole leaves without current, so the core carries no flux and loses nothing.

#include <algorithm>
#include <cmath>

#include "models/parts.h"

namespace {

PartStep ideal_step(const PartSpec& part, std::complex<double> load) {
    PartStep step;
    step.z_in = load / part.ratio;
    step.eff_pct = 100;
    return step;
}

PartStep voltage_step(const PartSpec& part, std::complex<double> load, const PartContext& at) {
    PartStep step;
    const std::complex<double> reflected = load / part.ratio;
    step.core_z = winding_impedance(*wound_core(part), at.FREQ);
    const std::complex<double> y_load = 1.0 / reflected, y_core = 1.0 / step.core_z;
    step.z_in = 1.0 / (y_load + y_core);
    step.eff_pct = 100 * y_load.real() / (y_load + y_core).real();
    return step;
}

PartStep current_step(const PartSpec& part, std::complex<double> load, const PartContext& at) {
    PartStep step;
    const WoundCore core = *wound_core(part);
    step.lines = std::sqrt(part.ratio);
    const double zo = std::isnan(part.winding_zo_ohm) ? 50 * step.lines : part.winding_zo_ohm;
    step.line_length_m = core.turns * turn_length_m(core);
    step.line_load = load / step.lines;
    step.line = line_zin({.length = step.line_length_m, .zo = zo, .velocity = part.winding_velocity,
                          .rw = twin_line_rw(step.line_length_m, at.FREQ, part.winding_wire_mm),
                          .load_r = step.line_load.real(), .load_x = step.line_load.imag()},
                         at.LAMBDA, at.OMEGA);
    step.z_in = std::complex<double>(step.line.rin, step.line.xin) / step.lines;
    step.eff_pct = line_effcy({.n = step.line.n, .a = step.line.a, .ro = step.line.ro, .xo = step.line.xo,
                               .rin = step.line.rin, .load_r = step.line_load.real(),
                               .load_x = step.line_load.imag()});
    step.core_z = winding_impedance(core, at.FREQ);
    return step;
}

}  // namespace

PartDrive balun_drive(const PartSpec& part, const PartStep& step, double in_w, const PartContext& at) {
    const PortWave in = port_wave(step.z_in, in_w);
    const PortWave out = port_wave(step.load, in_w * step.eff_pct / 100);
    PartDrive d;
    d.v_max_v = std::max(in.v_rms, out.v_rms);
    d.i_max_a = std::max(in.i_rms, out.i_rms);
    d.core_w = 0;
    d.flux_mt = 0;
    if (part.balun == BalunModel::voltage) {
        d.core_w = in.v_rms * in.v_rms * (1.0 / step.core_z).real();
        d.flux_mt = flux_density_mt(*wound_core(part), in.v_rms, at.FREQ);
    }
    return d;
}

PartStep balun_step(const PartSpec& part, std::complex<double> load, const PartContext& at) {
    PartStep step = part.balun == BalunModel::voltage   ? voltage_step(part, load, at)
                    : part.balun == BalunModel::current ? current_step(part, load, at)
                                                        : ideal_step(part, load);
    step.load = load;
    return step;
}
