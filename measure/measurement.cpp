#include "measure/measurement.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <optional>

#include "text/words.h"

namespace {

/// The kinds of one-port data a file may hold.
enum class Parameter { S, Y, Z };
enum class Format { RI, MA, DB };

/// The option line's choices; Touchstone's defaults when a file has none.
struct Options {
    double hz_per_unit = 1e9;
    Parameter parameter = Parameter::S;
    Format format = Format::MA;
    double ref_ohm = 50;
    /// 1.x writes Z and Y normalised to R; 2.0 in ohms and siemens.
    bool normalised = true;
};

std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\f\v");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\f\v");
    return s.substr(first, last - first + 1);
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

/// Reads the lines of one file and says what is wrong with one of them.
class Reader {
public:
    Reader(std::string_view text, std::string_view source) : text_(text), source_(source) {}

    /// The next line without its end, or nullopt after the last. A line ends at LF, at
    /// CR LF, or at a CR alone (as an old Mac or some analysers write, and as the
    /// Touchstone 2.0 text allows).
    std::optional<std::string_view> next() {
        if (pos_ > text_.size() || (pos_ == text_.size() && line_ > 0)) return std::nullopt;
        const auto end = text_.find_first_of("\r\n", pos_);
        const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
        std::string_view line = text_.substr(pos_, stop - pos_);
        std::size_t after = stop + 1;
        if (end != std::string_view::npos && text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n')
            ++after;
        pos_ = end == std::string_view::npos ? text_.size() + 1 : after;
        ++line_;
        return line;
    }

    /// The file's name in full (never cut: a path is how the user finds it), then the line.
    [[noreturn]] void fail(const std::string& what) const {
        throw MeasurementError(whole(source_) + ":" + std::to_string(line_ ? line_ : 1) + ": " + what);
    }

    std::string where() const { return whole(source_); }

    /// A number as written, '+' allowed; not finite or not a number is refused.
    double number(std::string_view token, std::string_view what) const {
        std::string_view digits = token;
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        double value = 0;
        const bool signed_twice = token.size() > 1 && token[0] == '+' && token[1] == '-';
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || signed_twice || ec != std::errc() || end != digits.data() + digits.size())
            fail(std::string(what) + " '" + printable(token) + "' is not a number");
        if (!std::isfinite(value)) fail(std::string(what) + " '" + printable(token) + "' is not a finite number");
        return value;
    }

    /// A token of the file for a message: its control characters as '?', cut after 80.
    static std::string printable(std::string_view s) {
        std::string out = whole(s.substr(0, 80));
        if (s.size() > 80) out += "...";
        return out;
    }

    static std::string whole(std::string_view s) {
        std::string out;
        for (char c : s) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
        return out;
    }

    int line() const { return line_; }

private:
    std::string_view text_;
    std::string_view source_;
    std::size_t pos_ = 0;
    int line_ = 0;
};

void read_option_line(Reader& r, std::string_view line, Options& o) {
    const auto tokens = words(line.substr(1));
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string t = lower(tokens[i]);
        if (t == "hz") o.hz_per_unit = 1;
        else if (t == "khz") o.hz_per_unit = 1e3;
        else if (t == "mhz") o.hz_per_unit = 1e6;
        else if (t == "ghz") o.hz_per_unit = 1e9;
        else if (t == "s") o.parameter = Parameter::S;
        else if (t == "y") o.parameter = Parameter::Y;
        else if (t == "z") o.parameter = Parameter::Z;
        else if (t == "ri") o.format = Format::RI;
        else if (t == "ma") o.format = Format::MA;
        else if (t == "db") o.format = Format::DB;
        else if (t == "h" || t == "g")
            r.fail("bad option line: " + std::string(tokens[i]) + " parameters are not one-port data");
        else if (t == "r") {
            if (i + 1 >= tokens.size()) r.fail("bad option line: R needs a reference resistance");
            o.ref_ohm = r.number(tokens[++i], "bad option line: the reference");
            if (!(o.ref_ohm > 0)) r.fail("bad option line: the reference must be above zero ohms");
        } else
            r.fail("bad option line: '" + Reader::printable(tokens[i]) +
                   "' is none of Hz, kHz, MHz, GHz, S, Y, Z, RI, MA, DB, R");
    }
}

