#include "cli/sweep_views.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "cli/antenna_option.h"
#include "cli/text_table.h"
#include "export/report_fields.h"
#include "export/result_fields.h"
#include "export/table_writers.h"
#include "text/number_text.h"
#include "text/printable_text.h"

namespace {

// The text view's columns: what a person scans a sweep for.
constexpr const char* kTextHeader =
    "      MHz   Coax R ohm   Coax X ohm  Shack SWR  Coax SWR  Twin SWR  Dipole R ohm  Dipole X ohm"
    "  Shunt at     Eff %  Loss dB   Rad W   Coax V   Twin V  Tuner limits\n";

// On NEC-2's antenna the system gain and take-off angle stand before the tuner limits.
std::string text_header(AntennaModel antenna) {
    std::string header = kTextHeader;
    if (antenna == AntennaModel::Nec) header.insert(header.find("  Tuner limits"), "  Sys dBi  TO deg");
    return header;
}

std::string right(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string report_number(const PointReport& r, std::string_view name, int decimals) {
    for (const ReportField& f : kReportFields)
        if (f.name == name) {
            const Cell c = f.cell(r);
            return std::holds_alternative<double>(c) ? fixed_text(std::get<double>(c), decimals)
                                                     : std::string(kNotComputedText);
        }
    return std::string(kNotComputedText);
}

// The tuner's limits at a point: "ok", every breach, or "-" when none are given.
std::string limits_text(const PointReport& r) {
    std::string text;
    for (const std::string& b : r.breaches) text += (text.empty() ? "" : "; ") + b;
    if (text.empty()) text = r.limits_given && r.power ? "ok" : "-";
    for (const std::string& w : r.rating.warnings) text += "; warning: " + w;
    return text;
}

// The user's own network's parts after the limits: "  C1 209 pF 399/564 V 2.83 A 1.13 W, L ...".
std::string parts_text(const SystemState& s, const PointReport& r) {
    if (s.network.network == TunerNetwork::any_l || !r.power) return "";
    std::string text = "  ";
    std::size_t capacitors = 0;
    for (const NetworkPartPower& p : r.parts) {
        const std::string label = p.setting.coil ? "L" : r.parts.size() == 3 ? "C" + std::to_string(++capacitors) : "C";
        text += (text.size() > 2 ? ", " : "") + label + " " + significant_text(p.setting.value, 4) +
                (p.setting.coil ? " uH " : " pF ") + fixed_text(p.v_rms, 0) + "/" +
                fixed_text(std::sqrt(2.0) * p.v_rms, 0) + " V " + fixed_text(p.a_rms, 2) + " A " +
                fixed_text(p.loss_w, 2) + " W";
    }
    return text;
}

std::string text_line(double mhz, const SystemState& s, const PointReport& r) {
    const std::string_view at = tuner_shunt_at(s);
    std::string shunt = !matched(s.SIDE)                                ? "no match"
                        : s.network.network == TunerNetwork::t  ? "T-network"
                        : s.network.network == TunerNetwork::pi ? "pi-network"
                                                                : std::string(at);
    shunt.resize(11, ' ');
    return right(mhz_text(mhz), 9) + right(fixed_text(s.RIN3, 2), 13) +
           right(fixed_text(s.XIN3, 2), 13) + right(fixed_text(r.shack_swr, 2), 11) + right(fixed_text(s.SWR3, 2), 10) +
           right(fixed_text(s.SWR2, 2), 10) + right(fixed_text(s.RIN1, 2), 14) +
           right(fixed_text(s.XIN1, 2), 14) + "  " + shunt +
           right(fixed_text(overall_efficiency(s), 1), 8) + right(fixed_text(s.DBTOT, 2), 9) +
           right(report_number(r, "radiated_w", 1), 8) + right(report_number(r, "coax_v_max_v", 0), 9) +
           right(report_number(r, "twinline_v_max_v", 0), 9) +
           // On NEC-2's antenna: how loud, and at what angle.
           (r.gain.nec ? right(fixed_text(r.gain.system_gain_dbi, 2), 9) + right(fixed_text(r.gain.takeoff_deg, 0), 8)
                       : std::string()) + "  " + limits_text(r) + parts_text(s, r);
}

std::vector<std::string> csv_names(ReportFormat format = ReportFormat::csv,
                                   const std::vector<double>& elevations = kDefaultGainElevations) {
    std::vector<std::string> names{"mhz"};
    for (const std::string& n : result_names()) names.push_back(n);
    names.emplace_back("antenna_model");
    for (const std::string& n : report_names(format, elevations)) names.push_back(n);
    return names;
}

// The JSON keys of a point, quoted once for the whole run.
const std::vector<std::string>& json_point_keys() {
    static const std::vector<std::string> keys = json_keys(csv_names(ReportFormat::json));
    return keys;
}

// The point's record written field by field straight into the chunk, each number once.
void add_record(TextBuffer& text, SweepFormat format, double mhz, const SystemState& s, const PointReport& r,
                AntennaModel antenna) {
    const bool json = format == SweepFormat::Json;
    RecordWriter record(text, json ? &json_point_keys() : nullptr);
    record.add_number(mhz);
    record.add_results(s);
    record.add_own_words(antenna_model_name(antenna));
    add_report(record, r, json ? ReportFormat::json : ReportFormat::csv);
    record.finish();
}

}  // namespace

SweepFormat sweep_format(std::string_view name) {
    if (name == "json") return SweepFormat::Json;
    if (name == "text") return SweepFormat::Text;
    return SweepFormat::Csv;
}

void add_sweep_point(SweepChunk& chunk, SweepFormat format, std::size_t index, double mhz, const SystemState& s,
                     const PointReport& report, AntennaModel antenna) {
    // A JSON point stands on a line of its own in the list of points.
    if (format == SweepFormat::Json) chunk.text.append(index ? ",\n    " : "\n    ");
    if (format == SweepFormat::Text) {
        chunk.text.append(text_line(mhz, s, report));
        chunk.text.push_back('\n');
    } else {
        add_record(chunk.text, format, mhz, s, report, antenna);
    }
    chunk.samples.push_back({mhz, s.XIN1, s.RIN3, s.XIN3, s.SWR3, s.SWR2, overall_efficiency(s), matched(s.SIDE)});
}

SweepChunk SweepChunks::take() {
    const std::lock_guard lock(mutex_);
    if (free_.empty()) return {};
    SweepChunk chunk = std::move(free_.back());
    free_.pop_back();
    return chunk;
}

void SweepChunks::give(SweepChunk&& chunk) {
    chunk.text.clear();
    chunk.samples.clear();
    const std::lock_guard lock(mutex_);
    free_.push_back(std::move(chunk));
}

SweepWriter::SweepWriter(std::ostream& out, SweepFormat format, std::string_view station,
                         std::string_view conditions, AntennaModel antenna, double soil_eps,
                         const std::vector<double>& elevations)
    : out_(out), format_(format) {
    if (format_ == SweepFormat::Csv) write_csv_header(out_, csv_names(ReportFormat::csv, elevations));
    // A file name as the label need not be UTF-8: its broken bytes are replaced.
    constexpr auto replaced = nlohmann::json::error_handler_t::replace;
    if (format_ == SweepFormat::Json)
        out_ << "{\n  \"station\": " << nlohmann::json(std::string(station)).dump(-1, ' ', false, replaced)
             << ",\n  \"antenna_model\": \"" << antenna_model_name(antenna) << "\""
             << ",\n  \"points\": [";
    if (format_ == SweepFormat::Text)
        out_ << "Sweep: " << printable_text(station) << "\n" << antenna_model_line(antenna, soil_eps) << "\n"
             << conditions
             << (conditions.empty() ? "" : "\n") << "\n" << text_header(antenna);
}

void SweepWriter::points(const SweepChunk& chunk) {
    out_ << chunk.text.view();
    if (!chunk.samples.empty()) first_ = false;
}

void SweepWriter::finish(const std::vector<Resonance>& resonances) {
    if (format_ == SweepFormat::Json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const Resonance& r : resonances)
            list.push_back({{"mhz", r.mhz},
                            {"at", resonance_at_name(r.at)},
                            {"kind", resonance_kind_name(r)}});
        out_ << (first_ ? "],\n" : "\n  ],\n") << "  \"resonances\": " << list.dump() << "\n}\n";
    }
    if (format_ != SweepFormat::Text) return;
    out_ << "\nResonances (reactance through zero, interpolated):\n";
    if (resonances.empty()) out_ << "  none in this sweep\n";
    for (const Resonance& r : resonances)
        out_ << "  " << right(fixed_text(r.mhz, 4), 10) << " MHz  "
             << (r.at == ResonanceAt::Dipole ? "dipole feed point" : "coax input       ") << "  "
             << resonance_kind_name(r) << "\n";
}
