#include "export/report_fields.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <span>
#include <sstream>

#include "analysis/tuner_limits.h"
#include "text/number_text.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A field of each kind, for the table below.
constexpr ReportField number(std::string_view group, std::string_view name, std::string_view unit,
                             double (*f)(const PointReport&), ReportFormat format = ReportFormat::both) {
    return {group, name, unit, f, nullptr, nullptr, nullptr, format};
}
constexpr ReportField text(std::string_view group, std::string_view name, std::string_view (*f)(const PointReport&),
                           bool own_words, ReportFormat format = ReportFormat::both) {
    return {group, name, "", nullptr, f, nullptr, nullptr, format, own_words};
}
constexpr ReportField other(std::string_view group, std::string_view name, Cell (*f)(const PointReport&)) {
    return {group, name, "", nullptr, nullptr, f, nullptr};
}
constexpr ReportField json_only(std::string_view group, std::string_view name, std::string_view unit,
                                void (*f)(const PointReport&, TextBuffer&)) {
    return {group, name, unit, nullptr, nullptr, nullptr, f, ReportFormat::json};
}

double power(const PointReport& r, double PowerFlow::*field) { return r.power ? (*r.power).*field : kNaN; }

double line(const PointReport& r, LinePower PowerFlow::*which, double LinePower::*field) {
    return r.power ? ((*r.power).*which).*field : kNaN;
}

double extreme(const PointReport& r, LinePower PowerFlow::*which, double LineExtremes::*field) {
    return r.power ? ((*r.power).*which).extremes.*field : kNaN;
}

double part(const PointReport& r, TunerPartPower PowerFlow::*which, double TunerPartPower::*field) {
    if (!r.power || !((*r.power).*which).present) return kNaN;
    return ((*r.power).*which).*field;
}

std::string joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& t : texts) all += (all.empty() ? "" : "; ") + t;
    return all;
}

// "ok" when the limits given all hold, the breaches when not, nothing when none given.
Cell limits(const PointReport& r) {
    if (!r.breaches.empty()) return joined(r.breaches);
    if (!r.limits_given || !r.power) return Cell{};
    return std::string("ok");
}

std::string_view power_limit_part(const PointReport& r) {
    return r.rating.power_limit_part.empty() ? kNoText : std::string_view(r.rating.power_limit_part);
}
Cell tuner_warnings(const PointReport& r) {
    return r.rating.warnings.empty() ? Cell{} : Cell(joined(r.rating.warnings));
}

std::string_view part_name(const NetworkPartPower& p) { return p.name; }
std::string_view part_role(const NetworkPartPower& p) { return p.role == PartRole::series ? "series" : "shunt"; }
std::string_view part_kind(const NetworkPartPower& p) { return p.setting.coil ? "coil" : "capacitor"; }
double part_uh(const NetworkPartPower& p) { return p.setting.coil ? p.setting.value : kNaN; }
double part_pf(const NetworkPartPower& p) { return p.setting.coil ? kNaN : p.setting.value; }
double part_x(const NetworkPartPower& p) { return p.x_ohm; }
double part_v(const NetworkPartPower& p) { return p.v_rms; }
double part_v_peak(const NetworkPartPower& p) { return std::sqrt(2.0) * p.v_rms; }
double part_a(const NetworkPartPower& p) { return p.a_rms; }
double part_loss(const NetworkPartPower& p) { return p.loss_w; }

template <std::size_t K, double (*F)(const NetworkPartPower&)>
double nth_part(const PointReport& r) {
    return K < r.parts.size() ? F(r.parts[K]) : kNaN;
}
template <std::size_t K, std::string_view (*F)(const NetworkPartPower&)>
std::string_view nth_part_text(const PointReport& r) {
    return K < r.parts.size() ? F(r.parts[K]) : kNoText;
}


// A number as the library dumps it.
void put_library_number(TextBuffer& out, double value) {
    out.end_at(write_library_json_number(out.room(kLibraryNumberRoom), value));
}

