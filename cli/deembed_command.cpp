// deembed: the measurement at the shack end moved through the station's own coax (and
// balun and twin line) to where the user wants to see it.

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>

#include "export/json_stream.h"
#include "cli/commands.h"
#include "cli/measurement_input.h"
#include "cli/output_targets.h"
#include "cli/run_options.h"
#include "export/table_writers.h"
#include "export/touchstone.h"
#include "analysis/part_walk.h"
#include "files/atomic_output.h"
#include "measure/deembed.h"
#include "text/number_text.h"
#include "text/printable_text.h"

namespace {

struct DeembedOptions {
    MeasurementOptions input;
    std::string to, format, s1p;
};

struct DeembeddedPoint {
    double mhz;
    std::complex<double> z;
};

std::string_view place_text(DeembedTo to) {
    switch (to) {
        case DeembedTo::CoaxEnd: return "the far end of the coax";
        case DeembedTo::TwinlineInput: return "the twin line's input";
        case DeembedTo::Antenna: return "the dipole's feed point";
    }
    return "";
}

std::string points_csv(const std::vector<DeembeddedPoint>& points) {
    std::ostringstream out;
    write_csv_header(out, {"mhz", "r_ohm", "x_ohm"});
    for (const DeembeddedPoint& p : points)
        write_csv_record(out, {p.mhz, number_cell(p.z.real()), number_cell(p.z.imag())});
    return out.str();
}

// Streamed point by point: a long measurement's document is never held whole.
void write_points_json(std::ostream& os, const std::vector<DeembeddedPoint>& points, std::string_view to) {
    JsonStream out(os);
    out.begin_object();
    out.value(std::string(to), "to");
    out.begin_array("points");
    for (const DeembeddedPoint& p : points)
        out.value({{"mhz", p.mhz}, {"r_ohm", json_cell(number_cell(p.z.real()))}, {"x_ohm", json_cell(number_cell(p.z.imag()))}});
    out.end();
    out.end();
    os << "\n";
}

std::string points_s1p(const std::vector<DeembeddedPoint>& points, const std::string& label, DeembedTo to,
                       double ref_ohm, CliIo& io, const std::string& file) {
    std::ostringstream out;
    TouchstoneWriter writer(out, {"hfchain", HFCHAIN_VERSION, label, ref_ohm, place_text(to)});
    for (const DeembeddedPoint& p : points)
        if (!writer.add(p.mhz, p.z.real(), p.z.imag()))
            io.err << "hfchain: warning: " << shortest_decimal(p.mhz) << " MHz: the impedance at "
                   << place_text(to) << " cannot be computed; left out of " << printable_text(file) << "\n";
    return out.str();
}

// A listed station: the measurement at the list's input (a first tuner left out) moved
// through each part up to the far end of the part named by --to, or to the antenna.
void listed_deembed(const DeembedOptions& o, const MeasuredStation& m, std::optional<FileTarget> s1p, CliIo& io) {
    const std::vector<PartSpec>& parts = m.station.parts;
    const std::size_t first = parts.front().kind == PartKind::tuner ? 1 : 0;
    std::size_t last = parts.size();
    if (o.to != "antenna") {
        const auto named = std::find_if(parts.begin(), parts.end(), [&](const PartSpec& p) { return p.name == o.to; });
        if (named == parts.end()) {
            std::string names;
            for (const PartSpec& p : parts) names += p.name + ", ";
            throw UsageError("--to " + o.to + ": not a part of " + m.label + " (parts: " + names + "or antenna)");
        }
        last = static_cast<std::size_t>(named - parts.begin()) + 1;
        if (last <= first) throw UsageError("--to " + o.to + ": the analyser stands in the tuner's place, after it");
    }
    for (std::size_t k = first; k < last; ++k)
        if (parts[k].kind == PartKind::tuner)
            throw UsageError("--to " + o.to + ": the way passes the tuner " + parts[k].name +
                             ", which matches whatever stands behind it: de-embed to a part before it");
    std::vector<DeembeddedPoint> points;
    for (const MeasuredPoint& p : m.measurement.points) {
        const SystemState s = evaluate(m.station.inputs, p.mhz, m.eval);
        const ChainWalk walk = settings_walk(s, m.eval);
        std::complex<double> z = p.z_ohm;
        for (std::size_t k = first; k < last; ++k) z = through_part(parts[k], walk.parts[k], z);
        points.push_back({p.mhz, z});
    }
    const std::string place = o.to == "antenna" ? std::string("the dipole's feed point") : "the far end of " + o.to;
    const auto negative = std::count_if(points.begin(), points.end(), [](const DeembeddedPoint& p) { return p.z.real() < 0; });
    if (negative > 0)
        io.err << "hfchain: warning: at " << negative << " of " << points.size() << " points the impedance at "
               << printable_text(place) << " has a negative resistance: the parts' loss magnifies the measurement's "
               << "error beyond what it measured there\n";
    if (o.format == "json") write_points_json(io.out, points, o.to);
    if (o.format == "csv") io.out << points_csv(points);
    if (s1p) {
        std::ostringstream out;
        TouchstoneWriter writer(out, {"hfchain", HFCHAIN_VERSION, m.label, o.input.ref_ohm, place});
        for (const DeembeddedPoint& p : points) writer.add(p.mhz, p.z.real(), p.z.imag());
        write_file_atomically(std::move(*s1p), out.str());
    }
}

void run_deembed(DeembedOptions& o, CliIo& io) {
    check_measurement_outputs(o.input, {{"--s1p", o.s1p}});
    std::optional<FileTarget> s1p = output_target(o.s1p);
    const auto m = load_measured_station(o.input, io);
    if (is_listed(m->station)) return listed_deembed(o, *m, std::move(s1p), io);
    if (!deembed_place(o.to)) throw UsageError("--to: " + o.to + " not in {coax-end,twinline-input,antenna}");
    const DeembedTo to = *deembed_place(o.to);
    std::vector<DeembeddedPoint> points;
    for (const MeasuredPoint& p : m->measurement.points)
        points.push_back({p.mhz, deembed(evaluate_to_coax_input(m->station.inputs, p.mhz, m->eval), p.z_ohm, to)});
    // A passive antenna has no negative resistance: there the measurement's error,
    // multiplied by the lines' loss on the way back, outweighs what was measured.
    const auto negative = std::count_if(points.begin(), points.end(), [](const DeembeddedPoint& p) { return p.z.real() < 0; });
    if (negative > 0)
        io.err << "hfchain: warning: at " << negative << " of " << points.size() << " points the impedance at "
               << place_text(to) << " has a negative resistance: the lines' loss magnifies the measurement's "
               << "error beyond what it measured there\n";
    if (o.format == "json") write_points_json(io.out, points, deembed_place_name(to));
    if (o.format == "csv") io.out << points_csv(points);
    if (s1p) write_file_atomically(std::move(*s1p), points_s1p(points, m->label, to, o.input.ref_ohm, io, o.s1p));
}

}  // namespace

void add_deembed_command(CLI::App& app, CliIo& io) {
    auto o = std::make_shared<DeembedOptions>();
    CLI::App* sub = app.add_subcommand(
        "deembed", "A shack-end measurement moved through the station's own feed lines");
    add_measurement_options(*sub, o->input);
    sub->add_option("--to", o->to,
                    "Where to see it: coax-end, twinline-input or antenna; on a listed station a part's name "
                    "(its far end) or antenna")
        ->type_name("PLACE")
        ->required();
    o->input.station.takes_list = true;
    add_format_option(*sub, o->format, {"csv", "json"});
    sub->add_option("--s1p", o->s1p, "Also write it as a Touchstone 1.1 file, referred to --ref-ohm")
        ->type_name("FILE");
    sub->callback([o, &io] { run_deembed(*o, io); });
}