/// A frequency in its file's unit as MHz; one too large for a number once scaled is
/// refused with its line.
double scaled_mhz(const Reader& r, double f, double hz_per_unit, std::string_view as_written) {
    const double mhz = f * (hz_per_unit / 1e6);
    if (!std::isfinite(mhz))
        r.fail("the frequency '" + Reader::printable(as_written) + "' is too large to be a number in MHz");
    return mhz;
}

/// The point of one data line under the file's options.
MeasuredPoint data_point(Reader& r, std::string_view line, const Options& o) {
    const auto tokens = words(line);
    if (tokens.size() != 3)
        r.fail("a one-port data line has 3 numbers (frequency and one value pair), not " +
               std::to_string(tokens.size()));
    const double f = r.number(tokens[0], "the frequency");
    const double a = r.number(tokens[1], "the value");
    const double b = r.number(tokens[2], "the value");
    if (f < 0) r.fail("the frequency '" + Reader::printable(tokens[0]) + "' is below zero");
    const double radians = b * std::numbers::pi / 180;
    std::complex<double> v;
    if (o.format == Format::RI) v = {a, b};
    if (o.format == Format::MA) v = std::polar(a, radians);
    if (o.format == Format::DB) v = std::polar(std::pow(10.0, a / 20), radians);
    std::complex<double> z;
    const double scale = o.normalised ? o.ref_ohm : 1;
    if (o.parameter == Parameter::S) z = impedance_of(v, o.ref_ohm);
    if (o.parameter == Parameter::Z) z = v * scale;
    if (o.parameter == Parameter::Y) z = 1.0 / (v / scale);
    if (!std::isfinite(z.real()) || !std::isfinite(z.imag()))
        r.fail("the value has no finite impedance (total reflection, or an admittance of zero)");
    return {scaled_mhz(r, f, o.hz_per_unit, tokens[0]), z};
}

/// Adds a point, refusing a frequency that does not increase.
void add_point(Reader& r, Measurement& m, const MeasuredPoint& p) {
    if (!m.points.empty() && !(p.mhz > m.points.back().mhz)) {
        char now[32], before[32];
        std::snprintf(now, sizeof now, "%.9g", p.mhz);
        std::snprintf(before, sizeof before, "%.9g", m.points.back().mhz);
        r.fail(std::string("the frequencies must increase: ") + now + " MHz after " + before + " MHz");
    }
    m.points.push_back(p);
}

Measurement finished(Reader& r, Measurement m) {
    if (m.points.empty()) r.fail("no data points");
    return m;
}

/// True for HFSS's "! Port Impedance" comments, which give each frequency a port
/// impedance of its own that a one-port reader here does not apply.
bool port_impedance_comment(std::string_view raw) {
    const auto bang = raw.find('!');
    return bang != std::string_view::npos && lower(trimmed(raw.substr(bang + 1))).starts_with("port impedance");
}

void note_port_impedance(const Reader& r, std::string_view raw, Measurement& m, bool& noted) {
    if (noted || !port_impedance_comment(raw)) return;
    noted = true;
    m.warnings.push_back(r.where() + ": its '! Port Impedance' comments are not applied; every point is read "
                         "against the file's one reference");
}

Measurement read_touchstone1(Reader& r) {
    Measurement m;
    Options o;
    bool options_seen = false, port_noted = false;
    while (const auto raw = r.next()) {
        note_port_impedance(r, *raw, m, port_noted);
        const std::string_view line = trimmed(raw->substr(0, raw->find('!')));
        if (line.empty()) continue;
        if (line.front() == '#') {
            if (!m.points.empty()) r.fail("the option line must come before the data");
            if (!options_seen) read_option_line(r, line, o);
            options_seen = true;  // later option lines are ignored, as the format says
            continue;
        }
        if (line.front() == '[') r.fail("a keyword in a Touchstone 1 file (a 2.0 file begins with [Version] 2.0)");
        add_point(r, m, data_point(r, line, o));
    }
    return finished(r, std::move(m));
}

