#include "cli/measurement_input.h"

#include <cerrno>
#include <limits>
#include <iterator>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "cli/antenna_option.h"
#include "cli/number_options.h"
#include "cli/run_options.h"
#include "state/inputs.h"
#include "station/evaluation.h"
#include "text/number_text.h"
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

/// Leaves out the points outside the models' frequencies (an analyser's sweep from 0 or
/// 0.1 MHz, or past 60), in one warning; none left is a MeasurementError.
void keep_modelled_points(Measurement& m, const std::string& file, CliIo& io) {
    const InputSpec& in = *find_input("operating.frequency_mhz");
    const double top = in.upper.value_or(std::numeric_limits<double>::infinity());
    const auto modelled = [&](const MeasuredPoint& p) { return within_entry_limits(in, std::min(p.mhz, top)) && p.mhz <= top; };
    const std::size_t all = m.points.size();
    const std::string range = shortest_decimal(in.lower) + " to " + shortest_decimal(top) + " MHz";
    std::vector<MeasuredPoint> kept;
    std::copy_if(m.points.begin(), m.points.end(), std::back_inserter(kept), modelled);
    if (kept.size() == all) return;
    if (kept.empty())
        throw MeasurementError(printable_text(file) + ": no point lies within " + range + ", the models' range (the " +
                               "file runs from " + shortest_decimal(m.points.front().mhz) + " to " +
                               shortest_decimal(m.points.back().mhz) + " MHz)");
    io.err << "hfchain: warning: " << printable_text(file) << ": " << all - kept.size() << " of " << all
           << " points lie outside " << range << ", the models' range, and are left out (kept: "
           << shortest_decimal(kept.front().mhz) << " to " << shortest_decimal(kept.back().mhz) << " MHz)\n";
    m.points = std::move(kept);
}

}  // namespace

void warn_negative_resistance(const MeasuredStation& m, const std::string& file, CliIo& io) {
    const auto negative = std::count_if(m.measurement.points.begin(), m.measurement.points.end(),
                                        [](const MeasuredPoint& p) {
                                            // Beyond rounding: a short read at a huge reference is R = -1e-292.
                                            return p.z_ohm.real() < -1e-9 * std::abs(p.z_ohm);
                                        });
    if (negative > 0)
        io.err << "hfchain: warning: " << printable_text(file) << ": at " << negative << " of "
               << m.measurement.points.size() << " points the measured resistance is negative (|S11| above 1): "
               << "no passive antenna shows that; the analyser's calibration or reference is in doubt\n";
}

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
    for (const std::string& w : m->measurement.warnings) io.err << "hfchain: warning: " << printable_text(w) << "\n";
    keep_modelled_points(m->measurement, o.file, io);
    std::vector<double> mhz;
    for (const MeasuredPoint& p : m->measurement.points) mhz.push_back(p.mhz);
    const AntennaModel antenna = chosen_antenna(o.choice.antenna, m->station, m->label, io.err);
    NecFeedRun run = nec_feed_run(o.run, o.choice, io);
    run.soil_eps = soil_eps_of(m->station);
    m->feeds = antenna_feeds(antenna, std::span(&m->station.inputs, 1), mhz, m->station.geometry, run);
    m->eval = evaluation_settings(m->station, o.choice, m->feeds.get());
    warn_line_floors(m->station, m->eval, mhz, io.err);
    return m;
}
