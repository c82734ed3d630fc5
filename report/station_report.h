#pragma once
// The station report: one self-contained HTML5 page that holds what the other commands
// show of one station (its parts and keys, the band table, the tuning chart, the sweep
// plot and Smith chart, NEC-2's patterns, a measurement beside the model) and how it
// was computed. Pure: the computed station in, the page's text out. The figures are
// the plots' own SVG documents, set inline; the page needs no script, no network and
// no other file.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/band_table.h"
#include "analysis/point_report.h"
#include "analysis/tuning_chart.h"
#include "measure/compare.h"

/// One table of the station file: its name and its keys with their values as written.
struct ReportPart {
    std::string table;  ///< "coax", "tuner"... ("" for the top-level keys)
    std::vector<std::pair<std::string, std::string>> keys;
};

/// A picture: a standalone SVG document and what it shows in words.
struct ReportFigure {
    std::string svg;
    std::string caption;  ///< under the picture
    std::string alt;      ///< its text alternative for those who cannot see it
};

/// NEC-2's far field at one frequency, beside its pattern.
struct ReportFarField {
    FrequencyPoint point;
    double max_gain_dbi, takeoff_deg;  ///< NaN when NEC-2 gave none
};

/// A measurement beside the model.
struct ReportMeasurement {
    std::string file;
    Comparison comparison;
    double ref_ohm;
    std::vector<ReportFigure> figures;  ///< the sweep plot and the Smith chart, both traces
};

/// One band point of a station listed part by part: the installation's figures and each
/// part's loss, as bands' JSON has them.
struct ReportListedRow {
    FrequencyPoint point;
    double shack_swr, eff_pct, loss_db, s_units, dipole_loss_db;
    std::vector<double> part_loss_db;  ///< one per part, in the list's order
    bool matched = true;               ///< false when the list's tuner finds no match
    std::vector<std::string> warnings;
};

struct StationReport {
    std::string title;    ///< the page's heading
    std::string label;    ///< the station's name, file or preset
    std::string program;  ///< "hfchain 1.0.0"
    std::vector<ReportPart> parts;
    AntennaModel antenna = AntennaModel::Model;
    std::string antenna_line;  ///< "Antenna model: ...", as every other output says it
    std::string coax_type, twinline_type;
    std::vector<BandRow> rows;          ///< one station
    std::vector<PointReport> reports;   ///< one per row
    std::vector<TuningRow> tuning;      ///< one per row
    std::vector<ReportFigure> sweep;    ///< the sweep plot and the Smith chart
    std::string sweep_note;             ///< how the sweep was spaced
    std::vector<ReportFarField> far_field;  ///< where NEC-2 ran, one per band
    std::optional<ReportFigure> patterns;   ///< NEC-2's elevation patterns, one per band
    std::optional<ReportMeasurement> measurement;
    std::vector<std::string> listed_parts;  ///< a listed station: its parts' names, in order
    std::vector<ReportListedRow> listed;    ///< a listed station: one per band point
};

/// The whole page.
std::string report_html(const StationReport& report);

/// `svg` (a standalone document) as an element of an HTML page: no XML declaration, its
/// ids prefixed with `prefix` so that several pictures on one page keep their own, its
/// size left to the page, and `alt` as its accessible name.
std::string inline_svg(const std::string& svg, const std::string& prefix, const std::string& alt);

/// Text as HTML shows it literally, in an element or an attribute: markup characters
/// escaped, control characters and broken UTF-8 replaced.
std::string html_text(const std::string& text);
