#include "station/station.h"

#include <toml++/toml.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include "state/inputs.h"
#include "state/presets.h"
#include "station/cables.h"
#include "station/key_depth.h"
#include "models/tuner_network.h"
#include "text/printable_text.h"
#include "text/number_text.h"

namespace {

// The prompts of the two feed lines ask for zero when there is no line; the models
// still need a length, so the prompt's own limit stands in for it.
constexpr std::array<std::string_view, 2> kZeroMeansNoLine = {"coax.length_m",
                                                                "twinline.length_m"};

std::string_view table_of(std::string_view file_key) {
    return file_key.substr(0, file_key.find('.'));
}

std::string_view key_in_table(std::string_view file_key) {
    return file_key.substr(file_key.find('.') + 1);
}

/// The range an input's prompt states, as a message says it.
std::string range_text(const InputSpec& in) {
    const std::string low = shortest_decimal(in.lower);
    if (!in.upper) return "at least " + low;
    return "from " + low + " to " + shortest_decimal(*in.upper);
}

// The sweep keys may carry a value past the upper entry limit when they have no upper
// bound of their own (the frequency); such a value is kept, with a word of warning.
bool sweep_keys_pass_upper(const InputSpec& in) {
    return in.sweeps[0].down != 0 && !in.sweep_upper;
}

/// A number as TOML writes it, the values with no decimal form included: "inf", "-inf", "nan".
std::string number_as_read(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return shortest_decimal(value);
}

std::string at(std::string_view source, const toml::source_region& where) {
    std::ostringstream os;
    os << source << ':' << where.begin.line << ':' << where.begin.column;
    return os.str();
}

// The keys of [tuner], each an optional limit of the user's own tuner.
struct TunerKey {
    std::string_view key;
    std::optional<double> TunerSpec::*member;
};

constexpr TunerKey kTunerKeys[] = {
    {"coil_q", &TunerSpec::coil_q},
    {"capacitor_q", &TunerSpec::capacitor_q},
    {"inductor_uh_min", &TunerSpec::inductor_uh_min},
    {"inductor_uh_max", &TunerSpec::inductor_uh_max},
    {"capacitor_pf_min", &TunerSpec::capacitor_pf_min},
    {"capacitor_pf_max", &TunerSpec::capacitor_pf_max},
    {"voltage_max_v", &TunerSpec::voltage_max_v},
    {"current_max_a", &TunerSpec::current_max_a},
};

/// The inputs a line's type fills, by file key, and the figure of the cable for each.
struct TypeFill {
    std::string_view file_key;
    std::optional<double> (*figure)(const Cable&);
    std::string_view what;
};

constexpr TypeFill kTypeFills[] = {
    {"coax.zo_ohm", [](const Cable& c) { return std::optional<double>(c.zo_ohm); }, "Zo"},
    {"coax.velocity", [](const Cable& c) { return c.velocity; }, "velocity factor"},
    {"coax.inner_mm", [](const Cable& c) { return c.conductor_mm; }, "inner diameter"},
    {"twinline.zo_ohm", [](const Cable& c) { return std::optional<double>(c.zo_ohm); }, "Zo"},
    {"twinline.velocity", [](const Cable& c) { return c.velocity; }, "velocity factor"},
    {"twinline.wire_mm", [](const Cable& c) { return c.conductor_mm; }, "wire diameter"},
};

// A line at the length that stands for no line is written as the user gave it: 0.
bool is_no_line(const InputSpec& in, double value) {
    return value == in.lower &&
           std::find(kZeroMeansNoLine.begin(), kZeroMeansNoLine.end(), in.file_key) !=
               kZeroMeansNoLine.end();
}

std::string file_number(const InputSpec& in, double value) {
    if (is_no_line(in, value)) return "0.0";
    std::string number = shortest_decimal(value);
    // Written as a TOML float even when it has no fraction: 75.0, not 75.
    if (number.find_first_of(".e") == std::string::npos) number += ".0";
    return number;
}

/// A TOML float even without a fraction: 13.0, not 13.
std::string file_real(double value) {
    std::string number = shortest_decimal(value);
    return number.find_first_of(".e") == std::string::npos ? number + ".0" : number;
}

bool takes_type(std::string_view table) { return table == "coax" || table == "twinline"; }

// The keys of [dipole] beyond the inputs: how the wire hangs and where it is fed.
constexpr std::string_view kShapeKeys = "shape, apex_angle_deg, feed_offset";

bool read_shape_key(std::string_view key, const toml::node& node, const std::string& where,
                    Station& station) {
    DipoleGeometry& g = station.geometry;
    if (key == "shape") {
        const auto* text = node.as_string();
        const std::string said = text ? text->get() : std::string();
        if (said == "flat") g.shape = DipoleShape::Flat;
        else if (said == "inverted-v") g.shape = DipoleShape::InvertedV;
        else
            throw StationError(where + ": dipole.shape " + (text ? "\"" + said + "\"" : std::string("must be a string")) +
                               (text ? " is not a shape" : "") + " (shapes: \"flat\", \"inverted-v\")");
        return true;
    }
    const bool apex = key == "apex_angle_deg";
    if (!apex && key != "feed_offset") return false;
    const std::string name = "dipole." + std::string(key);
    double value = 0;
    if (const auto* f = node.as_floating_point()) value = f->get();
    else if (const auto* i = node.as_integer()) value = static_cast<double>(i->get());
    else throw StationError(where + ": " + name + " must be a number");
    const double low = apex ? kMinApexAngleDeg : 0;
    const double high = apex ? kMaxApexAngleDeg : kMaxFeedOffset;
    if (!std::isfinite(value) || value < low || value > high)
        throw StationError(where + ": " + name + " = " + shortest_decimal(value) + " is out of range (from " +
                           shortest_decimal(low) + " to " + shortest_decimal(high) +
                           (apex ? " degrees, the included angle between the legs)"
                                 : ", the feed's distance from the centre over the half-length)"));
    (apex ? g.apex_angle_deg : g.feed_offset) = value;
    return true;
}

void read_antenna(const toml::table& table, std::string_view source, Station& station) {
    for (auto&& [key, node] : table) {
        const std::string where = at(source, key.source());
        if (key.str() != "model")
            throw StationError(where + ": unknown key antenna." + std::string(key.str()) +
                               " (keys of [antenna]: model)");
        const auto* text = node.as_string();
        const std::string said = text ? text->get() : std::string();
        if (said == "nec") station.antenna_model = AntennaRequest::nec;
        else if (said == "model") station.antenna_model = AntennaRequest::model;
        else if (said == "auto") station.antenna_model = AntennaRequest::automatic;
        else
            throw StationError(where + ": antenna.model " + (text ? "\"" + said + "\" is not a model" : std::string("must be a string")) +
                               " (models: \"auto\", NEC-2 where nec2c is installed, else ours; \"model\", our "
                               "dipole model; \"nec\", NEC-2)");
    }
}

std::string& type_of(Station& station, std::string_view table) {
    return table == "coax" ? station.coax_type : station.twinline_type;
}

std::string known_keys_of(std::string_view table) {
    std::string keys;
    for (const InputSpec& in : kInputs)
        if (table_of(in.file_key) == table)
            keys += (keys.empty() ? "" : ", ") + std::string(key_in_table(in.file_key));
    if (table == "dipole") return keys + ", " + std::string(kShapeKeys);
    if (table == "twinline") keys += ", spacing_mm";
    if (table == "ground") keys += ", relative_permittivity";
    return takes_type(table) ? keys + ", type" : keys;
}

std::string known_tables() {
    std::string tables;
    for (const InputSpec& in : kInputs) {
        const std::string t(table_of(in.file_key));
        if (tables.find("[" + t + "]") == std::string::npos)
            tables += (tables.empty() ? "" : ", ") + ("[" + t + "]");
    }
    return tables + ", [tuner], [antenna]";
}

bool is_input_table(std::string_view name) {
    return std::any_of(kInputs.begin(), kInputs.end(),
                       [&](const InputSpec& in) { return table_of(in.file_key) == name; });
}

void read_name(const toml::node& node, std::string_view source, Station& station) {
    const auto* text = node.as_string();
    if (!text) throw StationError(at(source, node.source()) + ": name must be a string");
    station.name = text->get();
}

double number_of(const toml::node& node, std::string_view key, std::string_view where) {
    if (const auto* f = node.as_floating_point()) return f->get();
    if (const auto* i = node.as_integer()) return static_cast<double>(i->get());
    throw StationError(std::string(where) + ": " + std::string(key) + " must be a number");
}

bool explicit_input(const Station& station, std::size_t index) {
    return station.origin[index] == InputOrigin::file || station.origin[index] == InputOrigin::set;
}

// `type = "RG-213"`: a cable of the library, of the kind the table is.
const Cable& library_cable(std::string_view table, std::string_view name, const std::string& where) {
    const LineKind kind = table == "coax" ? LineKind::coax : LineKind::twinline;
    const std::string key = std::string(table) + ".type";
    const Cable* cable = find_cable(name);
    const std::string known = " (known: " + known_cable_names(kind) + ")";
    if (!cable)
        throw StationError(where + ": " + key + " \"" + std::string(name) +
                           "\" is not in the cable library" + known);
    if (cable->kind != kind)
        throw StationError(where + ": " + key + " \"" + std::string(name) + "\" is a " +
                           (cable->kind == LineKind::coax ? "coaxial cable" : "balanced line") +
                           ", not for [" + std::string(table) + "]" + known);
    return *cable;
}

void read_type(const toml::node& node, std::string_view table, const std::string& where,
               Station& station) {
    const auto* text = node.as_string();
    if (!text)
        throw StationError(where + ": " + std::string(table) + ".type must be a string, as \"RG-213\"");
    type_of(station, table) = library_cable(table, text->get(), where).name;
}

// Each input of the line in `table` that its type gives and nothing explicit states.
void fill_from_type(Station& station, std::string_view table, std::string_view where) {
    const std::string& type = type_of(station, table);
    if (type.empty()) return;
    for (const TypeFill& fill : kTypeFills) {
        if (table_of(fill.file_key) != table) continue;
        const InputSpec* in = find_input(fill.file_key);
        const auto index = static_cast<std::size_t>(in - kInputs.data());
        if (explicit_input(station, index)) continue;
        const std::optional<double> figure = fill.figure(*find_cable(type));
        if (!figure)
            throw StationError(std::string(where) + ": missing " + std::string(fill.file_key) +
                               " (" + type + " has no published " + std::string(fill.what) + ")");
        station.inputs.*in->member = *figure;
        station.origin[index] = InputOrigin::type;
    }
}

// [tuner] network: the one key that is a name, not a number.
constexpr std::string_view kNetworkKey = "network";

TunerNetwork network_of(const toml::node& node, const std::string& name, const std::string& where) {
    const auto* text = node.as_string();
    const std::optional<TunerNetwork> network = text ? network_by_name(text->get()) : std::nullopt;
    if (!network)
        throw StationError(where + ": " + name + " must be one of \"any-l\", \"lc\", \"cl\", \"t\", \"pi\"" +
                           (text ? ", not \"" + printable_text(text->get()) + "\"" : std::string()));
    return *network;
}

void read_tuner(const toml::table& table, std::string_view source, Station& station) {
    TunerSpec tuner;
    for (auto&& [key, node] : table) {
        const std::string where = at(source, key.source());
        const std::string name = "tuner." + std::string(key.str());
        if (key.str() == kNetworkKey) {
            tuner.network = network_of(node, name, where);
            continue;
        }
        const TunerKey* found = nullptr;
        std::string keys(kNetworkKey);
        for (const TunerKey& k : kTunerKeys) {
            if (k.key == key.str()) found = &k;
            keys += ", " + std::string(k.key);
        }
        if (!found) throw StationError(where + ": unknown key " + name + " (keys of [tuner]: " + keys + ")");
        const double value = number_of(node, name, where);
        if (!std::isfinite(value) || !(value > 0))
            throw StationError(where + ": " + name + " = " + number_as_read(value) +
                               " must be a number above 0");
        tuner.*found->member = value;
    }
    if (tuner.capacitor_pf_min && tuner.capacitor_pf_max &&
        *tuner.capacitor_pf_min > *tuner.capacitor_pf_max)
        throw StationError(std::string(source) + ": tuner.capacitor_pf_min " +
                           shortest_decimal(*tuner.capacitor_pf_min) + " is above tuner.capacitor_pf_max " +
                           shortest_decimal(*tuner.capacitor_pf_max));
    if (tuner.inductor_uh_min && tuner.inductor_uh_max && *tuner.inductor_uh_min > *tuner.inductor_uh_max)
        throw StationError(std::string(source) + ": tuner.inductor_uh_min " +
                           shortest_decimal(*tuner.inductor_uh_min) + " is above tuner.inductor_uh_max " +
                           shortest_decimal(*tuner.inductor_uh_max));
    station.tuner = tuner;
}

void write_tuner(std::ostream& os, const TunerSpec& tuner) {
    os << "\n[tuner]\n";
    if (tuner.network != TunerNetwork::any_l)
        os << kNetworkKey << " = \"" << network_name(tuner.network) << "\"\n";
    for (const TunerKey& k : kTunerKeys) {
        if (!(tuner.*k.member)) continue;
        std::string number = shortest_decimal(*(tuner.*k.member));
        if (number.find_first_of(".e") == std::string::npos) number += ".0";
        os << k.key << " = " << number << "\n";
    }
}

double soil_permittivity(const toml::node& node, const std::string& where) {
    const double value = number_of(node, "ground.relative_permittivity", where);
    if (!std::isfinite(value) || value < kMinSoilPermittivity || value > kMaxSoilPermittivity)
        throw StationError(where + ": ground.relative_permittivity = " + number_as_read(value) +
                           " is out of range (from " + shortest_decimal(kMinSoilPermittivity) + " to " +
                           shortest_decimal(kMaxSoilPermittivity) + ")");
    return value;
}

void read_table(const toml::table& table, std::string_view name, std::string_view source,
                Station& station, std::vector<std::string>& warnings, bool& seen_apex) {
    for (auto&& [key, node] : table) {
        const std::string file_key = std::string(name) + "." + std::string(key.str());
        const InputSpec* in = find_input(file_key);
        const std::string where = at(source, key.source());
        if (key.str() == "type" && takes_type(name)) {
            read_type(node, name, where, station);
            continue;
        }
        if (name == "dipole" && read_shape_key(key.str(), node, where, station)) {
            if (key.str() == "apex_angle_deg") seen_apex = true;
            continue;
        }
        if (name == "ground" && key.str() == "relative_permittivity") {
            station.soil_permittivity = soil_permittivity(node, where);
            continue;
        }
        if (name == "twinline" && key.str() == "spacing_mm") {
            const double value = number_of(node, "twinline.spacing_mm", where);
            if (!std::isfinite(value) || !(value > 0))
                throw StationError(where + ": twinline.spacing_mm = " + shortest_decimal(value) +
                                   " must be a number above 0");
            station.twinline_spacing_mm = value;
            continue;
        }
        if (!in)
            throw StationError(where + ": unknown key " + file_key + " (keys of [" +
                               std::string(name) + "]: " + known_keys_of(name) + ")");
        const double value = number_of(node, file_key, where);
        station.inputs.*in->member = checked_input(file_key, value, where, warnings);
        station.origin[static_cast<std::size_t>(in - kInputs.data())] = InputOrigin::file;
    }
}

// The included angle belongs to an inverted V, and an inverted V needs one.
void check_shape(const Station& station, bool seen_apex, std::string_view source) {
    const bool v = station.geometry.shape == DipoleShape::InvertedV;
    if (v && !seen_apex)
        throw StationError(std::string(source) + ": dipole.shape = \"inverted-v\" needs " +
                           "dipole.apex_angle_deg, the included angle between the legs");
    if (!v && seen_apex)
        throw StationError(std::string(source) + ": dipole.apex_angle_deg is for dipole.shape = " +
                           "\"inverted-v\"; this dipole is flat");
}

// A station file is a few hundred bytes; a device or a stray large file is refused
// before it can fill the memory.
constexpr std::size_t kLargestStationFile = 1 << 20;

// POSIX reads, so that a folder or an unreadable file is named with its reason.
std::string read_whole_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw FileError(path + ": cannot read: " + std::strerror(errno));
    std::string text;
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            throw FileError(path + ": cannot read: " + std::strerror(err));
        }
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > kLargestStationFile) {
            ::close(fd);
            throw StationError(path + ": not a station file: larger than 1 MiB");
        }
    }
    ::close(fd);
    return text;
}

}  // namespace

