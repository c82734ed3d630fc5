#pragma once
// Rows of results for other programs: CSV by RFC 4180 and JSON by nlohmann-json, from
// the same cells, so the two formats always carry the same values. Commands build rows
// of cells (a number, a text, or nothing where a value cannot be computed) and stream
// them out one at a time.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "state/system_state.h"
#include "text/number_text.h"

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

/// Text written straight into memory: room() makes room for a whole field at once, so
/// its bytes go in without a check each. The memory only grows, and clear() keeps it, so
/// a buffer written again and again allocates nothing once it has grown.
class TextBuffer {
public:
    /// At least `n` writable bytes at the end of the text; end_at() says how many were written.
    char* room(std::size_t n) {
        if (text_.size() - used_ < n) grow(n);
        return text_.data() + used_;
    }
    /// The text now ends at `end`, within the last room().
    void end_at(const char* end) { used_ = static_cast<std::size_t>(end - text_.data()); }
    void append(std::string_view text) {
        char* at = room(text.size());
        std::copy_n(text.data(), text.size(), at);
        used_ += text.size();
    }
    void push_back(char c) {
        *room(1) = c;
        ++used_;
    }
    std::string_view view() const { return {text_.data(), used_}; }
    std::size_t size() const { return used_; }
    bool empty() const { return used_ == 0; }
    void clear() { used_ = 0; }

private:
    void grow(std::size_t n);
    std::string text_;  ///< all of it writable; its first used_ bytes written
    std::size_t used_ = 0;
};

/// A number as JSON in nlohmann-json's own form ("500.0", "1e-05", null when not finite), as
/// its dump writes a document's numbers; the room it may fill.
inline constexpr std::size_t kLibraryNumberRoom = 64;
char* write_library_json_number(char* at, double value);

/// A text as a JSON string, as append_json_string writes it.
void append_json_string(TextBuffer& out, std::string_view text);

/// One CSV record (ending in CRLF) or one JSON object written cell by cell straight into
/// a buffer, without a list of cells: the bytes of append_csv_record or
/// append_json_object for the same cells. A sweep's points are written so.
class RecordWriter {
public:
    /// CSV without keys; JSON with the keys of json_keys, one a cell.
    RecordWriter(TextBuffer& out, const std::vector<std::string>* json_keys = nullptr);
    void add(const Cell& cell);
    /// A number cell: NaN and infinity as the empty cell.
    void add_number(double value) {
        char* at = next_field(kShortestDecimalRoom);
        if (!at) return;
        if (keys_ && !std::isfinite(value)) return out_.end_at(std::copy_n("null", 4, at));
        out_.end_at(write_shortest_decimal(at, value));
    }
    /// A text cell, guarded (CSV) or escaped (JSON) as add() guards and escapes it.
    void add_text(std::string_view text);
    /// A text of the program's own words: printable ASCII without a quote or a backslash,
    /// so that no output needs to escape it (CSV still quotes it when it holds a comma,
    /// and guards it as add_text does should it begin with = + - or @).
    void add_own_words(std::string_view text);
    void add_flag(bool value);
    /// The empty cell: nothing in CSV, null in JSON.
    void add_none();
    /// A value written as JSON by write(TextBuffer&): as it is in JSON, its JSON text in CSV.
    template <class Write>
    void add_json(Write write) {
        if (keys_) {
            if (!next_field(0)) return;
            write(out_);
            return;
        }
        TextBuffer json;
        write(json);
        add(Cell(JsonText{std::string(json.view())}));
    }
    /// Every result of a computed state, as result_cells gives them.
    void add_results(const SystemState& s);
    /// Ends the record: CRLF or the closing brace.
    void finish();

private:
    /// Writes the separator and the JSON key of the next field and returns room for
    /// `room` bytes after them; nullptr when JSON has no key left for it.
    char* next_field(std::size_t room) {
        if (keys_) return next_json_field(room);
        char* at = out_.room(room + 1);
        if (count_++) *at++ = ',';
        out_.end_at(at);
        return at;
    }
    char* next_json_field(std::size_t room);
    TextBuffer& out_;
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
