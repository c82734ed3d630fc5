#include "analysis/part_walk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/power.h"
#include "analysis/tuner_limits.h"
#include "models/lines.h"
#include "models/loss.h"

namespace {

using Complex = std::complex<double>;

/// One row per kind: its step and its drive.
struct KindRow {
    PartKind kind;
    PartStep (*step)(const PartSpec&, Complex, const PartContext&);
    PartDrive (*drive)(const PartSpec&, const PartStep&, double, const PartContext&);
};

PartDrive port_drive(const PartSpec&, const PartStep& step, double in_w, const PartContext&) {
    const PortWave in = port_wave(step.z_in, in_w);
    const PortWave out = port_wave(step.load, in_w * step.eff_pct / 100);
    return {std::max(in.v_rms, out.v_rms), std::max(in.i_rms, out.i_rms), kNotGiven, kNotGiven};
}

PartDrive tuner_row_drive(const PartSpec& part, const PartStep& step, double in_w, const PartContext&) {
    return tuner_drive(part, step, in_w);
}

constexpr KindRow kKinds[] = {
    {PartKind::tuner, tuner_step, tuner_row_drive},
    {PartKind::coax, line_part_step, port_drive},
    {PartKind::twinline, line_part_step, port_drive},
    {PartKind::balun, balun_step, balun_drive},
    {PartKind::choke, choke_step, port_drive},
};

const KindRow& row_of(PartKind kind) {
    return *std::find_if(std::begin(kKinds), std::end(kKinds), [&](const KindRow& r) { return r.kind == kind; });
}

double matched_loss(std::span<const std::span<const LossPoint>> datasheets, std::size_t k, double mhz) {
    if (k >= datasheets.size() || datasheets[k].empty()) return kModelLineLoss;
    return datasheet_loss(datasheets[k], mhz).db_per_100m;
}

// The standing wave along a part's line (a winding line carrying its share), beside
// what its ports give.
void add_line_extremes(PartFigures& f) {
    const PartStep& st = f.step;
    if (!(st.line_length_m > 0)) return;
    const LineExtremes e = line_extremes({st.line.ro, st.line.xo}, st.line.n, st.line.a, st.line_length_m,
                                         st.line_load, f.in_w / st.lines);
    f.v_max_v = std::max(f.v_max_v, e.v_max_rms);
    f.i_max_a = std::max(f.i_max_a, e.i_max_rms);
}

std::string number_text(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", v);
    return text;
}

// The tuner judged at the watts it takes, as the classic chain's tuner is; its breaches
// and hot coils join the warnings under its name, and its power limit is counted at the
// transmitter (the parts before it pass a fixed share of the power).
void rate_listed_tuner(const PartSpec& part, ChainWalk& walk) {
    const PartFigures& f = walk.parts[walk.tuner_index];
    const bool screen_l = part.tuner.network == TunerNetwork::any_l;
    walk.tuner_rated = screen_l ? any_limit(part.tuner) : any_rating(part.tuner);
    if (!walk.matched || !(f.in_w > 0)) return;
    const TunerRating r = rate_tuner_at(f.step.tuner, part.tuner, f.in_w);
    for (const std::string& b : r.breaches) walk.warnings.push_back(part.name + ": " + b);
    for (const std::string& w : r.warnings) walk.warnings.push_back(part.name + ": " + w);
    walk.tuner_power_limit_w = r.power_limit_w * (walk.transmitter_w / f.in_w);
    walk.tuner_power_limit_part = r.power_limit_part;
    walk.tuner_power_limit_rating = r.power_limit_rating;
}

}  // namespace

