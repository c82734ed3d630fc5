#include "station/station.h"

#include <toml++/toml.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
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
#include "analysis/frequency_points.h"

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
    // A table made from a listed part's keys (after --set) has no place in a file.
    if (where.begin.line == 0) return std::string(source);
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
    {"capacitor_voltage_peak_max_v", &TunerSpec::capacitor_voltage_peak_max_v},
    {"c1_voltage_peak_max_v", &TunerSpec::c1_voltage_peak_max_v},
    {"c2_voltage_peak_max_v", &TunerSpec::c2_voltage_peak_max_v},
    {"coil_current_max_a", &TunerSpec::coil_current_max_a},
    {"coil_dissipation_max_w", &TunerSpec::coil_dissipation_max_w},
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

void read_shape(const toml::node& node, const std::string& where, Station& station) {
    const auto* text = node.as_string();
    const std::string said = text ? text->get() : std::string();
    if (said == "flat") station.geometry.shape = DipoleShape::Flat;
    else if (said == "inverted-v") station.geometry.shape = DipoleShape::InvertedV;
    else
        throw StationError(where + ": dipole.shape " +
                           (text ? "\"" + printable_text(said) + "\"" : std::string("must be a string")) +
                           (text ? " is not a shape" : "") + " (shapes: \"flat\", \"inverted-v\")");
}

/// The range of dipole.apex_angle_deg or dipole.feed_offset, as a message says it.
std::string geometry_range(bool apex) {
    return "from " + shortest_decimal(apex ? kMinApexAngleDeg : 0) + " to " +
           shortest_decimal(apex ? kMaxApexAngleDeg : kMaxFeedOffset) +
           (apex ? " degrees, the included angle between the legs"
                 : ", the feed's distance from the centre over the half-length");
}

bool within_geometry(bool apex, double value) {
    return std::isfinite(value) && value >= (apex ? kMinApexAngleDeg : 0) &&
           value <= (apex ? kMaxApexAngleDeg : kMaxFeedOffset);
}

double number_of(const toml::node& node, std::string_view key, std::string_view where);

void read_geometry_number(bool apex, const toml::node& node, const std::string& where, Station& station,
                          InputOrigin origin) {
    const std::string name = apex ? "dipole.apex_angle_deg" : "dipole.feed_offset";
    const double value = number_of(node, name, where);
    if (!within_geometry(apex, value))
        throw StationError(where + ": " + name + " = " + number_as_read(value) + " is out of range (" +
                           geometry_range(apex) + ")");
    (apex ? station.geometry.apex_angle_deg : station.geometry.feed_offset) = value;
    if (apex) station.apex_origin = origin;
}

void read_antenna_model(const toml::node& node, const std::string& where, Station& station) {
    const auto* text = node.as_string();
    const std::string said = text ? text->get() : std::string();
    if (said == "nec") station.antenna_model = AntennaRequest::nec;
    else if (said == "model") station.antenna_model = AntennaRequest::model;
    else if (said == "auto") station.antenna_model = AntennaRequest::automatic;
    else
        throw StationError(where + ": antenna.model " +
                           (text ? "\"" + printable_text(said) + "\" is not a model" : std::string("must be a string")) +
                           " (models: \"auto\", NEC-2 where nec2c is installed, else ours; \"model\", our "
                           "dipole model; \"nec\", NEC-2)");
}

std::string& type_of(Station& station, std::string_view table) {
    return table == "coax" ? station.coax_type : station.twinline_type;
}

std::string known_keys_of(std::string_view table) {
    std::string keys;
    for (const StationKey& k : station_keys())
        if (table_of(k.name) == table) keys += (keys.empty() ? "" : ", ") + std::string(key_in_table(k.name));
    return keys;
}

std::string known_tables() {
    std::string tables;
    for (const StationKey& k : station_keys()) {
        const std::string t = "[" + std::string(table_of(k.name)) + "]";
        if (tables.find(t) == std::string::npos) tables += (tables.empty() ? "" : ", ") + t;
    }
    return tables + ", [[part]]";
}

