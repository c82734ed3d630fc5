#include "export/table_writers.h"

#include <algorithm>
#include <cmath>

#include "export/result_fields.h"
#include "text/number_text.h"
#include "text/printable_text.h"

namespace {

// A CSV text that goes out as it is (or only quoted for a comma).
bool csv_plain(std::string_view text) {
    return spreadsheet_text_unchanged(text) && text.find('"') == std::string_view::npos;
}

// A JSON text that is its own string between quotes.
bool json_plain(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7e && c != '"' && c != '\\'; });
}

// Every result of a computed state in output order, to `number` (the number fields) or
// `cell` (the others): the one walk result_cells and a record written cell by cell share.
template <class Number, class Other>
void each_result(const SystemState& s, Number number, Other cell) {
    for (const ResultField& f : kResultFields) {
        if (f.cell)
            cell(f.cell(s));
        else if (f.text)
            cell(Cell(std::string(f.text(s))));
        else
            number(f.number(s));
    }
}

}  // namespace

Cell number_cell(double value) {
    if (!std::isfinite(value)) return std::monostate{};
    return value;
}

void append_csv_field(std::string& out, const Cell& cell) {
    if (const double* x = std::get_if<double>(&cell)) return append_shortest_decimal(out, *x);
    if (const Flag* f = std::get_if<Flag>(&cell)) {
        out += f->value ? "true" : "false";
        return;
    }
    if (const JsonText* j = std::get_if<JsonText>(&cell)) return append_csv_field(out, j->text);
    const std::string* given = std::get_if<std::string>(&cell);
    if (!given) return;
    // A name may hold what a terminal takes as a command (`cat` of the file must not
    // obey it) or what a spreadsheet takes as a formula; nearly every field holds neither.
    const bool unchanged = spreadsheet_text_unchanged(*given);
    const std::string cleaned = unchanged ? std::string() : spreadsheet_text(*given);
    const std::string_view text = unchanged ? std::string_view(*given) : std::string_view(cleaned);
    const bool quoted = text.find_first_of(",\"") != std::string_view::npos;
    if (quoted) out += '"';
    if (!quoted) {
        out += text;
        return;
    }
    for (char c : text) out += c == '"' ? std::string_view("\"\"") : std::string_view(&c, 1);
    out += '"';
}

std::string csv_field(const Cell& cell) {
    std::string field;
    append_csv_field(field, cell);
    return field;
}

void append_csv_record(std::string& out, const std::vector<Cell>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) out += ',';
        append_csv_field(out, cells[i]);
    }
    out += "\r\n";
}

void write_csv_record(std::ostream& out, const std::vector<Cell>& cells) {
    std::string line;
    append_csv_record(line, cells);
    out << line;
}

std::vector<std::string> json_keys(const std::vector<std::string>& names) {
    std::vector<std::string> keys;
    keys.reserve(names.size());
    for (const std::string& n : names)
        keys.push_back(nlohmann::json(n).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ":");
    return keys;
}

void append_json_number(std::string& out, double value) {
    if (std::isfinite(value))
        append_shortest_decimal(out, value);
    else
        out += "null";
}

