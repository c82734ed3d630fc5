#pragma once
// What the measurement commands (compare, fit, deembed) share: the MEASUREMENT file read
// and checked, --ref-ohm, and the station evaluated as the other commands evaluate it.

#include <CLI/CLI.hpp>

#include <memory>
#include <string>

#include "analysis/evaluate.h"
#include "cli/evaluation_options.h"
#include "cli/run_options.h"
#include "cli/cli.h"
#include "export/plots.h"
#include "measure/measurement.h"

/// STATION, MEASUREMENT, --preset, --set, --ref-ohm, --antenna, --line-loss, and the
/// run options (--jobs, --quiet, --force: NEC-2 at more than 10,000 measured points).
struct MeasurementOptions {
    StationOptions station;
    std::string file;  ///< MEASUREMENT
    double ref_ohm = 50;
    EvaluationChoice choice;  ///< --antenna and --line-loss
    RunOptions run;
};

void add_measurement_options(CLI::App& sub, MeasurementOptions& options);

/// Takes the MEASUREMENT from the positional list, then refuses (UsageError) an output
/// that is the station file, the measurement, or another output (check_outputs).
void check_measurement_outputs(MeasurementOptions& options, std::initializer_list<NamedOutput> outputs);

/// A station, its measurement and how to evaluate the station at the measured points.
struct MeasuredStation {
    Station station;
    std::string label;  ///< the station's name, file or preset
    Measurement measurement;
    std::shared_ptr<const DipoleFeedTable> feeds;  ///< NEC-2's dipole, for --antenna nec
    EvaluationSettings eval;                       ///< points into `feeds`: keep them together
};

/// Reads the station and the measurement; the measured points outside the models'
/// frequencies (1 to 60 MHz) are left out in one warning, and a file with none inside is
/// a MeasurementError, as a malformed file is; the reader's own warnings go to io.err. With
/// --antenna nec, NEC-2 runs for the station's own dipole at every measured frequency.
std::unique_ptr<MeasuredStation> load_measured_station(MeasurementOptions& options, CliIo& io);

/// The model at each measured frequency and the measurement, as compare's plots draw
/// them, SWR against `ref_ohm`.
struct ComparisonPlots {
    std::vector<PlotPoint> model;
    std::vector<MeasuredPlotPoint> measured;
    /// Which model the solid curves are, for the legends: the antenna model, and on the
    /// sweep plot's wider row the station too when its name is short (the title has it).
    std::string sweep_legend, smith_legend;
};
ComparisonPlots comparison_plots(const MeasuredStation& m, double ref_ohm);

/// One warning when some measured points have a negative resistance (|S11| above 1).
void warn_negative_resistance(const MeasuredStation& m, const std::string& file, CliIo& io);

/// The file read as a measurement: FileError when it cannot be read.
Measurement read_measurement_file(const std::string& path);

/// The measurement in `path` as the plots draw it, SWR against `ref_ohm`; none for "".
std::vector<MeasuredPlotPoint> measured_plot_points(const std::string& path, double ref_ohm);
