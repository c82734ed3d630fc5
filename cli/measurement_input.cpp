#include "cli/measurement_input.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "cli/antenna_option.h"
#include "cli/number_options.h"
#include "cli/run_options.h"
#include "station/evaluation.h"
#include "text/printable_text.h"

namespace {

// An analyser file is a few kilobytes; a device or a stray huge file is refused before
// it fills the memory.
constexpr std::size_t kLargestMeasurement = 64u << 20;

/// The usage line says what the one positional list holds, where the parser's own
/// would print "[STATION(0x)]".
class MeasurementUsage : public CLI::Formatter {
public:
    std::string make_option_usage(const CLI::Option* opt) const override {
        if (opt->get_name() == "STATION") return "[STATION] MEASUREMENT";
        return CLI::Formatter::make_option_usage(opt);
    }
};

}  // namespace

Measurement read_measurement_file(const std::string& path) {
    if (path.empty()) throw UsageError("MEASUREMENT: needs a value, not an empty string");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FileError(path + ": cannot read: " + std::strerror(errno));
    std::string text;
    char buf[8192];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, static_cast<std::size_t>(in.gcount()));
        if (text.size() > kLargestMeasurement)
            throw MeasurementError(path + ": not a measurement: larger than 64 MiB");
    }
    if (in.bad()) throw FileError(path + ": cannot read: " + std::strerror(errno ? errno : EIO));
    return parse_measurement(text, path);
}

std::vector<MeasuredPlotPoint> measured_plot_points(const std::string& path, double ref_ohm) {
    std::vector<MeasuredPlotPoint> points;
    if (path.empty()) return points;
    for (const MeasuredPoint& p : read_measurement_file(path).points)
        points.push_back({p.mhz, p.z_ohm.real(), p.z_ohm.imag(), shack_match(p.z_ohm, ref_ohm).swr});
    return points;
}

void add_measurement_options(CLI::App& sub, MeasurementOptions& o) {
    add_station_options(sub, o.station, StationCount::One, false);
    // STATION and MEASUREMENT, or with --preset MEASUREMENT alone: one positional list,
    // since the parser would give a lone word to the first positional, the station.
    sub.formatter(std::make_shared<MeasurementUsage>());
    sub.get_option("STATION")
        ->expected(0, 2)
        ->description("Station file (TOML), then the MEASUREMENT: the analyser's file (Touchstone 1.x "
                      "or 2.0 one-port, or CSV mhz,r_ohm,x_ohm)");
    sub.add_option("--ref-ohm", o.ref_ohm, "Reference resistance of the shack SWR (default 50)")
        ->type_name("R")
        ->transform(decimal_number(NumberRule().over(0).in("ohm")));
    // No power: the impedance at the shack end does not depend on it.
    add_evaluation_options(sub, o.choice, {.line_loss = true, .power = false, .ref_ohm = false});
    add_run_options(sub, o.run);
}

void check_measurement_outputs(MeasurementOptions& o, std::initializer_list<NamedOutput> outputs) {
    // The last word is the measurement; a station file before it, or --preset.
    if (o.file.empty() && (o.station.files.size() == 2 || (o.station.files.size() == 1 && !o.station.preset.empty()))) {
        o.file = o.station.files.back();
        o.station.files.pop_back();
        if (o.file.empty()) throw UsageError("MEASUREMENT: needs a value, not an empty string");
    }
    check_outputs(o.station, outputs, {{"the measurement", o.file}});
}

std::unique_ptr<MeasuredStation> load_measured_station(MeasurementOptions& o, CliIo& io) {
    if (!(o.ref_ohm > 0)) throw UsageError("--ref-ohm must be a resistance above zero");
    check_measurement_outputs(o, {});
    if (o.file.empty()) throw UsageError("needs a MEASUREMENT file after the STATION (or --preset NAME)");
    auto m = std::make_unique<MeasuredStation>();
    m->station = load_station(o.station, io);
    m->label = station_label(o.station, m->station, 0);
    m->measurement = read_measurement_file(o.file);
    std::vector<std::string> warnings;
    std::vector<double> mhz;
    for (const MeasuredPoint& p : m->measurement.points) {
        checked_input("operating.frequency_mhz", p.mhz, o.file, warnings);
        mhz.push_back(p.mhz);
    }
    // One warning for the file, not one per point above the screen's range.
    if (!warnings.empty()) io.err << "hfchain: warning: " << printable_text(warnings.front()) << "\n";
    const AntennaModel antenna = chosen_antenna(o.choice.antenna, m->station, m->label, io.err);
    NecFeedRun run = nec_feed_run(o.run, o.choice, io);
    run.soil_eps = soil_eps_of(m->station);
    m->feeds = antenna_feeds(antenna, std::span(&m->station.inputs, 1), mhz, m->station.geometry, run);
    m->eval = evaluation_settings(m->station, o.choice, m->feeds.get());
    return m;
}