Station preset_station(std::string_view name) {
    Station station;
    if (name == "g5rv")
        G5RV(station.inputs);
    else if (name == "160m")
        TOPBAND(station.inputs);
    else
        throw StationError("unknown preset '" + std::string(name) + "' (presets: g5rv, 160m)");
    station.antenna_model = AntennaRequest::model;
    station.as_read = station.inputs;
    return station;
}

double checked_input(std::string_view key, double value, std::string_view where,
                     std::vector<std::string>& warnings) {
    const InputSpec* in = find_input(key);
    if (!in) throw StationError(std::string(where) + ": unknown key " + std::string(key));
    const std::string said = std::string(where) + ": " + std::string(key) + " = ";
    if (!std::isfinite(value)) throw StationError(said + number_as_read(value) + " is not a finite number");
    const bool no_line = value == 0 && std::find(kZeroMeansNoLine.begin(), kZeroMeansNoLine.end(),
                                                 key) != kZeroMeansNoLine.end();
    if (no_line) return in->lower;
    if (within_entry_limits(*in, value)) return value;
    if (in->upper && value > *in->upper && sweep_keys_pass_upper(*in)) {
        warnings.push_back(said + shortest_decimal(value) + " is above " +
                           shortest_decimal(*in->upper) + " " + std::string(in->unit) +
                           "; the models are meant for " + shortest_decimal(in->lower) + " to " +
                           shortest_decimal(*in->upper) + " " + std::string(in->unit));
        return value;
    }
    throw StationError(said + shortest_decimal(value) + " is out of range (" + range_text(*in) +
                       (in->unit.empty() ? "" : " " + std::string(in->unit)) + ")");
}