// The parts as one JSON list, each {"position", "name", "role", "kind", "uh", "pf", ...},
// laid out as nlohmann-json's dump() lays out a list of objects.
void parts_json(const PointReport& r, TextBuffer& out) {
    constexpr std::pair<std::string_view, double (*)(const NetworkPartPower&)> kNumbers[] = {
        {",\"uh\":", part_uh},         {",\"pf\":", part_pf},         {",\"x_ohm\":", part_x},
        {",\"v_rms\":", part_v},       {",\"v_peak\":", part_v_peak}, {",\"a_rms\":", part_a},
        {",\"loss_w\":", part_loss}};
    out.push_back('[');
    for (std::size_t k = 0; k < r.parts.size(); ++k) {
        const NetworkPartPower& p = r.parts[k];
        out.append(k ? ",{\"position\":" : "{\"position\":");
        char* at = out.room(24);
        out.end_at(std::to_chars(at, at + 24, k + 1).ptr);
        out.append(",\"name\":");
        append_json_string(out, part_name(p));
        out.append(",\"role\":\"");
        out.append(part_role(p));
        out.append("\",\"kind\":\"");
        out.append(part_kind(p));
        out.push_back('"');
        for (const auto& [key, f] : kNumbers) {
            out.append(key);
            put_library_number(out, f(p));
        }
        out.push_back('}');
    }
    out.push_back(']');
}

#define HFCHAIN_PART_FIELDS(K, N)                                                                    \
    text("tuner", "tuner_part" N "_name", nth_part_text<K, part_name>, true, ReportFormat::csv),     \
    text("tuner", "tuner_part" N "_role", nth_part_text<K, part_role>, true, ReportFormat::csv),     \
    text("tuner", "tuner_part" N "_kind", nth_part_text<K, part_kind>, true, ReportFormat::csv),     \
    number("tuner", "tuner_part" N "_uh", "uH", nth_part<K, part_uh>, ReportFormat::csv),            \
    number("tuner", "tuner_part" N "_pf", "pF", nth_part<K, part_pf>, ReportFormat::csv),            \
    number("tuner", "tuner_part" N "_x_ohm", "ohm", nth_part<K, part_x>, ReportFormat::csv),         \
    number("tuner", "tuner_part" N "_v_rms", "V", nth_part<K, part_v>, ReportFormat::csv),           \
    number("tuner", "tuner_part" N "_v_peak", "V", nth_part<K, part_v_peak>, ReportFormat::csv),     \
    number("tuner", "tuner_part" N "_a_rms", "A", nth_part<K, part_a>, ReportFormat::csv),           \
    number("tuner", "tuner_part" N "_loss_w", "W", nth_part<K, part_loss>, ReportFormat::csv)

}  // namespace

Cell ReportField::cell(const PointReport& r) const {
    if (number) return number_cell(number(r));
    if (text) {
        const std::string_view t = text(r);
        return t.data() ? Cell(std::string(t)) : Cell{};
    }
    if (json) {
        TextBuffer written;
        json(r, written);
        return JsonText{std::string(written.view())};
    }
    return value(r);
}

