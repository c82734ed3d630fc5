#include "export/table_writers.h"

#include <cmath>

#include "export/result_fields.h"
#include "text/number_text.h"

Cell number_cell(double value) {
    if (!std::isfinite(value)) return std::monostate{};
    return value;
}

std::string csv_field(const Cell& cell) {
    if (const double* x = std::get_if<double>(&cell)) return shortest_decimal(*x);
    const std::string* text = std::get_if<std::string>(&cell);
    if (!text) return {};
    if (text->find_first_of(",\"\r\n") == std::string::npos) return *text;
    std::string quoted = "\"";
    for (char c : *text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

void write_csv_record(std::ostream& out, const std::vector<Cell>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) out << (i ? "," : "") << csv_field(cells[i]);
    out << "\r\n";
}

void write_csv_header(std::ostream& out, const std::vector<std::string>& names) {
    write_csv_record(out, std::vector<Cell>(names.begin(), names.end()));
}

nlohmann::ordered_json json_cell(const Cell& cell) {
    if (const double* x = std::get_if<double>(&cell)) return *x;
    if (const std::string* text = std::get_if<std::string>(&cell)) return *text;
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
    for (const ResultField& f : kResultFields)
        cells.push_back(f.text ? Cell(std::string(f.text(s))) : number_cell(f.number(s)));
    return cells;
}
