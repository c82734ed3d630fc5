#pragma once
// Rows of results for other programs: CSV by RFC 4180 and JSON by nlohmann-json, from
// the same cells, so the two formats always carry the same values. Commands build rows
// of cells (a number, a text, or nothing where a value cannot be computed) and stream
// them out one at a time.

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "state/system_state.h"

/// A yes or no: true or false in both CSV and JSON.
struct Flag {
    bool value;
};

/// A value already written as JSON (a list of objects): as it is in JSON, its JSON
/// text in CSV.
struct JsonText {
    std::string text;
};

/// One value of a row: nothing (cannot be computed), a number, a text, a flag, or JSON.
using Cell = std::variant<std::monostate, double, std::string, Flag, JsonText>;

/// A number cell; NaN and infinity become the empty cell.
Cell number_cell(double value);

/// One CSV field: numbers in shortest round-trip form, the empty cell empty, a text as
/// printable_text gives it (control characters as '?', line breaks as spaces), after a
/// ' when it begins with = + - or @ (so no spreadsheet takes it as a formula), and
/// quoted when it holds a comma or a quote.
std::string csv_field(const Cell& cell);

/// Appends csv_field(cell) to `out`.
void append_csv_field(std::string& out, const Cell& cell);

/// One CSV record ending in CRLF, appended to `out`.
void append_csv_record(std::string& out, const std::vector<Cell>& cells);

/// The keys of a JSON object written field by field: each name quoted and escaped
/// once, with its colon.
std::vector<std::string> json_keys(const std::vector<std::string>& names);

/// Appends `{"name":value,...}` for `keys` from json_keys and their cells, as
/// json_object(...).dump() writes it but numbers in the shortest form of CSV, without
/// building a document.
void append_json_object(std::string& out, const std::vector<std::string>& keys,
                        const std::vector<Cell>& cells);

/// A number as JSON: its shortest form, or null when it is not finite.
void append_json_number(std::string& out, double value);

/// A text as a JSON string, as nlohmann-json's dump writes it (invalid UTF-8 replaced).
void append_json_string(std::string& out, std::string_view text);

/// One CSV record (ending in CRLF) or one JSON object written cell by cell straight into
/// a string, without a list of cells: the bytes of append_csv_record or
/// append_json_object for the same cells. A sweep's or a scan's points are written so.
class RecordWriter {
public:
    /// CSV without keys; JSON with the keys of json_keys, one a cell.
    RecordWriter(std::string& out, const std::vector<std::string>* json_keys = nullptr);
    void add(const Cell& cell);
    /// A number cell: NaN and infinity as the empty cell.
    void add_number(double value);
    /// Every result of a computed state, as result_cells gives them.
    void add_results(const SystemState& s);
    /// Ends the record: CRLF or the closing brace.
    void finish();

private:
    void separate();
    std::string& out_;
    const std::vector<std::string>* keys_;
    std::size_t count_ = 0;
};

/// One CSV record ending in CRLF.
void write_csv_record(std::ostream& out, const std::vector<Cell>& cells);
void write_csv_header(std::ostream& out, const std::vector<std::string>& names);

/// A cell as JSON: null, a number or a string.
nlohmann::ordered_json json_cell(const Cell& cell);

/// An object of `names[i]: cells[i]`, in that order.
nlohmann::ordered_json json_object(const std::vector<std::string>& names,
                                   const std::vector<Cell>& cells);

/// The names of every result (kResultFields), in output order.
std::vector<std::string> result_names();

/// Every result of a computed state, in the order of result_names().
std::vector<Cell> result_cells(const SystemState& s);