/// The keyword of a "[Keyword] rest" line, lower case, and the rest.
std::pair<std::string, std::string_view> keyword(Reader& r, std::string_view line) {
    const auto close = line.find(']');
    if (close == std::string_view::npos) r.fail("a keyword without its closing ']'");
    return {lower(trimmed(line.substr(1, close - 1))), trimmed(line.substr(close + 1))};
}

std::size_t count_of(Reader& r, std::string_view text, std::string_view what) {
    std::size_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        r.fail(std::string(what) + " '" + Reader::printable(text) + "' is not a count");
    return n;
}

Measurement read_touchstone2(Reader& r, std::string_view version) {
    if (version != "2.0" && version != "2.1")
        r.fail("[Version] '" + Reader::printable(version) + "' is not 2.0 or 2.1");
    Measurement m;
    Options o;
    o.normalised = false;
    bool options_seen = false, ports_seen = false, in_data = false, in_information = false, ended = false;
    bool port_noted = false, reference_next = false;
    std::optional<std::size_t> frequencies;
    while (const auto raw = r.next()) {
        note_port_impedance(r, *raw, m, port_noted);
        const std::string_view line = trimmed(raw->substr(0, raw->find('!')));
        if (line.empty()) continue;
        if (ended) r.fail("text after [End]");
        // [Reference] may give its value on the line after the keyword.
        if (reference_next && line.front() != '[') {
            reference_next = false;
            o.ref_ohm = r.number(words(line).front(), "[Reference]");
            if (!(o.ref_ohm > 0)) r.fail("[Reference] must be above zero ohms");
            continue;
        }
        if (reference_next) r.fail("[Reference] without its value");
        if (line.front() == '[') {
            const auto [key, rest] = keyword(r, line);
            if (in_information && key != "end information") continue;
            if (key == "number of ports") {
                if (count_of(r, rest, "[Number of Ports]") != 1)
                    r.fail("[Number of Ports] is " + std::string(rest) + "; a measurement is a one-port file");
                ports_seen = true;
            } else if (key == "number of frequencies") {
                frequencies = count_of(r, rest, "[Number of Frequencies]");
            } else if (key == "reference") {
                if (rest.empty()) {
                    reference_next = true;
                    continue;
                }
                o.ref_ohm = r.number(words(rest).front(), "[Reference]");
                if (!(o.ref_ohm > 0)) r.fail("[Reference] must be above zero ohms");
            } else if (key == "network data") {
                if (!options_seen) r.fail("[Network Data] before the option line");
                if (!ports_seen) r.fail("[Network Data] before [Number of Ports]");
                in_data = true;
            } else if (key == "end") {
                in_data = false;
                ended = true;
            } else if (key == "noise data") {
                // Noise data is not the impedance; nothing after it is read.
                break;
            } else if (key == "begin information") {
                in_information = true;
            } else if (key == "end information") {
                in_information = false;
            } else if (key == "two-port data order" || key == "matrix format" ||
                       key == "number of noise frequencies" || key == "mixed-mode order") {
                // Nothing to change for one port.
            } else {
                r.fail("unknown keyword [" + Reader::printable(key) + "]");
            }
            continue;
        }
        if (in_information) continue;
        if (line.front() == '#') {
            if (options_seen) r.fail("a second option line");
            read_option_line(r, line, o);
            options_seen = true;
            continue;
        }
        if (!in_data) r.fail("data outside [Network Data]");
        add_point(r, m, data_point(r, line, o));
    }
    if (!frequencies) r.fail("no [Number of Frequencies]");
    if (!m.points.empty() && *frequencies != m.points.size())
        r.fail("[Number of Frequencies] says " + std::to_string(*frequencies) + ", the data has " +
               std::to_string(m.points.size()));
    return finished(r, std::move(m));
}

// ---- CSV -----------------------------------------------------------------------------

/// What a CSV column holds.
enum class Column { Frequency, R, X, Other };