const std::array<ReportField, 66> kReportFields = {{
    number("shack", "shack_swr", "", [](const PointReport& r) { return r.shack_swr; }),
    number("shack", "shack_return_loss_db", "dB", [](const PointReport& r) { return r.shack_return_loss_db; }),
    number("shack", "shack_ref_ohm", "ohm", [](const PointReport& r) { return r.ref_ohm; }),
    number("line_loss", "coax_model_db_per_30m", "dB", [](const PointReport& r) { return r.coax.model_db_per_30m; }),
    number("line_loss", "coax_datasheet_db_per_30m", "dB", [](const PointReport& r) { return r.coax.datasheet_db_per_30m; }),
    text("line_loss", "coax_loss_source", [](const PointReport& r) { return loss_source(r.coax); }, true),
    number("line_loss", "twinline_model_db_per_30m", "dB", [](const PointReport& r) { return r.twinline.model_db_per_30m; }),
    number("line_loss", "twinline_datasheet_db_per_30m", "dB", [](const PointReport& r) { return r.twinline.datasheet_db_per_30m; }),
    text("line_loss", "twinline_loss_source", [](const PointReport& r) { return loss_source(r.twinline); }, true),
    number("power", "transmitter_w", "W", [](const PointReport& r) { return r.transmitter_w; }),
    number("power", "tuner_lost_w", "W", [](const PointReport& r) { return power(r, &PowerFlow::tuner_lost_w); }),
    number("power", "coax_in_w", "W", [](const PointReport& r) { return line(r, &PowerFlow::coax, &LinePower::in_w); }),
    number("power", "coax_lost_w", "W", [](const PointReport& r) { return line(r, &PowerFlow::coax, &LinePower::lost_w); }),
    number("power", "coax_v_max_v", "V", [](const PointReport& r) { return extreme(r, &PowerFlow::coax, &LineExtremes::v_max_rms); }),
    number("power", "coax_v_max_at_m", "m", [](const PointReport& r) { return extreme(r, &PowerFlow::coax, &LineExtremes::v_max_at_m); }),
    number("power", "coax_i_max_a", "A", [](const PointReport& r) { return extreme(r, &PowerFlow::coax, &LineExtremes::i_max_rms); }),
    number("power", "coax_i_max_at_m", "m", [](const PointReport& r) { return extreme(r, &PowerFlow::coax, &LineExtremes::i_max_at_m); }),
    number("power", "twinline_in_w", "W", [](const PointReport& r) { return line(r, &PowerFlow::twinline, &LinePower::in_w); }),
    number("power", "twinline_lost_w", "W", [](const PointReport& r) { return line(r, &PowerFlow::twinline, &LinePower::lost_w); }),
    number("power", "twinline_v_max_v", "V", [](const PointReport& r) { return extreme(r, &PowerFlow::twinline, &LineExtremes::v_max_rms); }),
    number("power", "twinline_v_max_at_m", "m", [](const PointReport& r) { return extreme(r, &PowerFlow::twinline, &LineExtremes::v_max_at_m); }),
    number("power", "twinline_i_max_a", "A", [](const PointReport& r) { return extreme(r, &PowerFlow::twinline, &LineExtremes::i_max_rms); }),
    number("power", "twinline_i_max_at_m", "m", [](const PointReport& r) { return extreme(r, &PowerFlow::twinline, &LineExtremes::i_max_at_m); }),
    number("power", "dipole_in_w", "W", [](const PointReport& r) { return power(r, &PowerFlow::dipole_in_w); }),
    number("power", "dipole_lost_w", "W", [](const PointReport& r) { return power(r, &PowerFlow::dipole_lost_w); }),
    number("power", "radiated_w", "W", [](const PointReport& r) { return power(r, &PowerFlow::radiated_w); }),
    number("tuner", "tuner_coil_q", "", [](const PointReport& r) { return r.coil_q; }),
    number("tuner", "tuner_series_v", "V", [](const PointReport& r) { return part(r, &PowerFlow::series, &TunerPartPower::v_rms); }),
    number("tuner", "tuner_series_a", "A", [](const PointReport& r) { return part(r, &PowerFlow::series, &TunerPartPower::i_rms); }),
    number("tuner", "tuner_shunt_v", "V", [](const PointReport& r) { return part(r, &PowerFlow::shunt, &TunerPartPower::v_rms); }),
    number("tuner", "tuner_shunt_a", "A", [](const PointReport& r) { return part(r, &PowerFlow::shunt, &TunerPartPower::i_rms); }),
    other("tuner", "tuner_limits", limits),
    number("tuner", "tuner_power_limit_w", "W", [](const PointReport& r) { return r.rating.power_limit_w; }),
    text("tuner", "tuner_power_limit_part", power_limit_part, false),
    other("tuner", "tuner_warnings", tuner_warnings),
    json_only("tuner", "tuner_parts", "", parts_json),
    HFCHAIN_PART_FIELDS(0, "1"),
    HFCHAIN_PART_FIELDS(1, "2"),
    HFCHAIN_PART_FIELDS(2, "3"),
}};

#undef HFCHAIN_PART_FIELDS