bool is_station_table(std::string_view name) {
    return std::any_of(station_keys().begin(), station_keys().end(),
                       [&](const StationKey& k) { return table_of(k.name) == name; });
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

void read_tuner_number(const TunerKey& k, const toml::node& node, const std::string& where, Station& station) {
    const std::string name = "tuner." + std::string(k.key);
    const double value = number_of(node, name, where);
    if (!std::isfinite(value) || !(value > 0))
        throw StationError(where + ": " + name + " = " + number_as_read(value) + " must be a number above 0");
    if (!station.tuner) station.tuner.emplace();
    (*station.tuner).*k.member = value;
}

// The limits of one tuner, once all its keys are known (the file's and the options').
void check_tuner(const Station& station, const std::string& where) {
    if (!station.tuner) return;
    const TunerSpec& tuner = *station.tuner;
    if (tuner.capacitor_pf_min && tuner.capacitor_pf_max &&
        *tuner.capacitor_pf_min > *tuner.capacitor_pf_max)
        throw StationError(where + ": tuner.capacitor_pf_min " +
                           shortest_decimal(*tuner.capacitor_pf_min) + " is above tuner.capacitor_pf_max " +
                           shortest_decimal(*tuner.capacitor_pf_max));
    if (tuner.inductor_uh_min && tuner.inductor_uh_max && *tuner.inductor_uh_min > *tuner.inductor_uh_max)
        throw StationError(where + ": tuner.inductor_uh_min " +
                           shortest_decimal(*tuner.inductor_uh_min) + " is above tuner.inductor_uh_max " +
                           shortest_decimal(*tuner.inductor_uh_max));
    // C1 and C2 are the two capacitors of a T or pi; an L's one capacitor is rated by
    // capacitor_voltage_peak_max_v.
    const bool two_capacitors = tuner.network == TunerNetwork::t || tuner.network == TunerNetwork::pi;
    for (const auto& [key, given] : {std::pair{"c1_voltage_peak_max_v", bool(tuner.c1_voltage_peak_max_v)},
                                     std::pair{"c2_voltage_peak_max_v", bool(tuner.c2_voltage_peak_max_v)}})
        if (given && !two_capacitors)
            throw StationError(where + ": tuner." + key + " rates a capacitor of a t or pi network, not of " +
                               std::string(network_name(tuner.network)) + " (use capacitor_voltage_peak_max_v)");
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

void read_key(const StationKey& k, const toml::node& node, const std::string& where, Station& station,
              std::vector<std::string>& warnings, InputOrigin origin) {
    const std::string_view table = table_of(k.name);
    switch (k.kind) {
    case KeyKind::input: {
        const InputSpec& in = kInputs[k.index];
        const double value = number_of(node, in.file_key, where);
        station.inputs.*in.member = checked_input(in.file_key, value, where, warnings);
        station.origin[k.index] = origin;
        return;
    }
    case KeyKind::line_type: read_type(node, table, where, station); return;
    case KeyKind::spacing: {
        const double value = number_of(node, "twinline.spacing_mm", where);
        if (!std::isfinite(value) || !(value > 0))
            throw StationError(where + ": twinline.spacing_mm = " + number_as_read(value) +
                               " must be a number above 0");
        station.twinline_spacing_mm = value;
        return;
    }
    case KeyKind::shape:
        read_shape(node, where, station);
        station.shape_origin = origin;
        return;
    case KeyKind::geometry_number: read_geometry_number(k.index == 0, node, where, station, origin); return;
    case KeyKind::antenna_model: read_antenna_model(node, where, station); return;
    case KeyKind::tuner_network:
        if (!station.tuner) station.tuner.emplace();
        station.tuner->network = network_of(node, k.name, where);
        return;
    case KeyKind::tuner_number: read_tuner_number(kTunerKeys[k.index], node, where, station); return;
    case KeyKind::soil_permittivity: station.soil_permittivity = soil_permittivity(node, where); return;
    }
}

void read_table(const toml::table& table, std::string_view name, std::string_view source,
                Station& station, std::vector<std::string>& warnings) {
    if (name == "tuner" && !station.tuner) station.tuner.emplace();  // an empty [tuner] is a tuner
    for (auto&& [key, node] : table) {
        const std::string file_key = std::string(name) + "." + std::string(key.str());
        const StationKey* k = find_station_key(file_key);
        const std::string where = at(source, key.source());
        if (!k)
            throw StationError(where + ": unknown key " + printable_text(file_key) + " (keys of [" +
                               std::string(name) + "]: " + known_keys_of(name) + ")");
        read_key(*k, node, where, station, warnings, InputOrigin::file);
    }
}

// The included angle belongs to an inverted V, and an inverted V needs one. A dipole
// made flat by an option loses the angle with its V shape (the file's, or an option's
// meant for the V stations of --each dipole.shape=flat,inverted-v).
void check_shape(Station& station, const std::string& where) {
    const bool v = station.geometry.shape == DipoleShape::InvertedV;
    if (v && station.apex_origin == InputOrigin::built_in)
        throw StationError(where + ": dipole.shape = \"inverted-v\" needs " +
                           "dipole.apex_angle_deg, the included angle between the legs");
    if (v || station.apex_origin == InputOrigin::built_in) return;
    if (station.shape_origin != InputOrigin::set)
        throw StationError(where + ": dipole.apex_angle_deg is for dipole.shape = " +
                           "\"inverted-v\"; this dipole is flat");
    station.geometry.apex_angle_deg = DipoleGeometry{}.apex_angle_deg;
    station.apex_origin = InputOrigin::built_in;
}

/// Where each line's type was given by an option ("--set coax.type=RG-58"), by table.
using TypeWhere = std::map<std::string, std::string, std::less<>>;

// What holds between keys, checked once every key is in: the file's and the options'.
void settle_station(Station& station, const std::string& where, bool whole, const TypeWhere& types = {}) {
    check_shape(station, where);
    check_tuner(station, where);
    for (const std::string_view table : {"coax", "twinline"}) {
        const auto said = types.find(table);
        fill_from_type(station, table, said == types.end() ? where : said->second);
    }
    // A file's twin line without its velocity factor has no Zo to follow from its
    // spacing; the missing key is said instead.
    const bool velocity_missing =
        station.origin[static_cast<std::size_t>(input_index(&SystemState::V2))] == InputOrigin::built_in;
    if (!(whole && velocity_missing)) settle_twinline(station, where);
    if (!whole) return;
    const bool zo_by_spacing = station.twinline_spacing_mm ||
                               (!station.twinline_type.empty() && find_cable(station.twinline_type)->spacing_mm);
    for (std::size_t i = 0; i < kInputs.size(); ++i)
        if (station.origin[i] == InputOrigin::built_in &&
            !(zo_by_spacing && kInputs[i].member == &SystemState::ZO2))  // it waits for the velocity
            throw StationError(where + ": missing " + std::string(kInputs[i].file_key));
}

/// How messages name the options beside a station: "--set", "--each", "--set/--each".
std::string options_named(std::span<const StationOverride> overrides) {
    std::vector<std::string> names;
    for (const StationOverride& o : overrides)
        if (std::find(names.begin(), names.end(), o.option) == names.end()) names.push_back(o.option);
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : "/") + n;
    return text;
}

// A listed station has no classic coax, balun, twin line or tuner to set.
void refuse_classic_key(const Station& station, const StationOverride& o) {
    if (!is_listed(station)) return;
    const std::string_view table = table_of(o.key);
    if (table == "coax" || table == "balun" || table == "twinline" || table == "tuner")
        throw StationError(o.option + " " + printable_text(o.key) + ": this station lists its parts; set a part's key "
                           "by its name, as " + station.parts.front().name + "." +
                           std::string(o.key.substr(o.key.find('.') + 1)));
}

TypeWhere apply_each(Station& station, std::span<const StationOverride> overrides,
                     std::vector<std::string>& warnings) {
    TypeWhere types;
    for (const StationOverride& o : overrides) {
        if (set_part_key(station, o.key, o.value, o.option, warnings)) continue;
        refuse_classic_key(station, o);
        set_station_key(station, o, warnings);
        if (const StationKey* k = find_station_key(o.key); k && k->kind == KeyKind::line_type)
            types[std::string(table_of(k->name))] = o.option + " " + o.key + "=" + o.value;
    }
    return types;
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


// [balun] with a model or a core beside its ratio: a lossy balun, not the classic one.
bool balun_model_keys(const toml::table& table) {
    for (auto&& [key, node] : table) {
        if (key.str() == "ratio") continue;
        if (key.str() == "balun" && node.as_string() && node.as_string()->get() == "ideal") continue;
        return true;
    }
    return false;
}

PartEntry entry_of_table(std::string kind, std::string name, const toml::table* table, std::string_view source) {
    PartEntry e{std::move(kind), std::move(name), {}};
    if (!table) return e;
    std::vector<std::pair<toml::source_position, PartValue>> keys;
    for (auto&& [key, value] : *table) {
        const std::string k(key.str());
        if (const auto* f = value.as_floating_point()) keys.push_back({key.source().begin, {k, f->get()}});
        else if (const auto* i = value.as_integer())
            keys.push_back({key.source().begin, {k, static_cast<long long>(i->get())}});
        else if (const auto* t = value.as_string()) keys.push_back({key.source().begin, {k, t->get()}});
        else throw StationError(at(source, key.source()) + ": " + e.kind + "." + k + " must be a number or a string");
    }
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
        return a.first.line != b.first.line ? a.first.line < b.first.line : a.first.column < b.first.column;
    });
    for (auto& [where, v] : keys) e.keys.push_back(std::move(v));
    return e;
}