struct CsvLayout {
    char delimiter = ',';
    bool decimal_comma = false;   ///< ';'-separated files from a spreadsheet set to a decimal comma
    std::size_t frequency = 0, r = 0, x = 0;
    double hz_per_unit = 1e6;
    double ohm_per_unit = 1;
    std::vector<std::string> names;  ///< each column's name as the header writes it
};

/// One field of a row or the header: spaces and one pair of quotes around it taken off.
std::string_view unquoted(std::string_view field) {
    field = trimmed(field);
    if (field.size() >= 2 && (field.front() == '"' || field.front() == '\'') && field.back() == field.front())
        field = trimmed(field.substr(1, field.size() - 2));
    return field;
}

std::vector<std::string_view> fields_of(std::string_view line, char delimiter) {
    if (delimiter == ' ') return words(line);
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const auto at = line.find(delimiter, start);
        fields.push_back(unquoted(line.substr(start, at - start)));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return fields;
}

std::optional<double> frequency_unit(std::string_view u) {
    if (u == "hz") return 1;
    if (u == "khz") return 1e3;
    if (u == "mhz") return 1e6;
    if (u == "ghz") return 1e9;
    return std::nullopt;
}

std::optional<double> ohm_unit(std::string_view u) {
    if (u.empty() || u == "ohm" || u == "ohms" || u == "\xce\xa9" || u == "\xe2\x84\xa6") return 1;
    if (u == "kohm" || u == "kohms" || u == "k\xce\xa9") return 1e3;
    return std::nullopt;
}

/// A header name split into its name and its unit: "Frequency (MHz)", "Freq[Hz]",
/// "r_ohm", "MHz"; both lower case, spaces taken out.
std::pair<std::string, std::string> name_and_unit(std::string_view field) {
    std::string n;
    for (const char c : lower(unquoted(field)))
        if (c != ' ' && c != '\t') n += c;
    for (const auto& [open, close] : {std::pair{'(', ')'}, std::pair{'[', ']'}}) {
        const auto at = n.find(open);
        if (at != std::string::npos && n.back() == close) return {n.substr(0, at), n.substr(at + 1, n.size() - at - 2)};
    }
    const auto underscore = n.rfind('_');
    if (underscore != std::string::npos) {
        const std::string unit = n.substr(underscore + 1);
        if (frequency_unit(unit) || (unit != "" && ohm_unit(unit))) return {n.substr(0, underscore), unit};
    }
    if (frequency_unit(n)) return {"freq", n};
    return {n, ""};
}

Column column_of(const std::string& name) {
    if (name == "f" || name.starts_with("freq")) return Column::Frequency;
    if (name == "r" || name == "rs" || name == "resistance" || name == "re(z)" || name == "real(z)") return Column::R;
    if (name == "x" || name == "xs" || name == "reactance" || name == "im(z)" || name == "imag(z)") return Column::X;
    return Column::Other;
}

/// True when the first line that says anything is a header of names, not Touchstone.
bool is_csv_header(std::string_view line) {
    const unsigned char c = static_cast<unsigned char>(line.front());
    return std::isalpha(c) || c == '"' || c == '\'';
}