namespace {

double gain(const PointReport& r, double SystemGain::*field) { return r.gain.*field; }

std::string elevation_name(double deg) { return shortest_decimal(deg); }

// The keys of the gains by elevation, "{\"10\":" then ",\"20\":"..., found once for the
// elevations a run asks (every point of a sweep asks the same) on each thread.
const std::vector<std::string>& elevation_keys(const std::vector<double>& elevations) {
    thread_local std::vector<double> asked;
    thread_local std::vector<std::string> keys;
    if (keys.empty() || asked != elevations) {
        asked = elevations;
        keys.clear();
        for (double e : elevations) {
            std::string key(keys.empty() ? "{" : ",");
            append_json_string(key, elevation_name(e));
            keys.push_back(key + ":");
        }
    }
    return keys;
}

// {"10":-1.5,"20":...}: the system gain at each elevation asked, keyed by the elevation,
// as the library dumps such an object.
void gains_at_json(const PointReport& r, TextBuffer& out) {
    const std::vector<std::string>& keys = elevation_keys(r.gain.elevations_deg);
    if (keys.empty()) out.push_back('{');
    for (std::size_t k = 0; k < keys.size(); ++k) {
        out.append(keys[k]);
        put_library_number(out, r.gain.system_gain_dbi_at[k]);
    }
    out.push_back('}');
}

// The field after which CSV gives a column per elevation.
constexpr std::string_view kGainsAt = "system_gain_dbi_at";

}  // namespace

const std::array<ReportField, 7> kGainFields = {{
    number("gain", "nec_max_gain_dbi", "dBi", [](const PointReport& r) { return gain(r, &SystemGain::nec_max_gain_dbi); }),
    number("gain", "nec_takeoff_deg", "deg", [](const PointReport& r) { return gain(r, &SystemGain::takeoff_deg); }),
    number("gain", "nec_max_gain_azimuth_deg", "deg", [](const PointReport& r) { return gain(r, &SystemGain::azimuth_deg); }),
    number("gain", "feed_loss_db", "dB", [](const PointReport& r) { return gain(r, &SystemGain::feed_loss_db); }),
    number("gain", "system_gain_dbi", "dBi", [](const PointReport& r) { return gain(r, &SystemGain::system_gain_dbi); }),
    json_only("gain", kGainsAt, "dBi", gains_at_json),
    number("gain", "eirp_w", "W", [](const PointReport& r) { return gain(r, &SystemGain::eirp_w); }),
}};

namespace {

bool carried(const ReportField& f, ReportFormat format) {
    return format == ReportFormat::both || f.format == ReportFormat::both || f.format == format;
}

}  // namespace

std::vector<std::string> report_names(ReportFormat format, const std::vector<double>& elevations_deg) {
    std::vector<std::string> names;
    for (const ReportField& f : kReportFields)
        if (carried(f, format)) names.emplace_back(f.name);
    for (std::string& n : gain_names(format, elevations_deg)) names.push_back(std::move(n));
    return names;
}

std::vector<std::string> gain_names(ReportFormat format, const std::vector<double>& elevations_deg) {
    std::vector<std::string> names;
    for (const ReportField& f : kGainFields) {
        if (carried(f, format)) names.emplace_back(f.name);
        if (f.name == kGainsAt && format != ReportFormat::json)
            for (double e : elevations_deg) names.push_back(std::string(kGainsAt) + "_" + elevation_name(e));
    }
    return names;
}

namespace {

// The cells of a list, for the views that gather a row's cells before writing it.
struct CellList {
    std::vector<Cell>& cells;
    void add_number(double v) { cells.push_back(number_cell(v)); }
    void add_field(const ReportField& f, const PointReport& r) { cells.push_back(f.cell(r)); }
};

// A record written field by field: numbers and texts straight from the report.
struct RecordFields {
    RecordWriter& record;
    void add_number(double v) { record.add_number(v); }
    void add_field(const ReportField& f, const PointReport& r) {
        if (f.number) return record.add_number(f.number(r));
        if (f.text) {
            const std::string_view t = f.text(r);
            if (!t.data()) return record.add_none();
            return f.own_words ? record.add_own_words(t) : record.add_text(t);
        }
        if (f.json) return record.add_json([&](TextBuffer& out) { f.json(r, out); });
        record.add(f.value(r));
    }
};

// The system gain's fields that `format` carries, in order, to `to`: the one walk the
// list of cells and a record written field by field follow.
template <class To>
void each_gain_field(const PointReport& r, ReportFormat format, To& to) {
    for (const ReportField& f : kGainFields) {
        if (carried(f, format)) to.add_field(f, r);
        if (f.name == kGainsAt && format != ReportFormat::json)
            for (double g : r.gain.system_gain_dbi_at) to.add_number(g);
    }
}

// Every field of a report that `format` carries, in order, to `to`.
template <class To>
void each_report_field(const PointReport& r, ReportFormat format, To& to) {
    for (const ReportField& f : kReportFields)
        if (carried(f, format)) to.add_field(f, r);
    each_gain_field(r, format, to);
}

}  // namespace