// The classic sections as the list they are: tuner, coax, balun, twin line.
std::vector<PartEntry> classic_list(const toml::table& doc, std::string_view source) {
    std::vector<PartEntry> list;
    for (const char* kind : {"tuner", "coax", "balun", "twinline"})
        list.push_back(entry_of_table(kind, kind, doc.get_as<toml::table>(kind), source));
    return list;
}

// ---- The chain as a list of parts ---------------------------------------------------

// Each kind's keys beyond kind and name, in the order a station file writes them.
constexpr std::string_view kCoaxPartKeys = "type, length_m, zo_ohm, inner_mm, velocity";
constexpr std::string_view kTwinPartKeys = "type, length_m, zo_ohm, wire_mm, velocity, spacing_mm";
constexpr std::string_view kBalunPartKeys =
    "ratio, balun, core, size, stack, turns, winding_zo_ohm, winding_velocity, winding_wire_mm";
constexpr std::string_view kChokePartKeys = "core, size, stack, turns, type, length_m, zo_ohm, inner_mm, velocity";
constexpr std::string_view kCoreKeys[] = {"core", "size", "stack", "turns"};
constexpr std::string_view kNameKeys[] = {"type", "balun", "core", "size", "network"};
constexpr std::string_view kKindList = "\"tuner\", \"coax\", \"twinline\", \"balun\", \"choke\"";

std::string_view part_keys_of(PartKind kind) {
    switch (kind) {
        case PartKind::coax: return kCoaxPartKeys;
        case PartKind::twinline: return kTwinPartKeys;
        case PartKind::balun: return kBalunPartKeys;
        case PartKind::choke: return kChokePartKeys;
        case PartKind::tuner: break;
    }
    // A tuner part takes every key of [tuner], its ratings among them.
    static const std::string tuner_keys = [] {
        std::string keys = "network";
        for (const TunerKey& k : kTunerKeys) keys += ", " + std::string(k.key);
        return keys;
    }();
    return tuner_keys;
}

bool is_core_key(std::string_view key) {
    return std::find(std::begin(kCoreKeys), std::end(kCoreKeys), key) != std::end(kCoreKeys);
}

bool is_name_key(std::string_view key) {
    return std::find(std::begin(kNameKeys), std::end(kNameKeys), key) != std::end(kNameKeys);
}

toml::table entry_table(const PartEntry& e, bool (*keep)(std::string_view) = nullptr) {
    toml::table t;
    for (const PartValue& v : e.keys) {
        if (keep && !keep(v.key)) continue;
        if (const auto* d = std::get_if<double>(&v.value)) t.insert(v.key, *d);
        else if (const auto* i = std::get_if<long long>(&v.value)) t.insert(v.key, static_cast<int64_t>(*i));
        else t.insert(v.key, std::get<std::string>(v.value));
    }
    return t;
}

const PartValue* entry_key(const PartEntry& e, std::string_view key) {
    for (const PartValue& v : e.keys)
        if (v.key == key) return &v;
    return nullptr;
}

