#include "analysis/tuner_limits.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "models/tuner_network.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
/// A coil losing more than this share of the transmitter's power is named in a warning.
constexpr double kHotCoilShare = 0.10;

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

std::string percent(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// ---- Ratings: one row each, the part it applies to, the figure it limits ------------

bool every(const NetworkPartPower&, const TunerSpec&) { return true; }
bool coil(const NetworkPartPower& p, const TunerSpec&) { return p.setting.coil; }
// The rating of every capacitor, where the capacitor has no rating of its own.
bool capacitor(const NetworkPartPower& p, const TunerSpec& t) {
    if (p.setting.coil) return false;
    if (p.capacitor == 1) return !t.c1_voltage_peak_max_v;
    if (p.capacitor == 2) return !t.c2_voltage_peak_max_v;
    return true;
}
bool first_capacitor(const NetworkPartPower& p, const TunerSpec&) { return p.capacitor == 1; }
bool second_capacitor(const NetworkPartPower& p, const TunerSpec&) { return p.capacitor == 2; }

double volts_rms(const NetworkPartPower& p) { return p.v_rms; }
double volts_peak(const NetworkPartPower& p) { return std::sqrt(2.0) * p.v_rms; }
double amperes(const NetworkPartPower& p) { return p.a_rms; }
double watts_lost(const NetworkPartPower& p) { return p.loss_w; }

struct Rating {
    std::optional<double> TunerSpec::*key;
    bool (*applies)(const NetworkPartPower&, const TunerSpec&);
    double (*figure)(const NetworkPartPower&);
    double power_exponent;  ///< the power grows as (rating / figure) to this
    const char* unit;
};

constexpr Rating kRatings[] = {
    {&TunerSpec::voltage_max_v, every, volts_rms, 2, "V RMS"},
    {&TunerSpec::current_max_a, every, amperes, 2, "A RMS"},
    {&TunerSpec::capacitor_voltage_peak_max_v, capacitor, volts_peak, 2, "V peak"},
    {&TunerSpec::c1_voltage_peak_max_v, first_capacitor, volts_peak, 2, "V peak"},
    {&TunerSpec::c2_voltage_peak_max_v, second_capacitor, volts_peak, 2, "V peak"},
    {&TunerSpec::coil_current_max_a, coil, amperes, 2, "A RMS"},
    {&TunerSpec::coil_dissipation_max_w, coil, watts_lost, 1, "W"},
};

// The breach of one rating: "shunt coil 5.3 A RMS above its 5 A RMS rating at 400 W";
// a loss reads "shunt coil loses 60 W, above its 50 W rating at 400 W".
std::string breach_text(const NetworkPartPower& p, const Rating& r, double value, double limit, double watts) {
    const bool loss = r.figure == watts_lost;
    return std::string(p.name) + (loss ? " loses " : " ") + number(value) + " " + r.unit + (loss ? ", " : " ") +
           "above its " + number(limit) + " " + r.unit + " rating at " + number(watts) + " W";
}

// ---- Ranges: checked on the screen's L, whose design does not know them --------------

void check_range(std::vector<std::string>& breaches, const NetworkPartPower& p, const TunerSpec& t) {
    const auto breach = [&](const char* unit, const char* side, double limit) {
        breaches.push_back(std::string(p.name) + " " + number(p.setting.value) + " " + unit + " " + side + " " +
                           number(limit) + " " + unit);
    };
    const double v = p.setting.value;
    if (p.setting.coil && t.inductor_uh_min && v < *t.inductor_uh_min) breach("uH", "below", *t.inductor_uh_min);
    if (p.setting.coil && t.inductor_uh_max && v > *t.inductor_uh_max) breach("uH", "above", *t.inductor_uh_max);
    if (!p.setting.coil && t.capacitor_pf_min && v < *t.capacitor_pf_min) breach("pF", "below", *t.capacitor_pf_min);
    if (!p.setting.coil && t.capacitor_pf_max && v > *t.capacitor_pf_max) breach("pF", "above", *t.capacitor_pf_max);
}

}  // namespace

std::vector<NetworkPartPower> network_part_power(const SystemState& s, double transmitter_w) {
    std::vector<NetworkPartPower> parts;
    if (!matched(s.SIDE) || s.network.count == 0) return parts;
    parts.reserve(s.network.count);
    const NetworkWaves w = network_waves(s.network, {s.RIN3, s.XIN3});
    const double scale = std::sqrt(transmitter_w / (w.v_in * std::conj(w.i_in)).real());
    const bool three = s.network.count == 3;
    for (std::size_t k = 0; k < s.network.count; ++k) {
        const NetworkPart& p = s.network.part[k];
        const double a = std::abs(w.part[k].i) * scale;
        parts.push_back({p.role, part_setting(p.x_ohm, s.OMEGA), p.x_ohm, std::abs(w.part[k].v) * scale, a,
                         a * a * p.r_ohm, network_part_name(s.network.network, int(k), p),
                         three && k != 1 ? int(k / 2 + 1) : 0});
    }
    return parts;
}