std::vector<Cell> gain_cells(const PointReport& r, ReportFormat format) {
    std::vector<Cell> cells;
    CellList list{cells};
    each_gain_field(r, format, list);
    return cells;
}

std::vector<Cell> report_cells(const PointReport& r, ReportFormat format) {
    std::vector<Cell> cells;
    CellList list{cells};
    each_report_field(r, format, list);
    return cells;
}

void add_report(RecordWriter& record, const PointReport& r, ReportFormat format) {
    RecordFields fields{record};
    each_report_field(r, format, fields);
}


nlohmann::ordered_json report_json(const PointReport& r) {
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    const auto add = [&](std::span<const ReportField> fields) {
        for (const ReportField& f : fields)
            if (carried(f, ReportFormat::json)) doc[std::string(f.group)][std::string(f.name)] = json_cell(f.cell(r));
    };
    add(kReportFields);
    add(kGainFields);
    return doc;
}

namespace {

/// Four significant digits for reading.
std::string n4(double value) { return significant_text(value, 4); }

/// "10 degrees    ": an elevation padded to the column of the gain lines.
std::string padded_angle(double deg) {
    std::string text = shortest_decimal(deg) + " degrees";
    if (text.size() < 13) text.append(13 - text.size(), ' ');
    return text;
}

void loss_line(std::ostream& os, const char* what, const LineLossReport& l, const std::string& type) {
    os << "  " << what << "model " << n4(l.model_db_per_30m) << " dB, datasheet ";
    if (type.empty())
        os << "- (the line names no type)";
    else
        os << type << " " << n4(l.datasheet_db_per_30m) << " dB" << (l.extrapolated ? " (extrapolated)" : "");
    os << "; the chain uses the "
       << (l.floored ? "model: the datasheet is below its conductors' own loss" : l.used ? "datasheet" : "model")
       << "\n";
}

void power_line(std::ostream& os, const char* what, const LinePower& p) {
    os << "  " << what << "in " << n4(p.in_w) << " W, lost " << n4(p.lost_w) << " W; largest "
       << n4(p.extremes.v_max_rms) << " V at " << n4(p.extremes.v_max_at_m) << " m and "
       << n4(p.extremes.i_max_rms) << " A at " << n4(p.extremes.i_max_at_m) << " m from its load\n";
}

void part_line(std::ostream& os, const char* where, const TunerPartPower& p, double omega) {
    if (!p.present) return;
    const PartSetting set = part_setting(p.reactance_ohm, omega);
    os << "  " << where << (set.coil ? " coil      " : " capacitor ") << n4(set.value)
       << (set.coil ? " uH" : " pF") << ", " << n4(p.v_rms) << " V across, " << n4(p.i_rms)
       << " A through\n";
}

// One part of the user's own network: its setting, volts RMS and peak, amperes and loss.
void network_part_line(std::ostream& os, const NetworkPartPower& p) {
    std::string name(p.name);
    if (name.size() < 35) name.append(35 - name.size(), ' ');
    os << "  " << name << n4(p.setting.value) << (p.setting.coil ? " uH" : " pF") << ", " << n4(p.v_rms)
       << " V RMS (" << n4(std::sqrt(2.0) * p.v_rms) << " V peak), " << n4(p.a_rms) << " A, " << n4(p.loss_w)
       << " W lost\n";
}

}  // namespace