double entry_number(const PartValue& v, const std::string& where) {
    if (const auto* d = std::get_if<double>(&v.value)) return *d;
    if (const auto* i = std::get_if<long long>(&v.value)) return static_cast<double>(*i);
    throw StationError(where + ": " + v.key + " must be a number");
}

std::string entry_text(const PartValue& v, const std::string& where) {
    if (const auto* t = std::get_if<std::string>(&v.value)) return *t;
    throw StationError(where + ": " + v.key + " must be a string");
}

// The classic sections' inputs of one table, back to unset, so that a list can set them again.
void reset_table(Station& station, std::string_view table) {
    for (std::size_t i = 0; i < kInputs.size(); ++i)
        if (table_of(kInputs[i].file_key) == table) station.origin[i] = InputOrigin::built_in;
    if (takes_type(table)) type_of(station, table).clear();
    if (table == "twinline") station.twinline_spacing_mm.reset();
}

// A line part read by the classic table's own checks, on a station of its own.
Station line_station(const PartEntry& e, std::string_view table, const std::string& where,
                     std::vector<std::string>& warnings, bool (*keep)(std::string_view) = nullptr) {
    Station tmp;
    read_table(entry_table(e, keep), table, where, tmp, warnings);
    fill_from_type(tmp, table, where);
    if (table == "twinline") settle_twinline(tmp, where);
    return tmp;
}

double input_of(const Station& tmp, std::string_view file_key, const std::string& where, const std::string& name,
                bool required = true) {
    const InputSpec* in = find_input(file_key);
    const auto index = static_cast<std::size_t>(in - kInputs.data());
    if (tmp.origin[index] == InputOrigin::built_in) {
        if (!required) return kNotGiven;
        throw StationError(where + ": missing " + name + "." + std::string(key_in_table(file_key)) +
                           " (or a type that gives it)");
    }
    return tmp.inputs.*in->member;
}

void read_line_part(const PartEntry& e, PartSpec& p, const std::string& where, std::vector<std::string>& warnings) {
    const std::string_view table = p.kind == PartKind::twinline ? "twinline" : "coax";
    Station tmp = line_station(e, table, where, warnings);
    const std::string t(table);
    p.line = {input_of(tmp, t + ".length_m", where, e.name), input_of(tmp, t + ".zo_ohm", where, e.name),
              input_of(tmp, t + (p.kind == PartKind::twinline ? ".wire_mm" : ".inner_mm"), where, e.name),
              input_of(tmp, t + ".velocity", where, e.name)};
    p.type = type_of(tmp, table);
    p.spacing_mm = tmp.twinline_spacing_mm;
}

void read_core(const PartEntry& e, PartSpec& p, const std::string& where) {
    CoreInputs core;
    const PartValue* mix = entry_key(e, "core");
    const PartValue* size = entry_key(e, "size");
    const PartValue* turns = entry_key(e, "turns");
    if (!mix || !size || !turns)
        throw StationError(where + ": " + e.name + " needs core (the mix: " + known_mixes() + "), size (" +
                           known_sizes() + ") and turns");
    core.mix = entry_text(*mix, where);
    core.size = entry_text(*size, where);
    if (!find_mix(core.mix))
        throw StationError(where + ": " + e.name + ".core \"" + printable_text(core.mix) + "\" is not a mix (mixes: " +
                           known_mixes() + ")");
    if (!find_size(core.size))
        throw StationError(where + ": " + e.name + ".size \"" + printable_text(core.size) +
                           "\" is not a toroid size (sizes: " + known_sizes() + ")");
    core.turns = entry_number(*turns, where);
    if (!(core.turns >= 1) || !(core.turns <= 100) || core.turns != std::floor(core.turns))
        throw StationError(where + ": " + e.name + ".turns = " + number_as_read(core.turns) +
                           " must be a whole number from 1 to 100");
    if (const PartValue* stack = entry_key(e, "stack")) {
        core.stack = entry_number(*stack, where);
        if (!(core.stack >= 1) || !(core.stack <= 10) || core.stack != std::floor(core.stack))
            throw StationError(where + ": " + e.name + ".stack = " + number_as_read(core.stack) +
                               " must be a whole number of cores from 1 to 10");
    }
    p.core = core;
}

double positive_key(const PartValue& v, const PartEntry& e, const std::string& where, double high) {
    const double value = entry_number(v, where);
    if (!(value > 0) || !(value <= high))
        throw StationError(where + ": " + e.name + "." + v.key + " = " + number_as_read(value) +
                           " must be above 0 and at most " + shortest_decimal(high));
    return value;
}

