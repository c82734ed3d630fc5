#pragma once
// The views of `sweep`, written as the points stream in: a header, one line per point
// (formatted on the worker threads), and a close that lists the resonances found.

#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/evaluate.h"
#include "analysis/point_report.h"
#include "state/soil.h"
#include "analysis/resonance.h"
#include "export/table_writers.h"

/// What the writer keeps of one point besides its record: enough for the resonances,
/// the Touchstone file and the plots.
struct SweepSample {
    double mhz, dipole_x, coax_r, coax_x, coax_swr, twinline_swr, overall_eff_pct;
    bool tuner_matched;
};

enum class SweepFormat { Csv, Json, Text };

SweepFormat sweep_format(std::string_view name);  ///< "csv", "json" or "text"

/// Consecutive points of a sweep written on a worker thread: their records as they go
/// out, separators included, and each point's sample.
struct SweepChunk {
    TextBuffer text;
    std::vector<SweepSample> samples;
};

/// Adds point `index` of a sweep (the computed state `s` at `mhz` and its report) to
/// `chunk`: its record in `format` and its sample. CSV and JSON records name the
/// antenna model in every point.
void add_sweep_point(SweepChunk& chunk, SweepFormat format, std::size_t index, double mhz, const SystemState& s,
                     const PointReport& report, AntennaModel antenna = AntennaModel::Model);

/// The chunks of one sweep: the workers take one, the writer gives it back once written,
/// so that a long sweep reuses the same few buffers instead of allocating for every point.
class SweepChunks {
public:
    SweepChunk take();              ///< an empty chunk; any thread
    void give(SweepChunk&& chunk);  ///< a chunk written out
private:
    std::mutex mutex_;
    std::vector<SweepChunk> free_;
};

/// Writes the parts around the points' lines.
class SweepWriter {
public:
    /// `conditions` (coil Q, power, line-loss sources) heads the text view.
    SweepWriter(std::ostream& out, SweepFormat format, std::string_view station,
                std::string_view conditions = "", AntennaModel antenna = AntennaModel::Model,
                double soil_eps = kDefaultSoilPermittivity,
                const std::vector<double>& elevations = kDefaultGainElevations);
    /// The records of a chunk's points, in sweep order.
    void points(const SweepChunk& chunk);
    void finish(const std::vector<Resonance>& resonances);

private:
    std::ostream& out_;
    SweepFormat format_;
    bool first_ = true;
};