Station parse_station(std::string_view text, std::string_view source,
                      std::vector<std::string>& warnings) {
    refuse_deep_keys(text, source);
    toml::table doc;
    try {
        doc = toml::parse(text, source);
    } catch (const toml::parse_error& e) {
        throw StationError(at(source, e.source()) + ": " + std::string(e.description()));
    }
    Station station;
    bool seen_apex = false;
    for (auto&& [key, node] : doc) {
        const std::string name(key.str());
        if (name == "name") {
            read_name(node, source, station);
            continue;
        }
        const toml::table* table = node.as_table();
        if (table && name == "tuner") {
            read_tuner(*table, source, station);
            continue;
        }
        if (table && name == "antenna") {
            read_antenna(*table, source, station);
            continue;
        }
        if (!table || !is_input_table(name))
            throw StationError(at(source, key.source()) + ": unknown " +
                               (table ? "table [" + name + "]" : "key " + name) +
                               " (tables: " + known_tables() + "; top-level key: name)");
        read_table(*table, name, source, station, warnings, seen_apex);
    }
    check_shape(station, seen_apex, source);
    fill_from_type(station, "coax", source);
    fill_from_type(station, "twinline", source);
    settle_twinline(station, std::string(source));
    for (std::size_t i = 0; i < kInputs.size(); ++i)
        if (station.origin[i] == InputOrigin::built_in)
            throw StationError(std::string(source) + ": missing " +
                               std::string(kInputs[i].file_key));
    station.file_text = text;
    station.as_read = station.inputs;
    station.coax_type_as_read = station.coax_type;
    station.twinline_type_as_read = station.twinline_type;
    station.twinline_spacing_as_read = station.twinline_spacing_mm;
    return station;
}