void read_balun_part(const PartEntry& e, PartSpec& p, const std::string& where, std::vector<std::string>& warnings) {
    for (const PartValue& v : e.keys) {
        if (v.key == "ratio") p.ratio = checked_input("balun.ratio", entry_number(v, where), where, warnings);
        else if (v.key == "balun") {
            const std::string said = entry_text(v, where);
            const std::optional<BalunModel> model = balun_model_by_name(said);
            if (!model)
                throw StationError(where + ": " + e.name + ".balun \"" + printable_text(said) +
                                   "\" is not a balun model (models: \"ideal\", \"voltage\", \"current\")");
            p.balun = *model;
        } else if (v.key == "winding_zo_ohm") p.winding_zo_ohm = positive_key(v, e, where, 1000);
        else if (v.key == "winding_velocity") p.winding_velocity = positive_key(v, e, where, 1);
        else if (v.key == "winding_wire_mm") p.winding_wire_mm = positive_key(v, e, where, 10);
        else if (!is_core_key(v.key))
            throw StationError(where + ": unknown key " + e.name + "." + v.key + " (keys of a balun: " +
                               std::string(kBalunPartKeys) + ")");
    }
    const bool has_core_key = std::any_of(e.keys.begin(), e.keys.end(), [](const PartValue& v) { return is_core_key(v.key); });
    if (p.balun == BalunModel::ideal) {
        if (has_core_key)
            throw StationError(where + ": " + e.name + " is an ideal balun, which has no core: give balun = "
                               "\"voltage\" or \"current\" with its core, or leave out core, size, stack and turns");
        return;
    }
    read_core(e, p, where);
    const bool current = p.balun == BalunModel::current;
    const std::vector<double> ratios = current ? std::vector<double>{1, 4, 9} : std::vector<double>{1, 4, 9, 49};
    if (std::find(ratios.begin(), ratios.end(), p.ratio) == ratios.end())
        throw StationError(where + ": " + e.name + ".ratio = " + shortest_decimal(p.ratio) + " is not a ratio a " +
                           (current ? "current balun winds (1, 4 or 9)" : "voltage balun winds (1, 4, 9 or 49)"));
}

void read_choke_part(const PartEntry& e, PartSpec& p, const std::string& where, std::vector<std::string>& warnings) {
    const Station tmp = line_station(e, "coax", where, warnings, [](std::string_view key) { return !is_core_key(key); });
    p.line = {0, input_of(tmp, "coax.zo_ohm", where, e.name), input_of(tmp, "coax.inner_mm", where, e.name),
              input_of(tmp, "coax.velocity", where, e.name)};
    p.choke_length_m = input_of(tmp, "coax.length_m", where, e.name, false);
    p.type = tmp.coax_type;
    read_core(e, p, where);
}

void read_tuner_part(const PartEntry& e, PartSpec& p, const std::string& where, std::vector<std::string>& warnings) {
    Station tmp;
    read_table(entry_table(e), "tuner", where, tmp, warnings);
    check_tuner(tmp, where);
    p.tuner = *tmp.tuner;
}

PartSpec part_spec(const PartEntry& e, const std::string& where, std::vector<std::string>& warnings) {
    PartSpec p;
    p.kind = *part_kind_by_name(e.kind);
    p.name = e.name;
    switch (p.kind) {
        case PartKind::coax:
        case PartKind::twinline: read_line_part(e, p, where, warnings); break;
        case PartKind::balun: read_balun_part(e, p, where, warnings); break;
        case PartKind::choke: read_choke_part(e, p, where, warnings); break;
        case PartKind::tuner: read_tuner_part(e, p, where, warnings); break;
    }
    return p;
}

// The classic chain's own parts in its order, the balun ideal: the classic routines
// compute it, and every output is the classic file's.
bool classic_shape(const std::vector<PartEntry>& entries) {
    static constexpr std::string_view kClassic[] = {"tuner", "coax", "balun", "twinline"};
    if (entries.size() != std::size(kClassic)) return false;
    for (std::size_t k = 0; k < entries.size(); ++k)
        if (entries[k].kind != kClassic[k]) return false;
    const std::vector<PartValue>& balun = entries[2].keys;
    return std::all_of(balun.begin(), balun.end(), [](const PartValue& v) {
        return v.key == "ratio" || (v.key == "balun" && v.value == std::variant<double, long long, std::string>("ideal"));
    });
}

void fold_classic(Station& station, const std::string& source, std::vector<std::string>& warnings) {
    for (std::string_view table : {"coax", "balun", "twinline"}) reset_table(station, table);
    station.tuner.reset();
    for (const PartEntry& e : station.part_entries) {
        const std::string where = source + ": part " + printable_text(e.name);
        if (e.kind == "tuner") {
            if (!e.keys.empty()) read_table(entry_table(e), "tuner", where, station, warnings);
            continue;
        }
        read_table(entry_table(e, [](std::string_view key) { return key != "balun"; }), e.kind, where, station,
                   warnings);
        if (takes_type(e.kind)) fill_from_type(station, e.kind, where);
    }
    settle_twinline(station, source);
    for (std::size_t i = 0; i < kInputs.size(); ++i)
        if (station.origin[i] == InputOrigin::built_in && table_of(kInputs[i].file_key) != "dipole" &&
            table_of(kInputs[i].file_key) != "ground" && table_of(kInputs[i].file_key) != "operating")
            throw StationError(source + ": missing " + std::string(key_in_table(kInputs[i].file_key)) +
                               " of the " + std::string(table_of(kInputs[i].file_key)) + " part");
}

// The classic line inputs of a listed station stand unused: the built-in station's.
void fill_unused_classic(Station& station) {
    SystemState preset;
    G5RV(preset);
    for (std::string_view table : {"coax", "balun", "twinline"}) reset_table(station, table);
    station.tuner.reset();
    for (std::size_t i = 0; i < kInputs.size(); ++i) {
        const std::string_view table = table_of(kInputs[i].file_key);
        if (table != "coax" && table != "balun" && table != "twinline") continue;
        station.inputs.*kInputs[i].member = preset.*kInputs[i].member;
        station.origin[i] = InputOrigin::type;
    }
}

