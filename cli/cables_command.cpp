// cables: the cable library, every figure with the documents it comes from.

#include <memory>
#include <sstream>

#include "cli/commands.h"
#include "export/table_writers.h"
#include "station/cables.h"
#include "text/number_text.h"

namespace {

Cell optional_cell(const std::optional<double>& value) {
    return value ? number_cell(*value) : Cell{};
}

nlohmann::ordered_json cables_json() {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Cable& c : kCables) {
        nlohmann::ordered_json loss = nlohmann::ordered_json::array();
        for (const LossPoint& p : c.loss) {
            const std::optional<double> floor = conductor_floor_db_per_100m(c, p.mhz);
            loss.push_back({{"mhz", p.mhz},
                            {"db_per_100m", p.db_per_100m},
                            {"conductor_floor_db_per_100m", json_cell(optional_cell(floor))},
                            {"below_conductor_floor", floor ? nlohmann::ordered_json(p.db_per_100m < *floor)
                                                            : nlohmann::ordered_json(nullptr)}});
        }
        list.push_back({{"type", c.name},
                        {"line", line_kind_name(c.kind)},
                        {"description", c.description},
                        {"zo_ohm", c.zo_ohm},
                        {"velocity", json_cell(optional_cell(c.velocity))},
                        {"conductor_mm", json_cell(optional_cell(c.conductor_mm))},
                        {"spacing_mm", json_cell(optional_cell(c.spacing_mm))},
                        {"loss", loss},
                        {"source", c.source}});
    }
    return list;
}

// One record per published attenuation figure, the cable's other figures repeated; a
// cable with none has one record with the loss fields empty.
std::string cables_csv() {
    std::ostringstream os;
    write_csv_header(os, {"type", "line", "zo_ohm", "velocity", "conductor_mm", "spacing_mm", "mhz",
                          "db_per_100m", "source", "conductor_floor_db_per_100m", "below_conductor_floor"});
    for (const Cable& c : kCables) {
        const auto record = [&](Cell mhz, Cell db, Cell floor, Cell below) {
            write_csv_record(os, {std::string(c.name), std::string(line_kind_name(c.kind)),
                                  number_cell(c.zo_ohm), optional_cell(c.velocity),
                                  optional_cell(c.conductor_mm), optional_cell(c.spacing_mm), mhz, db,
                                  std::string(c.source), floor, below});
        };
        for (const LossPoint& p : c.loss) {
            const std::optional<double> floor = conductor_floor_db_per_100m(c, p.mhz);
            Cell below;
            if (floor) below.emplace<Flag>(Flag{p.db_per_100m < *floor});
            record(number_cell(p.mhz), number_cell(p.db_per_100m), optional_cell(floor), std::move(below));
        }
        if (c.loss.empty()) record(Cell{}, Cell{}, Cell{}, Cell{});
    }
    return os.str();
}

std::string or_none(const std::optional<double>& value, const char* unit) {
    return value ? shortest_decimal(*value) + unit : "-";
}

std::string cables_text() {
    std::ostringstream os;
    os << "Cable library: a station names one as type = \"...\" in [coax] or [twinline].\n"
          "Matched loss in dB per 100 m at the frequencies its source gives; \"-\" is a figure\n"
          "no source gives, which the station file must then state itself.\n";
    for (const Cable& c : kCables) {
        os << "\n" << c.name << "  (" << line_kind_name(c.kind) << ") " << c.description << "\n"
           << "  Zo " << shortest_decimal(c.zo_ohm) << " ohm, velocity " << or_none(c.velocity, "")
           << ", " << (c.kind == LineKind::coax ? "inner " : "wire ") << or_none(c.conductor_mm, " mm");
        if (c.spacing_mm)
            os << ", spacing " << shortest_decimal(*c.spacing_mm) << " mm (Zo "
               << significant_text(two_wire_zo_ohm(*c.spacing_mm, *c.conductor_mm), 4)
               << " ohm from them in air; a station's is that times its velocity factor)";
        os << "\n  loss ";
        if (c.loss.empty()) os << "not published: the model's conductor loss\n";
        bool below = false;
        for (const LossPoint& p : c.loss) {
            const std::optional<double> floor = conductor_floor_db_per_100m(c, p.mhz);
            const bool under = floor && p.db_per_100m < *floor;
            below = below || under;
            os << significant_text(p.db_per_100m, 3) << " at " << shortest_decimal(p.mhz) << " MHz"
               << (under ? " (below its conductors' " + significant_text(*floor, 3) + ")" : "")
               << (&p == &c.loss.back() ? "\n" : ", ");
        }
        if (below)
            os << "  below the floor: its own conductors lose more by skin effect alone, so the chain uses that floor\n";
        os << "  source: " << c.source << "\n";
    }
    return os.str();
}

}  // namespace

void add_cables_command(CLI::App& app, CliIo& io) {
    auto format = std::make_shared<std::string>();
    CLI::App* sub = app.add_subcommand(
        "cables", "The cable library: Zo, velocity, conductor and matched loss, with sources");
    add_format_option(*sub, *format, {"text", "json", "csv"});
    sub->callback([format, &io] {
        if (*format == "json") io.out << cables_json().dump(2) << "\n";
        if (*format == "csv") io.out << cables_csv();
        if (*format == "text") io.out << cables_text();
    });
}
