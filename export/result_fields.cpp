#include "export/result_fields.h"

#include <cmath>
#include <limits>

#include "models/tuner_network.h"
#include "text/number_text.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool matched(const SystemState& s) { return matched(s.SIDE); }

// A tuner reactance as a coil (uH, reactance zero or positive) or a capacitor (pF).
double as_microhenries(double x, double omega) {
    const PartSetting part = part_setting(x, omega);
    return part.coil ? part.value : kNaN;
}
double as_picofarads(double x, double omega) {
    const PartSetting part = part_setting(x, omega);
    return part.coil ? kNaN : part.value;
}

// T and pi have no one shunt element: null, as their series and shunt values are.
Cell shunt_at_cell(const SystemState& s) {
    if (s.SIDE == TunerOutcome::tee || s.SIDE == TunerOutcome::pi) return Cell{};
    return Cell(std::string(tuner_shunt_at(s)));
}

}  // namespace

std::string_view tuner_shunt_at(const SystemState& s) {
    switch (s.SIDE) {
        case TunerOutcome::shunt_at_antenna: return "antenna";
        case TunerOutcome::shunt_at_transmitter: return "transmitter";
        case TunerOutcome::tee:
        case TunerOutcome::pi:
        case TunerOutcome::no_match: break;
    }
    return "none";
}

const std::array<ResultField, 34> kResultFields = {{
    {"coax_r_in_ohm", "ohm", [](const SystemState& s) { return s.RIN3; }},
    {"coax_x_in_ohm", "ohm", [](const SystemState& s) { return s.XIN3; }},
    {"coax_swr", "", [](const SystemState& s) { return s.SWR3; }},
    {"coax_db_per_30m", "dB", [](const SystemState& s) { return s.DB30M3; }},
    {"coax_eff_pct", "%", [](const SystemState& s) { return s.E3; }},
    {"coax_loss_db", "dB", [](const SystemState& s) { return s.DB3; }},
    {"coax_wavelengths", "", [](const SystemState& s) { return s.WAV3; }},
    {"twinline_r_in_ohm", "ohm", [](const SystemState& s) { return s.RIN2; }},
    {"twinline_x_in_ohm", "ohm", [](const SystemState& s) { return s.XIN2; }},
    {"twinline_swr", "", [](const SystemState& s) { return s.SWR2; }},
    {"twinline_db_per_30m", "dB", [](const SystemState& s) { return s.DB30M2; }},
    {"twinline_eff_pct", "%", [](const SystemState& s) { return s.E2; }},
    {"twinline_loss_db", "dB", [](const SystemState& s) { return s.DB2; }},
    {"twinline_wavelengths", "", [](const SystemState& s) { return s.WAV2; }},
    {"dipole_r_in_ohm", "ohm", [](const SystemState& s) { return s.RIN1; }},
    {"dipole_x_in_ohm", "ohm", [](const SystemState& s) { return s.XIN1; }},
    {"dipole_eff_pct", "%", [](const SystemState& s) { return s.E1; }},
    {"dipole_loss_db", "dB", [](const SystemState& s) { return s.DB1; }},
    // The screen's electrical length of the dipole: both arms after the velocity factor.
    {"dipole_wavelengths", "", [](const SystemState& s) { return 2 * s.WAV4; }},
    {"tuner_series_x_ohm", "ohm", [](const SystemState& s) { return matched(s) ? s.XS : kNaN; }},
    {"tuner_shunt_x_ohm", "ohm", [](const SystemState& s) { return matched(s) ? s.XP : kNaN; }},
    {"tuner_shunt_at", "", nullptr, nullptr, shunt_at_cell},
    {"tuner_series_uh", "uH",
     [](const SystemState& s) { return matched(s) ? as_microhenries(s.XS, s.OMEGA) : kNaN; }},
    {"tuner_series_pf", "pF",
     [](const SystemState& s) { return matched(s) ? as_picofarads(s.XS, s.OMEGA) : kNaN; }},
    {"tuner_shunt_uh", "uH",
     [](const SystemState& s) { return matched(s) ? as_microhenries(s.XP, s.OMEGA) : kNaN; }},
    {"tuner_shunt_pf", "pF",
     [](const SystemState& s) { return matched(s) ? as_picofarads(s.XP, s.OMEGA) : kNaN; }},
    {"tuner_eff_pct", "%", [](const SystemState& s) { return matched(s) ? s.E4 : kNaN; }},
    {"tuner_loss_db", "dB", [](const SystemState& s) { return matched(s) ? s.DB4 : kNaN; }},
    {"overall_eff_pct", "%", overall_efficiency},
    {"overall_loss_db", "dB", [](const SystemState& s) { return s.DBTOT; }},
    {"overall_s_units", "S", [](const SystemState& s) { return s.DBTOT / kDecibelsPerSUnit; }},
    {"tuner_network", "", nullptr, nullptr,
     [](const SystemState& s) { return Cell(std::string(network_name(s.network.network))); }},
    {"tuner_matched", "", nullptr, nullptr, [](const SystemState& s) { return Cell(Flag{matched(s.SIDE)}); }},
    {"tuner_no_match_reason", "", nullptr, nullptr,
     [](const SystemState& s) { return matched(s.SIDE) ? Cell{} : Cell(s.network.no_match_reason); }},
}};

std::string network_parts_text(const SystemState& s) {
    if (!matched(s.SIDE)) return "";
    std::string text;
    for (std::size_t k = 0; k < s.network.count; ++k) {
        const PartSetting p = part_setting(s.network.part[k].x_ohm, s.OMEGA);
        // Three figures, a value of four figures or more whole: 1000 pF, not 1e+03.
        const std::string value = p.value >= 999.5 && p.value < 1e7 ? fixed_text(p.value, 0) : significant_text(p.value, 3);
        text += (k ? ", " : "") + std::string(p.coil ? "L " : "C ") + value +
                (p.coil ? " uH" : " pF");
    }
    return text;
}

const ResultField* find_result(std::string_view name) {
    for (const ResultField& f : kResultFields)
        if (f.name == name) return &f;
    return nullptr;
}