void check_entries(const std::vector<PartEntry>& entries, const std::string& source) {
    std::size_t tuners = 0;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const PartEntry& e = entries[k];
        const std::string where = source + ": part " + std::to_string(k + 1);
        if (!part_kind_by_name(e.kind))
            throw StationError(where + ": kind \"" + printable_text(e.kind) + "\" is not a kind of part (kinds: " +
                               std::string(kKindList) + ")");
        if (e.name.empty() || e.name.find_first_of(". \t\"") != std::string::npos)
            throw StationError(where + ": name \"" + printable_text(e.name) +
                               "\" must be a word without dots or spaces, as \"jumper\"");
        for (std::size_t j = 0; j < k; ++j)
            if (entries[j].name == e.name)
                throw StationError(where + ": name \"" + printable_text(e.name) + "\" is already part " +
                                   std::to_string(j + 1) + "'s: each part needs a name of its own");
        if (e.kind == "tuner" && ++tuners > 1)
            throw StationError(where + ": a second tuner; a list has at most one");
    }
}

PartEntry read_entry(const toml::node& node, std::string_view source, std::size_t index) {
    const toml::table* table = node.as_table();
    const std::string where = std::string(source) + ": part " + std::to_string(index + 1);
    if (!table) throw StationError(where + ": each [[part]] must be a table");
    PartEntry e;
    // The keys in the order the file gives them (the table itself keeps them sorted).
    std::vector<std::pair<toml::source_position, PartValue>> keys;
    for (auto&& [key, value] : *table) {
        const std::string k(key.str());
        const std::string here = at(source, key.source());
        if (k == "kind" || k == "name") {
            const auto* text = value.as_string();
            if (!text) throw StationError(here + ": part." + k + " must be a string");
            (k == "kind" ? e.kind : e.name) = text->get();
        } else if (const auto* f = value.as_floating_point()) keys.push_back({key.source().begin, {k, f->get()}});
        else if (const auto* i = value.as_integer())
            keys.push_back({key.source().begin, {k, static_cast<long long>(i->get())}});
        else if (const auto* t = value.as_string()) keys.push_back({key.source().begin, {k, t->get()}});
        else throw StationError(here + ": part." + k + " must be a number or a string");
    }
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
        return a.first.line != b.first.line ? a.first.line < b.first.line : a.first.column < b.first.column;
    });
    for (auto& [where, v] : keys) e.keys.push_back(std::move(v));
    if (e.kind.empty()) throw StationError(where + ": needs kind (" + std::string(kKindList) + ")");
    if (e.name.empty()) throw StationError(where + ": needs name, a word of its own, as \"jumper\"");
    return e;
}

void read_part_array(const toml::node& node, std::string_view source, Station& station) {
    const toml::array* list = node.as_array();
    if (!list || list->empty())
        throw StationError(at(source, node.source()) + ": part must be an array of tables, one [[part]] each");
    for (std::size_t k = 0; k < list->size(); ++k) station.part_entries.push_back(read_entry((*list)[k], source, k));
}

// A name in double quotes, as a station file is usually written; toml++'s own form
// where it needs escapes.
std::string quoted(const std::string& text) {
    const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
        return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
    if (plain) return '"' + text + '"';
    std::ostringstream os;
    os << toml::value<std::string>(text);
    return os.str();
}

void write_part(std::ostringstream& os, const PartEntry& e) {
    os << (os.tellp() > 0 ? "\n" : "") << "[[part]]\nkind = " << quoted(e.kind) << "\nname = " << quoted(e.name) << "\n";
    for (const PartValue& v : e.keys) {
        os << v.key << " = ";
        if (const auto* d = std::get_if<double>(&v.value)) {
            std::string number = number_as_read(*d);
            if (number.find_first_of(".en") == std::string::npos) number += ".0";
            os << number << "\n";
        } else if (const auto* i = std::get_if<long long>(&v.value)) os << *i << "\n";
        else os << quoted(std::get<std::string>(v.value)) << "\n";
    }
}

bool is_line_table(std::string_view table) { return table == "coax" || table == "balun" || table == "twinline"; }

}  // namespace

void settle_parts(Station& station, std::string_view where, std::vector<std::string>& warnings) {
    if (station.part_entries.empty()) return;
    const std::string source(where);
    check_entries(station.part_entries, source);
    station.parts.clear();
    if (classic_shape(station.part_entries)) return fold_classic(station, source, warnings);
    std::vector<PartSpec> parts;
    for (const PartEntry& e : station.part_entries)
        parts.push_back(part_spec(e, source + ": part " + printable_text(e.name), warnings));
    fill_unused_classic(station);
    station.parts = std::move(parts);
}

bool set_part_key(Station& station, std::string_view key, std::string_view text, std::string_view where,
                  std::vector<std::string>& warnings) {
    const std::size_t dot = key.find('.');
    if (dot == std::string_view::npos) return false;
    const std::string name(key.substr(0, dot)), part_key(key.substr(dot + 1));
    const auto e = std::find_if(station.part_entries.begin(), station.part_entries.end(),
                                [&](const PartEntry& p) { return p.name == name; });
    if (e == station.part_entries.end()) return false;
    const std::string said = std::string(where) + " " + std::string(key);
    const std::string keys(part_keys_of(*part_kind_by_name(e->kind)));
    const bool known = ("," + keys + ",").find(", " + part_key + ",") != std::string::npos ||
                       keys.starts_with(part_key + ",") || keys.ends_with(", " + part_key);
    if (!known) throw StationError(said + ": unknown key of the " + e->kind + " " + name + " (keys: " + keys + ")");
    PartValue value{part_key, std::string(text)};
    if (!is_name_key(part_key)) {
        const std::string number(text);
        char* end = nullptr;
        const double v = std::strtod(number.c_str(), &end);
        if (number.empty() || end != number.c_str() + number.size())
            throw StationError(said + ": \"" + printable_text(number) + "\" is not a number");
        const bool whole = (part_key == "turns" || part_key == "stack") && v == std::floor(v) && std::abs(v) < 1e15;
        if (whole) value.value = static_cast<long long>(v);
        else value.value = v;
    }
    const auto old = std::find_if(e->keys.begin(), e->keys.end(), [&](const PartValue& v) { return v.key == part_key; });
    if (old != e->keys.end()) *old = value;
    else e->keys.push_back(value);
    settle_parts(station, where, warnings);
    return true;
}