std::string report_text(const PointReport& r, const SystemState& s, const std::string& coax_type,
                        const std::string& twinline_type) {
    std::ostringstream os;
    os << "\nAt the shack end, against " << n4(r.ref_ohm) << " ohms: SWR " << n4(r.shack_swr) << ", return loss "
       << n4(r.shack_return_loss_db) << " dB\n";
    os << "\nMatched line loss per 30 m\n";
    loss_line(os, "coax line   ", r.coax, coax_type);
    loss_line(os, "twin line   ", r.twinline, twinline_type);
    os << "\nPower, " << n4(r.transmitter_w) << " W at the transmitter\n";
    if (!r.power) {
        // The antenna engine's reason when it gave the dipole no figures, else the tuner's.
        const std::string& why = s.network.no_match_reason;
        os << "  none: " << (why.starts_with("NEC-2 ") ? why : "the tuner finds no match") << "\n";
        return os.str();
    }
    const PowerFlow& p = *r.power;
    os << "  tuner       lost " << n4(p.tuner_lost_w) << " W\n";
    power_line(os, "coax line   ", p.coax);
    power_line(os, "twin line   ", p.twinline);
    os << "  dipole      in " << n4(p.dipole_in_w) << " W, lost " << n4(p.dipole_lost_w) << " W\n";
    os << "  radiated    " << n4(p.radiated_w) << " W\n";
    os << "\nTuner parts, coils of Q " << n4(r.coil_q)
       << (r.capacitor_q ? ", capacitors of Q " + n4(*r.capacitor_q) : std::string()) << "\n";
    if (s.network.network == TunerNetwork::any_l) {
        part_line(os, "series", p.series, s.OMEGA);
        part_line(os, "shunt ", p.shunt, s.OMEGA);
    } else {
        for (const NetworkPartPower& part : r.parts) network_part_line(os, part);
    }
    if (r.rating.power_limit_w == 0)
        os << "  no power: the " << r.rating.power_limit_part << " lies outside its range\n";
    else if (std::isfinite(r.rating.power_limit_w))
        os << "  the first rating is reached at " << n4(r.rating.power_limit_w) << " W: the "
           << r.rating.power_limit_part << "'s " << r.rating.power_limit_rating << " rating\n";
    for (const std::string& w : r.rating.warnings) os << "  warning: " << w << "\n";
    if (!r.breaches.empty())
        for (const std::string& b : r.breaches) os << "  outside the tuner's limits: " << b << "\n";
    else if (r.limits_given)
        os << "  within the tuner's limits\n";
    return os.str();
}

std::string gain_text(const PointReport& r) {
    const SystemGain& g = r.gain;
    std::ostringstream os;
    if (!g.far_field) {
        os << "\nSystem gain: none, " << (g.nec ? "NEC-2 gives no far field at this point"
                                                : "our dipole model computes no far field; NEC-2's antenna "
                                                  "(nec2c installed, or --antenna nec) gives it")
           << "\n";
        return os.str();
    }
    const auto angle = [](double deg) { return fixed_text(deg, 0); };
    const std::string strongest = n4(g.nec_max_gain_dbi) + " dBi at " + angle(g.takeoff_deg) + " degrees elevation, " +
                                  angle(g.azimuth_deg) + " degrees from broadside";
    if (!std::isfinite(g.feed_loss_db)) {
        os << "\nSystem gain: none, the tuner finds no match (the antenna alone " << strongest << ")\n";
        return os.str();
    }
    os << "\nSystem gain, NEC-2's antenna less the " << n4(g.feed_loss_db)
       << " dB of the tuner, coax, balun and twin line\n";
    os << "  strongest       " << n4(g.system_gain_dbi) << " dBi at " << angle(g.takeoff_deg) << " degrees elevation, "
       << angle(g.azimuth_deg) << " degrees from broadside (the antenna alone " << n4(g.nec_max_gain_dbi) << " dBi)\n";
    for (std::size_t k = 0; k < g.elevations_deg.size(); ++k)
        os << "  at " << padded_angle(g.elevations_deg[k]) << n4(g.system_gain_dbi_at[k])
           << " dBi, broadside or along the wire\n";
    os << "  EIRP            " << n4(g.eirp_w) << " W at " << n4(r.transmitter_w) << " W\n";
    return os.str();
}
