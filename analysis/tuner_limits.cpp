#include "analysis/tuner_limits.h"

#include <cmath>
#include <cstdio>

namespace {

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

void check_part(std::vector<std::string>& breaches, const char* where, double x,
                const TunerPartPower* worked, double omega, const TunerSpec& t) {
    if (!std::isfinite(x)) return;  // an open shunt: no element to set
    const PartSetting p = part_setting(x, omega);
    const std::string name = std::string(where) + (p.coil ? " coil " : " capacitor ");
    const auto breach = [&](double value, const char* unit, const char* side, double limit) {
        breaches.push_back(name + number(value) + " " + unit + " " + side + " " + number(limit) +
                           " " + unit);
    };
    if (p.coil && t.inductor_uh_max && p.value > *t.inductor_uh_max)
        breach(p.value, "uH", "above", *t.inductor_uh_max);
    if (!p.coil && t.capacitor_pf_min && p.value < *t.capacitor_pf_min)
        breach(p.value, "pF", "below", *t.capacitor_pf_min);
    if (!p.coil && t.capacitor_pf_max && p.value > *t.capacitor_pf_max)
        breach(p.value, "pF", "above", *t.capacitor_pf_max);
    if (!worked) return;
    if (t.voltage_max_v && worked->v_rms > *t.voltage_max_v)
        breach(worked->v_rms, "V", "above", *t.voltage_max_v);
    if (t.current_max_a && worked->i_rms > *t.current_max_a)
        breach(worked->i_rms, "A", "above", *t.current_max_a);
}

}  // namespace

std::vector<std::string> tuner_limit_breaches(const SystemState& s,
                                              const std::optional<PowerFlow>& flow,
                                              const TunerSpec& tuner) {
    std::vector<std::string> breaches;
    if (!matched(s.SIDE)) return breaches;
    check_part(breaches, "series", s.XS, flow ? &flow->series : nullptr, s.OMEGA, tuner);
    check_part(breaches, "shunt", s.XP, flow ? &flow->shunt : nullptr, s.OMEGA, tuner);
    return breaches;
}
