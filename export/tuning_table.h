#pragma once
// The tuning chart as cells: one header and one row of text per point, the same for
// the terminal's table and the report's, so both show the same figures.

#include <string>
#include <vector>

#include "analysis/tuning_chart.h"

struct TuningCells {
    std::vector<std::string> header;
    std::vector<bool> left;  ///< per column: text (left) rather than a number (right)
    std::vector<std::vector<std::string>> rows;
    /// "80m 3.500 MHz: shunt capacitor needs 1076 pF, capacitor 10-500 pF", one per
    /// point the user's own network cannot match.
    std::vector<std::string> no_match;
};

/// A part's setting as it is read off the tuner: three significant figures and the
/// unit, "3.95 uH", "796 pF", "2.00 uH".
std::string setting_text(const PartSetting& setting);

/// The chart's columns: band, edge, MHz, the network's parts (named for its kind),
/// where an L's shunt part stands, the transmitter's SWR and the tuner's loss.
TuningCells tuning_cells(const std::vector<TuningRow>& chart);

/// The two lines above the chart: the network, its coils' Q and how the values are set.
std::string tuning_caption(TunerNetwork network, double coil_q);