// Printable ASCII without a quote or a backslash is its own JSON text; anything else
// is escaped (and broken UTF-8 replaced) by the library.
void append_json_string(std::string& out, std::string_view text) {
    if (!json_plain(text)) {
        out += nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

namespace {

void append_json_cell(std::string& out, const Cell& cell) {
    if (const double* x = std::get_if<double>(&cell))
        append_json_number(out, *x);
    else if (const std::string* text = std::get_if<std::string>(&cell))
        append_json_string(out, *text);
    else if (const Flag* f = std::get_if<Flag>(&cell))
        out += f->value ? "true" : "false";
    else if (const JsonText* j = std::get_if<JsonText>(&cell))
        out += j->text;
    else
        out += "null";
}

}  // namespace

void append_json_object(std::string& out, const std::vector<std::string>& keys,
                        const std::vector<Cell>& cells) {
    out += '{';
    for (std::size_t i = 0; i < keys.size() && i < cells.size(); ++i) {
        if (i) out += ',';
        out += keys[i];
        append_json_cell(out, cells[i]);
    }
    out += '}';
}

void TextBuffer::grow(std::size_t n) { text_.resize(std::max(2 * text_.size(), used_ + n + 1024)); }

void append_json_string(TextBuffer& out, std::string_view text) {
    if (!json_plain(text)) {
        std::string escaped;
        append_json_string(escaped, text);
        return out.append(escaped);
    }
    char* at = out.room(text.size() + 2);
    *at++ = '"';
    at = std::copy_n(text.data(), text.size(), at);
    *at++ = '"';
    out.end_at(at);
}

char* write_library_json_number(char* at, double value) {
    if (!std::isfinite(value)) return std::copy_n("null", 4, at);
    return nlohmann::detail::to_chars(at, at + kLibraryNumberRoom, value);
}

RecordWriter::RecordWriter(TextBuffer& out, const std::vector<std::string>* json_keys)
    : out_(out), keys_(json_keys) {
    if (keys_) out_.push_back('{');
}

// JSON takes only as many cells as it has keys, as append_json_object does.
char* RecordWriter::next_json_field(std::size_t room) {
    if (count_ >= keys_->size()) return nullptr;
    const std::string& key = (*keys_)[count_];
    char* at = out_.room(room + key.size() + 1);
    if (count_++) *at++ = ',';
    at = std::copy_n(key.data(), key.size(), at);
    out_.end_at(at);
    return at;
}

void RecordWriter::add(const Cell& cell) {
    if (const double* x = std::get_if<double>(&cell)) return add_number(*x);
    if (const std::string* text = std::get_if<std::string>(&cell)) return add_text(*text);
    if (const Flag* f = std::get_if<Flag>(&cell)) return add_flag(f->value);
    if (std::holds_alternative<std::monostate>(cell)) return add_none();
    std::string field;
    if (keys_)
        append_json_cell(field, cell);
    else
        append_csv_field(field, cell);
    if (next_field(0)) out_.append(field);
}

void RecordWriter::add_text(std::string_view text) {
    const bool plain = keys_ ? json_plain(text) : csv_plain(text);
    if (plain) return add_own_words(text);
    std::string field;
    if (keys_)
        append_json_string(field, text);
    else
        append_csv_field(field, Cell(std::string(text)));
    if (next_field(0)) out_.append(field);
}

void RecordWriter::add_own_words(std::string_view text) {
    // Cheap to make sure of: a word that a spreadsheet would run is guarded after all.
    if (!keys_ && !text.empty() && std::string_view("=+-@").find(text.front()) != std::string_view::npos)
        return add_text(text);
    // A JSON string; a CSV field only where it holds a comma.
    const bool quoted = keys_ || text.find(',') != std::string_view::npos;
    char* at = next_field(text.size() + 2);
    if (!at) return;
    if (quoted) *at++ = '"';
    at = std::copy_n(text.data(), text.size(), at);
    if (quoted) *at++ = '"';
    out_.end_at(at);
}

void RecordWriter::add_flag(bool value) {
    char* at = next_field(5);
    if (!at) return;
    out_.end_at(value ? std::copy_n("true", 4, at) : std::copy_n("false", 5, at));
}

void RecordWriter::add_none() {
    char* at = next_field(4);
    if (!at) return;
    if (keys_) at = std::copy_n("null", 4, at);
    out_.end_at(at);
}

void RecordWriter::add_results(const SystemState& s) {
    each_result(s, [&](double v) { add_number(v); }, [&](const Cell& c) { add(c); });
}

void RecordWriter::finish() { out_.append(keys_ ? "}" : "\r\n"); }

void write_csv_header(std::ostream& out, const std::vector<std::string>& names) {
    write_csv_record(out, std::vector<Cell>(names.begin(), names.end()));
}

nlohmann::ordered_json json_cell(const Cell& cell) {
    if (const double* x = std::get_if<double>(&cell)) return *x;
    if (const std::string* text = std::get_if<std::string>(&cell)) return *text;
    if (const Flag* f = std::get_if<Flag>(&cell)) return f->value;
    if (const JsonText* j = std::get_if<JsonText>(&cell)) return nlohmann::ordered_json::parse(j->text);
    return nullptr;
}

nlohmann::ordered_json json_object(const std::vector<std::string>& names,
                                   const std::vector<Cell>& cells) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (std::size_t i = 0; i < names.size() && i < cells.size(); ++i)
        object[names[i]] = json_cell(cells[i]);
    return object;
}

std::vector<std::string> result_names() {
    std::vector<std::string> names;
    for (const ResultField& f : kResultFields) names.emplace_back(f.name);
    return names;
}

std::vector<Cell> result_cells(const SystemState& s) {
    std::vector<Cell> cells;
    cells.reserve(kResultFields.size());
    each_result(s, [&](double v) { cells.push_back(number_cell(v)); }, [&](Cell&& c) { cells.push_back(std::move(c)); });
    return cells;
}
