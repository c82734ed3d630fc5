#pragma once
// The views of `sweep`, written as the points stream in: a header, one line per point
// (formatted on the worker threads), and a close that lists the resonances found.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/evaluate.h"
#include "analysis/point_report.h"
#include "state/soil.h"
#include "analysis/resonance.h"

/// What the writer keeps of one point besides its line: enough for the resonances,
/// the Touchstone file and the plots.
struct SweepSample {
    std::string line;  ///< the point in the chosen format, without separators
    double mhz, dipole_x, coax_r, coax_x, coax_swr, twinline_swr, overall_eff_pct;
    bool tuner_matched;
};

enum class SweepFormat { Csv, Json, Text };

SweepFormat sweep_format(std::string_view name);  ///< "csv", "json" or "text"

/// The sample of one computed point, its line in `format` with its report's values;
/// CSV and JSON lines name the antenna model in every point.
SweepSample sweep_sample(SweepFormat format, double mhz, const SystemState& s,
                         const PointReport& report, AntennaModel antenna = AntennaModel::Model);

/// Writes the parts around the points' lines.
class SweepWriter {
public:
    /// `conditions` (coil Q, power, line-loss sources) heads the text view.
    SweepWriter(std::ostream& out, SweepFormat format, std::string_view station,
                std::string_view conditions = "", AntennaModel antenna = AntennaModel::Model,
                double soil_eps = kDefaultSoilPermittivity,
                const std::vector<double>& elevations = kDefaultGainElevations);
    void point(const SweepSample& sample);
    void finish(const std::vector<Resonance>& resonances);

private:
    std::ostream& out_;
    SweepFormat format_;
    bool first_ = true;
};