Station preset_station(std::string_view name) {
    Station station;
    if (name == "g5rv")
        G5RV(station.inputs);
    else if (name == "160m")
        TOPBAND(station.inputs);
    else if (std::optional<Station> listed = listed_preset(name))
        return *listed;
    else
        throw StationError("unknown preset '" + std::string(name) +
                           "' (presets: g5rv, 160m, remote-tuner, choke-dipole, g5rv-4to1)");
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
                      std::vector<std::string>& warnings, std::span<const StationOverride> overrides) {
    refuse_deep_keys(text, source);
    toml::table doc;
    try {
        doc = toml::parse(text, source);
    } catch (const toml::parse_error& e) {
        throw StationError(at(source, e.source()) + ": " + std::string(e.description()));
    }
    Station station;
    const toml::table* classic_balun = nullptr;
    for (auto&& [key, node] : doc) {
        const std::string name(key.str());
        if (name == "name") {
            read_name(node, source, station);
            continue;
        }
        if (name == "part") {
            read_part_array(node, source, station);
            continue;
        }
        const toml::table* table = node.as_table();
        if (table && name == "balun" && table->size() > (table->contains("ratio") ? 1u : 0u)) {
            // A balun of a model of its own: the classic sections become their list.
            toml::table ratio_only;
            if (const toml::node* ratio = table->get("ratio")) ratio_only.insert("ratio", *ratio);
            read_table(ratio_only, name, source, station, warnings);
            if (balun_model_keys(*table)) classic_balun = table;
            continue;
        }
        if (!table || !is_station_table(name))
            throw StationError(at(source, key.source()) + ": unknown " +
                               (table ? "table [" + printable_text(name) + "]" : "key " + printable_text(name)) +
                               " (tables: " + known_tables() + "; top-level key: name)");
        read_table(*table, name, source, station, warnings);
    }
    if (classic_balun && !station.part_entries.empty())
        throw StationError(std::string(source) + ": [balun] beside [[part]]: a station lists its parts or gives the "
                           "classic sections, not both");
    if (classic_balun) {
        station.part_entries = classic_list(doc, source);
        settle_parts(station, source, warnings);
    } else if (!station.part_entries.empty()) {
        for (std::string_view t : {"coax", "balun", "twinline", "tuner"})
            if (doc.contains(t))
                throw StationError(std::string(source) + ": [" + std::string(t) +
                                   "] beside [[part]]: a station lists its parts or gives the classic sections, "
                                   "not both");
        settle_parts(station, source, warnings);
    }
    // The options count before the file is checked whole: --set may complete it.
    const Station file_only = station;
    const TypeWhere types = apply_each(station, overrides, warnings);
    settle_station(station, std::string(source) + (overrides.empty() ? "" : " with " + options_named(overrides)),
                   true, types);
    station.file_text = text;
    // What the file said, so that a rewrite of it changes only what the options changed.
    station.as_read = station.inputs;
    for (const StationOverride& o : overrides)
        if (const StationKey* k = find_station_key(o.key); k && k->kind == KeyKind::input)
            station.as_read.*kInputs[k->index].member = file_only.inputs.*kInputs[k->index].member;
    station.coax_type_as_read = file_only.coax_type;
    station.twinline_type_as_read = file_only.twinline_type;
    station.twinline_spacing_as_read = file_only.twinline_spacing_mm;
    station.part_entries_as_read = file_only.part_entries;
    return station;
}

Station read_station_file(const std::string& path, std::vector<std::string>& warnings,
                          std::span<const StationOverride> overrides) {
    return parse_station(read_whole_file(path), path, warnings, overrides);
}

void apply_overrides(Station& station, std::span<const StationOverride> overrides,
                     std::vector<std::string>& warnings) {
    if (overrides.empty()) return;
    const TypeWhere types = apply_each(station, overrides, warnings);
    settle_station(station, options_named(overrides), false, types);
}

void set_station_key(Station& station, const StationOverride& o, std::vector<std::string>& warnings) {
    const StationKey* k = find_station_key(o.key);
    if (!k) {
        std::string keys;
        for (const StationKey& each : station_keys()) keys += (keys.empty() ? "" : ", ") + each.name;
        throw StationError(o.option + ": unknown key " + printable_text(o.key) + " (keys: " + keys + ")");
    }
    // The value as a file would hold it, so that it meets the file's own checks.
    std::unique_ptr<toml::node> node;
    if (k->vary || k->kind == KeyKind::spacing || k->kind == KeyKind::soil_permittivity) {
        try {
            node = std::make_unique<toml::value<double>>(parse_number(o.value, o.option + " " + o.key));
        } catch (const std::invalid_argument& e) {
            throw StationError(e.what());
        }
    } else {
        node = std::make_unique<toml::value<std::string>>(o.value);
    }
    const std::string where = k->kind == KeyKind::line_type ? o.option + " " + o.key + "=" + o.value : o.option;
    read_key(*k, *node, where, station, warnings, InputOrigin::set);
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
    const double z = two_wire_zo_ohm(*spacing, wire, station.inputs.V2);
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
    return station.inputs.D2 * std::cosh(station.inputs.ZO2 / (120 * station.inputs.V2));
}