Station read_station_file(const std::string& path, std::vector<std::string>& warnings) {
    return parse_station(read_whole_file(path), path, warnings);
}

namespace {

// Only what differs from the level, centre-fed wire, so a plain station stays as it was.
void write_shape(std::ostream& os, const DipoleGeometry& g) {
    const auto real = [](double v) {
        std::string number = shortest_decimal(v);
        return number.find_first_of(".e") == std::string::npos ? number + ".0" : number;
    };
    if (g.shape != DipoleShape::Flat)
        os << "shape = \"" << shape_name(g.shape) << "\"\napex_angle_deg = " << real(g.apex_angle_deg)
           << "\n";
    if (g.feed_offset != 0) os << "feed_offset = " << real(g.feed_offset) << "\n";
}

}  // namespace

void set_line_type(Station& station, std::string_view table, std::string_view name,
                   const std::string& where) {
    type_of(station, table) = library_cable(table, name, where).name;
    fill_from_type(station, table, where);
    settle_twinline(station, where);
}

void settle_twinline(Station& station, const std::string& where) {
    constexpr auto zo = static_cast<std::size_t>(input_index(&SystemState::ZO2));
    const Cable* type = station.twinline_type.empty() ? nullptr : find_cable(station.twinline_type);
    std::optional<double> spacing = station.twinline_spacing_mm;
    if (spacing && explicit_input(station, zo))
        throw StationError(where + ": twinline.spacing_mm and twinline.zo_ohm are both given: "
                           "give one (the Zo follows from the wire and the spacing)");
    if (!spacing && type && type->spacing_mm && !explicit_input(station, zo)) spacing = type->spacing_mm;
    if (!spacing) return;
    const double wire = station.inputs.D2;
    if (!(*spacing > wire))
        throw StationError(where + ": twinline.spacing_mm = " + shortest_decimal(*spacing) +
                           " must be above twinline.wire_mm = " + shortest_decimal(wire) +
                           " (the spacing is centre to centre)");
    const double z = two_wire_zo_ohm(*spacing, wire);
    if (!within_entry_limits(kInputs[zo], z))
        throw StationError(where + ": twinline.spacing_mm = " + shortest_decimal(*spacing) +
                           " with twinline.wire_mm = " + shortest_decimal(wire) + " gives Zo " +
                           fixed_text(z, 2) + " ohm, below the " + shortest_decimal(kInputs[zo].lower) +
                           " ohm the twin line takes");
    station.inputs.ZO2 = z;
    station.origin[zo] = InputOrigin::type;  // follows the geometry; never written
}

