// A station written back into its own file: only the values that changed are
// rewritten, at the place toml++ read them from, so the owner's comments, blank lines,
// order, quoting and number forms stay as they were.

#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "text/number_text.h"
#include "state/inputs.h"
#include "station/station.h"

namespace {

/// One change of the text: the bytes [begin, end) become `text` (an insertion when
/// begin == end).
struct TextEdit {
    std::size_t begin;
    std::size_t end;
    std::string text;
};

/// Byte offsets of toml++'s positions, whose columns count code points from 1.
class Positions {
public:
    explicit Positions(std::string_view text) : text_(text) {
        line_starts_.push_back(0);
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') line_starts_.push_back(i + 1);
    }
    std::size_t offset(const toml::source_position& at) const {
        if (at.line == 0 || at.line > line_starts_.size()) return text_.size();
        std::size_t i = line_starts_[at.line - 1];
        for (toml::source_index column = 1; column < at.column && i < text_.size(); ++column) {
            ++i;
            while (i < text_.size() && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) ++i;
        }
        return i;
    }
    /// The start of the line holding `at`, and the start of the line after it.
    std::size_t line_start(const toml::source_position& at) const {
        return at.line == 0 || at.line > line_starts_.size() ? text_.size() : line_starts_[at.line - 1];
    }
    std::size_t next_line(const toml::source_position& at) const {
        return at.line < line_starts_.size() ? line_starts_[at.line] : text_.size();
    }

private:
    std::string_view text_;
    std::vector<std::size_t> line_starts_;
};

bool same_value(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool near(double a, double b) { return std::fabs(a - b) <= 1e-12 * std::fmax(1.0, std::fabs(b)); }

/// A changed number in the form of the one it replaces: an integer stays an integer
/// when the value is whole, a float keeps a point.
std::string number_text(double value, bool integer_before) {
    std::string text = near_decimal(value);
    if (!integer_before && text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

std::string_view table_of(std::string_view key) { return key.substr(0, key.find('.')); }
std::string_view key_in_table(std::string_view key) { return key.substr(key.find('.') + 1); }

bool before(const toml::source_position& a, const toml::source_position& b) {
    return a.line < b.line || (a.line == b.line && a.column < b.column);
}

/// Where the keys a table did not have go, and how each is written: after its last
/// value, on a line of its own that repeats that value's indentation and dotted prefix,
/// or inside the braces of an inline table.
struct TableEnd {
    std::size_t at = std::string::npos;
    std::string line_prefix;
    bool inline_table = false;
    bool needs_newline = false;
};

TableEnd end_of(const toml::table& table, std::string_view text, const Positions& pos) {
    TableEnd end;
    const toml::key* last_key = nullptr;
    const toml::node* last = nullptr;
    for (auto&& [key, node] : table)
        if (!last || before(last->source().end, node.source().end)) {
            last = &node;
            last_key = &key;
        }
    if (!last) return end;
    end.inline_table = table.is_inline();
    if (end.inline_table) {
        end.at = pos.offset(last->source().end);
        return end;
    }
    const std::size_t line = pos.line_start(last_key->source().begin);
    end.line_prefix = std::string(text.substr(line, pos.offset(last_key->source().begin) - line));
    end.at = pos.next_line(last->source().end);
    end.needs_newline = end.at == text.size() && (text.empty() || text.back() != '\n');
    return end;
}

std::string assignment(const TableEnd& end, std::string_view key, const std::string& value) {
    if (end.inline_table) return ", " + std::string(key) + " = " + value;
    return end.line_prefix + std::string(key) + " = " + value + "\n";
}

void add_to_table(std::vector<TextEdit>& edits, const toml::table& doc, std::string_view table,
                  std::string_view key, const std::string& value, std::string_view text,
                  const Positions& pos) {
    const toml::table* t = doc[table].as_table();
    if (!t) throw StationError("no table");
    const TableEnd end = end_of(*t, text, pos);
    if (end.at == std::string::npos) throw StationError("empty table");
    edits.push_back({end.at, end.at, (end.needs_newline ? "\n" : "") + assignment(end, key, value)});
}

std::vector<TextEdit> changes(const Station& st, const toml::table& doc, const Positions& pos) {
    std::vector<TextEdit> edits;
    for (std::size_t i = 0; i < kInputs.size(); ++i) {
        const InputSpec& in = kInputs[i];
        if (st.origin[i] == InputOrigin::type) continue;  // follows the line's type
        if (in.member == &SystemState::ZO2 && st.twinline_spacing_mm) continue;  // its spacing
        const double value = st.inputs.*in.member;
        const toml::node* node = doc.at_path(in.file_key).node();
        if (node) {
            if (same_value(value, st.as_read.*in.member)) continue;
            edits.push_back({pos.offset(node->source().begin), pos.offset(node->source().end),
                             number_text(value, node->is_integer())});
        } else {
            add_to_table(edits, doc, table_of(in.file_key), key_in_table(in.file_key),
                         number_text(value, false), st.file_text, pos);
        }
    }
    if (st.twinline_spacing_mm) {
        const double spacing = spacing_to_write(st);
        const toml::node* node = doc.at_path("twinline.spacing_mm").node();
        if (!node)
            add_to_table(edits, doc, "twinline", "spacing_mm", number_text(spacing, false), st.file_text, pos);
        else if (!st.twinline_spacing_as_read || !same_value(spacing, *st.twinline_spacing_as_read))
            edits.push_back({pos.offset(node->source().begin), pos.offset(node->source().end),
                             number_text(spacing, node->is_integer())});
    } else if (st.twinline_spacing_as_read) {
        throw StationError("a spacing taken away");
    }
    const std::pair<std::string_view, const std::string*> types[] = {
        {"coax", &st.coax_type}, {"twinline", &st.twinline_type}};
    for (const auto& [table, type] : types) {
        const std::string& as_read = table == "coax" ? st.coax_type_as_read : st.twinline_type_as_read;
        if (*type == as_read) continue;
        if (type->empty()) throw StationError("a type taken away");
        // Library names are letters, digits and dashes: quoted as the file quoted the old.
        const toml::node* node = doc.at_path(std::string(table) + ".type").node();
        if (node) {
            const std::size_t begin = pos.offset(node->source().begin);
            const char quote = st.file_text[begin] == '\'' ? '\'' : '"';
            edits.push_back({begin, pos.offset(node->source().end), quote + *type + quote});
        } else {
            add_to_table(edits, doc, table, "type", '"' + *type + '"', st.file_text, pos);
        }
    }
    return edits;
}

std::string applied(std::string text, std::vector<TextEdit> edits) {
    // From the end backwards, so that each edit's offsets still hold; insertions at one
    // place keep the order they were made in.
    std::stable_sort(edits.begin(), edits.end(),
                     [](const TextEdit& a, const TextEdit& b) { return a.begin > b.begin; });
    for (auto it = edits.begin(); it != edits.end();) {
        auto same = it;
        std::string inserted;
        while (same != edits.end() && same->begin == it->begin && same->end == same->begin)
            inserted += (same++)->text;
        if (same != it) {
            text.insert(it->begin, inserted);
            it = same;
            continue;
        }
        text.replace(it->begin, it->end - it->begin, it->text);
        ++it;
    }
    return text;
}

bool same_tuner(const std::optional<TunerSpec>& a, const std::optional<TunerSpec>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    return a->network == b->network && a->coil_q == b->coil_q && a->capacitor_q == b->capacitor_q &&
           a->inductor_uh_min == b->inductor_uh_min && a->inductor_uh_max == b->inductor_uh_max &&
           a->capacitor_pf_min == b->capacitor_pf_min && a->capacitor_pf_max == b->capacitor_pf_max &&
           a->voltage_max_v == b->voltage_max_v && a->current_max_a == b->current_max_a &&
           a->capacitor_voltage_peak_max_v == b->capacitor_voltage_peak_max_v &&
           a->c1_voltage_peak_max_v == b->c1_voltage_peak_max_v &&
           a->c2_voltage_peak_max_v == b->c2_voltage_peak_max_v &&
           a->coil_current_max_a == b->coil_current_max_a && a->coil_dissipation_max_w == b->coil_dissipation_max_w;
}

/// The edited text says what the station says.
bool reads_back(const std::string& text, const Station& st) {
    std::vector<std::string> warnings;
    Station back;
    try {
        back = parse_station(text, "edited", warnings);
    } catch (const StationError&) {
        return false;
    }
    // Keys beyond the inputs, which an option may have changed (--set dipole.shape=flat),
    // are not edited in place: a text that lost such a change is written whole instead.
    if (back.name != st.name || back.coax_type != st.coax_type ||
        back.twinline_type != st.twinline_type || !same_tuner(back.tuner, st.tuner) ||
        back.geometry != st.geometry || back.antenna_model != st.antenna_model ||
        back.soil_permittivity != st.soil_permittivity)
        return false;
    return std::all_of(kInputs.begin(), kInputs.end(), [&](const InputSpec& in) {
        return near(back.inputs.*in.member, st.inputs.*in.member);
    });
}

}  // namespace

std::string station_file_text(const Station& st) {
    if (st.file_text.empty()) return station_toml(st);
    // A list whose parts changed is written whole; the antenna's tables are edited in place.
    if (st.part_entries != st.part_entries_as_read) return station_toml(st);
    std::string text;
    try {
        const toml::table doc = toml::parse(std::string_view(st.file_text), std::string_view("station"));
        const Positions pos(st.file_text);
        text = applied(st.file_text, changes(st, doc, pos));
    } catch (const std::exception&) {
        return station_toml(st);
    }
    return reads_back(text, st) ? text : station_toml(st);
}
