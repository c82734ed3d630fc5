// A tuner part: the station's network designed on the load it sees where it stands,
// by the classic chain's own design (the screen's L-network, or the user's lc, cl, T
// or pi), its input then at the 50-ohm reference.

#include <algorithm>
#include <cmath>

#include "models/parts.h"
#include "models/tuner_network.h"

namespace {

constexpr double kReferenceOhms = 50;

}  // namespace

PartStep tuner_step(const PartSpec& part, std::complex<double> load, const PartContext& at) {
    PartStep step;
    SystemState& t = step.tuner;
    t.FREQ = at.FREQ;
    t.OMEGA = at.OMEGA;
    t.LAMBDA = at.LAMBDA;
    t.RIN3 = load.real();
    t.XIN3 = load.imag();
    CALCULATETUNER(t, part.tuner.q());
    design_network(t, part.tuner);
    step.load = load;
    const bool ok = matched(t.SIDE);
    step.z_in = ok ? std::complex<double>(kReferenceOhms, 0) : std::complex<double>(kNotGiven, kNotGiven);
    step.eff_pct = ok ? t.E4 : kNotGiven;
    return step;
}

PartDrive tuner_drive(const PartSpec&, const PartStep& step, double in_w) {
    PartDrive d;
    const SystemState& t = step.tuner;
    if (!matched(t.SIDE)) return d;
    const PortWave in = port_wave(step.z_in, in_w);
    const PortWave out = port_wave(step.load, in_w * step.eff_pct / 100);
    d.v_max_v = std::max(in.v_rms, out.v_rms);
    d.i_max_a = std::max(in.i_rms, out.i_rms);
    if (t.network.count == 0) return d;
    const NetworkWaves w = network_waves(t.network, step.load);
    const double scale = std::sqrt(in_w / (w.v_in * std::conj(w.i_in)).real());
    for (std::size_t k = 0; k < t.network.count; ++k) {
        d.v_max_v = std::max(d.v_max_v, std::abs(w.part[k].v) * scale);
        d.i_max_a = std::max(d.i_max_a, std::abs(w.part[k].i) * scale);
    }
    return d;
}
