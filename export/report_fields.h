#pragma once
// The named values of a point report (analysis/point_report.h), beside the chain's own
// results: grouped as JSON objects "shack", "line_loss", "power" and "tuner", flat in CSV.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/point_report.h"
#include "export/table_writers.h"

/// Which outputs carry a field: the tuner's parts are one list in JSON and three sets
/// of columns in CSV.
enum class ReportFormat : unsigned char { both, csv, json };

/// Where a text field has no text at a point: null in JSON, empty in CSV (a text of no
/// characters is "" instead).
inline constexpr std::string_view kNoText{};

/// One named value of a report: a number, a text, a value of another kind, or (for JSON
/// alone) a list or an object written as JSON; exactly one of the four is set.
struct ReportField {
    std::string_view group;  ///< "shack", "line_loss", "power" or "tuner"
    std::string_view name;   ///< e.g. "coax_v_max_v"
    std::string_view unit;
    /// The value; NaN or infinity where there is none.
    double (*number)(const PointReport&) = nullptr;
    /// The text, into the report or the program's own words; kNoText where there is none.
    std::string_view (*text)(const PointReport&) = nullptr;
    /// A value of any other kind (a text made at the point, or nothing).
    Cell (*value)(const PointReport&) = nullptr;
    /// The value written as nlohmann-json dumps it.
    void (*json)(const PointReport&, TextBuffer& out) = nullptr;
    ReportFormat format = ReportFormat::both;
    /// Its texts are the program's own words (RecordWriter::add_own_words).
    bool own_words = false;

    /// The value as a cell: JSON as JsonText.
    Cell cell(const PointReport& r) const;
};

extern const std::array<ReportField, 66> kReportFields;

/// The system gain's fields, the group "gain" after the others: in CSV the gain at each
/// elevation asked is a column of its own (system_gain_dbi_at_10 ...), in JSON one
/// object from the elevation, as text, to dBi.
extern const std::array<ReportField, 7> kGainFields;

/// The names and cells of the fields `format` carries (csv or json; both: every field),
/// the system gain's at `elevations_deg` (the report's own, for the cells).
std::vector<std::string> report_names(ReportFormat format = ReportFormat::csv,
                                      const std::vector<double>& elevations_deg = kDefaultGainElevations);
std::vector<Cell> report_cells(const PointReport& r, ReportFormat format = ReportFormat::csv);
/// The same cells written one by one to `record`, the numbers and texts straight from
/// the report.
void add_report(RecordWriter& record, const PointReport& r, ReportFormat format = ReportFormat::csv);

/// The system gain's names and cells alone, for a view of its own.
std::vector<std::string> gain_names(ReportFormat format, const std::vector<double>& elevations_deg);
std::vector<Cell> gain_cells(const PointReport& r, ReportFormat format);

/// The system gain as readable lines: the strongest, at each elevation asked, the EIRP;
/// or why there is none.
std::string gain_text(const PointReport& r);

/// {"shack": {...}, "line_loss": {...}, "power": {...}, "tuner": {...}}.
nlohmann::ordered_json report_json(const PointReport& r);

/// The report as readable lines: the datasheet loss beside the model's, the watts of
/// each part, the largest voltages and currents, the tuner parts and limits.
std::string report_text(const PointReport& r, const SystemState& s, const std::string& coax_type,
                        const std::string& twinline_type);