ChainWalk walk_parts(const SystemState& s, std::span<const PartSpec> parts,
                     std::span<const std::span<const LossPoint>> datasheets, double transmitter_w) {
    ChainWalk walk;
    walk.parts.resize(parts.size());
    Complex load{s.RIN1, s.XIN1};
    for (std::size_t k = parts.size(); k-- > 0;) {
        const PartSpec& p = parts[k];
        const PartContext at{s.FREQ, s.LAMBDA, s.OMEGA, matched_loss(datasheets, k, s.FREQ)};
        PartFigures& f = walk.parts[k];
        f.name = p.name;
        f.kind = p.kind;
        f.step = row_of(p.kind).step(p, load, at);
        f.z_in = f.step.z_in;
        f.eff_pct = f.step.eff_pct;
        f.loss_db = loss_db(f.eff_pct);
        f.swr = f.step.swr;
        f.core_z = p.core ? f.step.core_z : Complex(kNotGiven, kNotGiven);
        if (p.kind == PartKind::tuner) {
            walk.has_tuner = true;
            walk.tuner_index = k;
            walk.matched = matched(f.step.tuner.SIDE);
            f.swr = shack_match(load, 50).swr;
        }
        load = f.z_in;
    }
    walk.z_in = load;
    walk.transmitter_w = transmitter_w;
    double w = walk.matched ? transmitter_w : kNotGiven;
    double eff = 1;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const PartSpec& p = parts[k];
        PartFigures& f = walk.parts[k];
        const PartContext at{s.FREQ, s.LAMBDA, s.OMEGA, kModelLineLoss};
        f.in_w = w;
        const double out_w = w * f.eff_pct / 100;
        f.lost_w = w - out_w;
        const PartDrive d = walk.matched ? row_of(p.kind).drive(p, f.step, w, at) : PartDrive{};
        f.v_max_v = d.v_max_v;
        f.i_max_a = d.i_max_a;
        f.core_w = d.core_w;
        f.flux_mt = d.flux_mt;
        if (walk.matched) add_line_extremes(f);
        const std::optional<WoundCore> core = wound_core(p);
        f.flux_limit_mt = core && p.kind == PartKind::balun && p.balun == BalunModel::voltage
                              ? flux_limit_mt(*core->mix, s.FREQ)
                              : kNotGiven;
        if (f.flux_mt > f.flux_limit_mt)
            walk.warnings.push_back(p.name + ": flux density " + number_text(f.flux_mt) + " mT is above the " +
                                    number_text(f.flux_limit_mt) + " mT usual for mix " + std::string(core->mix->name) +
                                    " at this frequency: the core will heat");
        w = out_w;
        eff *= f.eff_pct / 100;
    }
    if (walk.has_tuner) rate_listed_tuner(parts[walk.tuner_index], walk);
    walk.dipole_in_w = w;
    walk.radiated_w = w * s.E1 / 100;
    walk.dipole_lost_w = w - walk.radiated_w;
    walk.eff_pct = walk.matched ? eff * s.E1 : kNotGiven;
    walk.loss_db = loss_db(walk.eff_pct);
    return walk;
}

ChainWalk settings_walk(const SystemState& s, const EvaluationSettings& settings) {
    return walk_parts(s, settings.parts, settings.part_datasheets, settings.power_w);
}

std::complex<double> analyser_impedance(const ChainWalk& walk) {
    if (!walk.parts.empty() && walk.parts.front().kind == PartKind::tuner) return walk.parts.front().step.load;
    return walk.z_in;
}

std::complex<double> through_part(const PartSpec& part, const PartFigures& walked, std::complex<double> z_in) {
    const PartStep& st = walked.step;
    const auto back = [&](Complex z) { return line_load_from_input(st.line.ro, st.line.xo, st.line.n, st.line.a, z); };
    switch (part.kind) {
        case PartKind::coax:
        case PartKind::twinline:
        case PartKind::choke: return back(z_in);
        case PartKind::balun:
            if (part.balun == BalunModel::current) return back(z_in * st.lines) * st.lines;
            if (part.balun == BalunModel::voltage) return part.ratio / (1.0 / z_in - 1.0 / st.core_z);
            return z_in * part.ratio;
        case PartKind::tuner: break;
    }
    return {kNotGiven, kNotGiven};
}