TunerRating rate_tuner(std::span<const NetworkPartPower> parts, const TunerSpec& t, double transmitter_w,
                       bool ranges) {
    TunerRating out{{}, {}, kNaN, "", ""};
    if (parts.empty()) return out;
    double limit_w = std::numeric_limits<double>::infinity();
    for (const NetworkPartPower& p : parts) {
        if (ranges) {
            const std::size_t before = out.breaches.size();
            check_range(out.breaches, p, t);
            // A part that cannot be set cannot carry any power.
            if (out.breaches.size() > before && limit_w > 0)
                limit_w = 0, out.power_limit_part = p.name, out.power_limit_rating = "its range";
        }
        for (const Rating& r : kRatings) {
            if (!(t.*r.key) || !r.applies(p, t)) continue;
            const double limit = *(t.*r.key), value = r.figure(p);
            if (value > limit) out.breaches.push_back(breach_text(p, r, value, limit, transmitter_w));
            const double reached = transmitter_w * std::pow(limit / value, r.power_exponent);
            if (reached < limit_w)
                limit_w = reached, out.power_limit_part = p.name,
                out.power_limit_rating = number(limit) + " " + r.unit + (r.figure == watts_lost ? " dissipation" : "");
        }
        if (!p.setting.coil) continue;
        const bool over_rating = t.coil_dissipation_max_w && p.loss_w > *t.coil_dissipation_max_w;
        if (p.loss_w > kHotCoilShare * transmitter_w || over_rating)
            out.warnings.push_back(std::string(p.name) + " loses " + number(p.loss_w) + " W of the " +
                                   number(transmitter_w) + " W (" + percent(100 * p.loss_w / transmitter_w) +
                                   " %)" + (over_rating ? ", above its " + number(*t.coil_dissipation_max_w) + " W rating" : "") +
                                   ": it runs hot");
    }
    if (std::isfinite(limit_w)) out.power_limit_w = limit_w;
    else out.power_limit_part.clear(), out.power_limit_rating.clear();
    return out;
}

bool within_ratings(const std::vector<NetworkPartPower>& parts, const TunerSpec& t) {
    for (const NetworkPartPower& p : parts)
        for (const Rating& r : kRatings)
            if (t.*r.key && r.applies(p, t) && r.figure(p) > *(t.*r.key)) return false;
    return true;
}

bool any_rating(const TunerSpec& t) {
    for (const Rating& r : kRatings)
        if (t.*r.key) return true;
    return false;
}

bool any_limit(const TunerSpec& t) {
    return any_rating(t) || t.inductor_uh_min || t.inductor_uh_max || t.capacitor_pf_min || t.capacitor_pf_max;
}

ScreenParts screen_part_power(const SystemState& s, const std::optional<PowerFlow>& flow, double coil_q) {
    ScreenParts parts;
    if (!matched(s.SIDE)) return parts;
    const auto add = [&](PartRole role, double x, const TunerPartPower* worked) {
        if (!std::isfinite(x)) return;  // an open shunt: no element to set
        const PartSetting set = part_setting(x, s.OMEGA);
        const double a = worked ? worked->i_rms : 0;
        parts.part[parts.count++] = {role, set, x, worked ? worked->v_rms : 0, a, set.coil ? a * a * x / coil_q : 0,
                                     network_part_name(TunerNetwork::any_l, 0, NetworkPart{role, x, 0}), 0};
    };
    add(PartRole::series, s.XS, flow ? &flow->series : nullptr);
    add(PartRole::shunt, s.XP, flow ? &flow->shunt : nullptr);
    return parts;
}

std::vector<std::string> tuner_limit_breaches(const SystemState& s, const std::optional<PowerFlow>& flow,
                                              const TunerSpec& tuner) {
    TunerSpec checked = tuner;
    if (!flow)  // nothing worked at a power: only the ranges
        for (const Rating& r : kRatings) checked.*r.key = std::nullopt;
    return rate_tuner(screen_part_power(s, flow, tuner.q()), checked, flow ? flow->transmitter_w : 0, true).breaches;
}

TunerRating rate_tuner_at(const SystemState& t, const TunerSpec& tuner, double in_w) {
    if (tuner.network != TunerNetwork::any_l) return rate_tuner(network_part_power(t, in_w), tuner, in_w, false);
    std::optional<PowerFlow> flow;
    if (matched(t.SIDE)) {
        const TunerPower worked = tuner_power(t, in_w, tuner.q());
        flow.emplace();
        flow->transmitter_w = in_w;
        flow->series = worked.series;
        flow->shunt = worked.shunt;
    }
    return rate_tuner(screen_part_power(t, flow, tuner.q()), tuner, in_w, true);
}