std::string station_toml(const Station& station) {
    std::ostringstream os;
    if (!station.name.empty()) os << "name = " << toml::value<std::string>(station.name) << "\n";
    std::string_view table;
    const bool listed = !station.part_entries.empty();
    for (const PartEntry& e : station.part_entries) write_part(os, e);
    for (const InputSpec& in : kInputs) {
        if (listed && is_line_table(table_of(in.file_key))) continue;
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
    if (station.tuner && !listed) write_tuner(os, *station.tuner);
    if (station.antenna_model)
        os << "\n[antenna]\nmodel = \"" << antenna_request_name(*station.antenna_model) << "\"\n";
    return os.str();
}

namespace {

std::string vary_range(const InputSpec& in) {
    const std::string low = "at least " + shortest_decimal(in.lower);
    return in.upper ? low + " and at most " + shortest_decimal(*in.upper) : low;
}

// The table in the order a station file writes it: each table's inputs, then its other
// keys; [tuner] and [antenna] last. Built from the table of inputs and the tuner's keys,
// so that a key added to either is read, set and varied with no other change.
std::vector<StationKey> build_station_keys() {
    std::vector<StationKey> keys;
    const auto add = [&](std::string name, KeyKind kind, std::size_t index, std::vector<std::string> words = {}) {
        keys.push_back({std::move(name), kind, index, std::nullopt, std::move(words)});
        return &keys.back();
    };
    std::vector<std::string> coax_types, twin_types;
    for (const Cable& c : kCables) (c.kind == LineKind::coax ? coax_types : twin_types).emplace_back(c.name);
    for (std::size_t i = 0; i < kInputs.size(); ++i) {
        const InputSpec& in = kInputs[i];
        const std::string_view table = table_of(in.file_key);
        add(std::string(in.file_key), KeyKind::input, i)->vary =
            VaryTarget{.key = {}, .input = in.member, .refusal = [&in](double v) {
                           return within_entry_limits(in, v) ? std::string() : vary_range(in);
                       }};
        const bool last_of_table = i + 1 == kInputs.size() || table_of(kInputs[i + 1].file_key) != table;
        if (!last_of_table) continue;
        if (table == "twinline") add("twinline.spacing_mm", KeyKind::spacing, 0);
        if (table == "ground") add("ground.relative_permittivity", KeyKind::soil_permittivity, 0);
        if (table == "coax") add("coax.type", KeyKind::line_type, 0, coax_types);
        if (table == "twinline") add("twinline.type", KeyKind::line_type, 0, twin_types);
        if (table == "dipole") {
            add("dipole.shape", KeyKind::shape, 0, {"flat", "inverted-v"});
            for (const bool apex : {true, false})
                add(apex ? "dipole.apex_angle_deg" : "dipole.feed_offset", KeyKind::geometry_number, apex ? 0 : 1)
                    ->vary = VaryTarget{.key = {},
                                        .geometry = apex ? &DipoleGeometry::apex_angle_deg : &DipoleGeometry::feed_offset,
                                        .refusal = [apex](double v) {
                                            return within_geometry(apex, v) ? std::string() : geometry_range(apex);
                                        }};
        }
    }
    std::vector<std::string> networks;
    for (const TunerNetwork n : {TunerNetwork::any_l, TunerNetwork::lc, TunerNetwork::cl, TunerNetwork::t,
                                 TunerNetwork::pi})
        networks.emplace_back(network_name(n));
    add("tuner." + std::string(kNetworkKey), KeyKind::tuner_network, 0, networks);
    for (std::size_t i = 0; i < std::size(kTunerKeys); ++i)
        add("tuner." + std::string(kTunerKeys[i].key), KeyKind::tuner_number, i)->vary =
            VaryTarget{.key = {}, .tuner = kTunerKeys[i].member, .refusal = [](double v) {
                           return std::isfinite(v) && v > 0 ? std::string() : std::string("above 0");
                       }};
    add("antenna.model", KeyKind::antenna_model, 0, {"auto", "model", "nec"});
    for (StationKey& k : keys)
        if (k.vary) k.vary->key = k.name;
    return keys;
}

}  // namespace

const std::vector<StationKey>& station_keys() {
    static const std::vector<StationKey> keys = build_station_keys();
    return keys;
}

const StationKey* find_station_key(std::string_view name) {
    for (const StationKey& k : station_keys())
        if (k.name == name) return &k;
    return nullptr;
}

const VaryTarget* find_vary_target(std::string_view key) {
    const StationKey* k = find_station_key(key);
    if (!k) return nullptr;
    if (k->kind == KeyKind::soil_permittivity)
        throw std::invalid_argument("--vary ground.relative_permittivity: NEC-2's soil is one per scan; compare "
                                    "soils with bands --each ground.relative_permittivity=5,13");
    if (k->kind == KeyKind::spacing)
        throw std::invalid_argument("--vary twinline.spacing_mm: the spacing fixes the twin line's Zo; vary "
                                    "twinline.zo_ohm (or compare spacings with bands --each)");
    if (!k->vary)
        throw std::invalid_argument("--vary " + k->name + ": not a number; compare its values with bands --each " +
                                    k->name + "=" + (k->words.size() >= 2 ? k->words[0] + "," + k->words[1] : "A,B"));
    return &*k->vary;
}

std::optional<TypeFigure> type_figure(std::string_view file_key, std::string_view type) {
    const Cable* cable = find_cable(type);
    if (!cable) return std::nullopt;
    for (const TypeFill& fill : kTypeFills)
        if (fill.file_key == file_key) {
            const std::optional<double> figure = fill.figure(*cable);
            if (figure) return TypeFigure{*figure, fill.what};
        }
    return std::nullopt;
}