double spacing_to_write(const Station& station) {
    const double spacing = station.twinline_spacing_mm.value_or(0);
    if (station.twinline_spacing_as_read && *station.twinline_spacing_as_read == spacing &&
        station.inputs.ZO2 == station.as_read.ZO2 && station.inputs.D2 == station.as_read.D2)
        return spacing;
    return station.inputs.D2 * std::cosh(station.inputs.ZO2 / 120);
}

std::string station_toml(const Station& station) {
    std::ostringstream os;
    if (!station.name.empty()) os << "name = " << toml::value<std::string>(station.name) << "\n";
    std::string_view table;
    for (const InputSpec& in : kInputs) {
        if (table_of(in.file_key) != table) {
            table = table_of(in.file_key);
            os << (os.tellp() > 0 ? "\n" : "") << "[" << table << "]\n";
            if (takes_type(table)) {
                const std::string& type = table == "coax" ? station.coax_type : station.twinline_type;
                if (!type.empty()) os << "type = " << toml::value<std::string>(type) << "\n";
            }
            if (table == "dipole") write_shape(os, station.geometry);
        }
        const auto index = static_cast<std::size_t>(&in - kInputs.data());
        const bool geometry_zo = in.member == &SystemState::ZO2 && station.twinline_spacing_mm;
        if (station.origin[index] != InputOrigin::type && !geometry_zo)  // else its type says it
            os << key_in_table(in.file_key) << " = " << file_number(in, station.inputs.*in.member)
               << "\n";
        if (in.member == &SystemState::D2 && station.twinline_spacing_mm)
            os << "spacing_mm = " << shortest_decimal(spacing_to_write(station)) << "\n";
        if (in.member == &SystemState::GRND && station.soil_permittivity)
            os << "relative_permittivity = " << file_real(*station.soil_permittivity) << "\n";
    }
    if (station.tuner) write_tuner(os, *station.tuner);
    if (station.antenna_model)
        os << "\n[antenna]\nmodel = \"" << antenna_request_name(*station.antenna_model) << "\"\n";
    return os.str();
}
