#pragma once
// A listed chain at many frequencies (a sweep, the bands): one row per frequency with
// the installation's figures and each part's, in every output format, from the same walk.

#include <string>
#include <vector>

#include "analysis/part_walk.h"
#include "analysis/evaluate.h"
#include "export/plots.h"

/// One frequency of a listed chain.
struct ListedRow {
    std::string band;  ///< "40m", or "" for a sweep's point
    double mhz;
    SystemState s;     ///< the dipole's figures
    ChainWalk walk;
};

struct ListedTable {
    std::string label;       ///< the station
    std::string antenna_line;  ///< "Antenna model: ..."
    std::string antenna_name;  ///< "model" or "nec"
    double ref_ohm = 50;
    bool bands = false;      ///< rows carry a band
    std::vector<ListedRow> rows;
};

/// The row at `mhz` of the station's list, as `settings` say.
ListedRow listed_row(const SystemState& inputs, double mhz, const EvaluationSettings& settings, std::string band = "");

std::string listed_csv(const ListedTable& table);
std::string listed_json(const ListedTable& table);
/// Band (or MHz), the transmitter's SWR, the overall efficiency and loss, then each
/// part's loss in dB under its name; the warnings after the table.
std::string listed_text(const ListedTable& table, bool markdown = false);

/// A listed station's point as the sweep plots draw it: R and X and the shack SWR at the
/// list's input as an analyser there sees it (what --s1p writes), the largest SWR on any
/// coax part and on any twin-line part (a gap where the list has none), and the
/// installation's efficiency.
PlotPoint listed_plot_point(double mhz, const ChainWalk& walk, double ref_ohm);

/// One point of a comparison: its band and frequency and each station's overall loss.
struct FrequencyPointRow {
    std::string band;
    double mhz;
    std::vector<double> loss_db;
};

/// Several stations, one of them listed at least: each one's overall loss at every
/// point and its difference from the first's.
struct LossComparison {
    std::vector<std::string> labels;
    std::string antenna_line, antenna_name;
    std::vector<FrequencyPointRow> rows;
};

std::string comparison_text(const LossComparison& c, bool markdown = false);
std::string comparison_csv(const LossComparison& c);
std::string comparison_json(const LossComparison& c);