CsvLayout csv_layout(Reader& r, std::string_view header) {
    CsvLayout l;
    l.delimiter = header.find(';') != std::string_view::npos    ? ';'
                  : header.find(',') != std::string_view::npos  ? ','
                  : header.find('\t') != std::string_view::npos ? '\t'
                                                                : ' ';
    l.decimal_comma = l.delimiter == ';';
    const auto fields = fields_of(header, l.delimiter);
    std::optional<std::size_t> found[3];
    double scales[3] = {1e6, 1, 1};
    const char* role[] = {"the frequency", "R", "X"};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        l.names.emplace_back(fields[i]);
        const auto [name, unit] = name_and_unit(fields[i]);
        const Column c = column_of(name);
        if (c == Column::Other) continue;
        const auto k = static_cast<std::size_t>(c);
        if (found[k])
            r.fail("the CSV header names " + std::string(role[k]) + " twice: '" + Reader::printable(fields[*found[k]]) +
                   "' and '" + Reader::printable(fields[i]) + "'");
        found[k] = i;
        const auto scale = c == Column::Frequency ? (unit.empty() ? std::optional<double>(1e6) : frequency_unit(unit))
                                                  : ohm_unit(unit);
        if (!scale)
            r.fail("the unit '" + Reader::printable(unit) + "' of the column '" + Reader::printable(fields[i]) +
                   "' is none of " + (c == Column::Frequency ? "Hz, kHz, MHz, GHz" : "ohm, kohm"));
        scales[k] = *scale;
    }
    for (std::size_t k = 0; k < 3; ++k)
        if (!found[k])
            r.fail("the CSV header '" + Reader::printable(header) + "' has no column of " + role[k] +
                   " (a CSV measurement names its columns, as mhz,r_ohm,x_ohm or Frequency (MHz),R,X)");
    if (scales[1] != scales[2]) r.fail("the CSV header gives R and X in different units");
    l.frequency = *found[0];
    l.r = *found[1];
    l.x = *found[2];
    l.hz_per_unit = scales[0];
    l.ohm_per_unit = scales[1];
    return l;
}

double csv_number(const Reader& r, const CsvLayout& l, std::string_view field, std::size_t column) {
    std::string text(field);
    if (l.decimal_comma) std::replace(text.begin(), text.end(), ',', '.');
    return r.number(text, l.names[column]);
}

Measurement read_csv(Reader& r, std::string_view header) {
    const CsvLayout l = csv_layout(r, header);
    const std::size_t needed = std::max({l.frequency, l.r, l.x}) + 1;
    Measurement m;
    while (const auto raw = r.next()) {
        const std::string_view line = trimmed(*raw);
        if (line.empty()) continue;
        const auto fields = fields_of(line, l.delimiter);
        if (fields.size() < needed)
            r.fail("a CSV row has " + std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields") +
                   "; its header names " + std::to_string(l.names.size()) + " (" + Reader::printable(header) + ")");
        const double f = csv_number(r, l, fields[l.frequency], l.frequency);
        const double re = csv_number(r, l, fields[l.r], l.r) * l.ohm_per_unit;
        const double im = csv_number(r, l, fields[l.x], l.x) * l.ohm_per_unit;
        if (f < 0) r.fail(l.names[l.frequency] + " '" + Reader::printable(fields[l.frequency]) + "' is below zero");
        if (!std::isfinite(re) || !std::isfinite(im)) r.fail("the impedance is too large to be a number in ohms");
        add_point(r, m, {scaled_mhz(r, f, l.hz_per_unit, fields[l.frequency]), {re, im}});
    }
    return finished(r, std::move(m));
}

}  // namespace

Measurement parse_measurement(std::string_view text, std::string_view source) {
    // A spreadsheet's UTF-8 file may open with a byte order mark.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // The first line that says anything decides the kind of file.
    Reader probe(text, source);
    while (const auto raw = probe.next()) {
        const std::string_view line = trimmed(raw->substr(0, raw->find('!')));
        if (line.empty()) continue;
        Reader r(text, source);
        for (int k = 0; k < probe.line(); ++k) r.next();
        if (line.front() == '[') {
            const auto [key, rest] = keyword(r, line);
            if (key == "version") return read_touchstone2(r, rest);
        }
        if (is_csv_header(line)) return read_csv(r, line);
        if (line.front() != '#' && line.find_first_of(",;") != std::string_view::npos)
            r.fail("a CSV measurement begins with a header naming its columns, as mhz,r_ohm,x_ohm, not '" +
                   Reader::printable(line) + "'");
        Reader whole(text, source);
        return read_touchstone1(whole);
    }
    return finished(probe, {});
}

std::complex<double> reflection_of(std::complex<double> z, double ref_ohm) {
    return (z - ref_ohm) / (z + ref_ohm);
}

std::complex<double> impedance_of(std::complex<double> gamma, double ref_ohm) {
    return ref_ohm * (1.0 + gamma) / (1.0 - gamma);
}
