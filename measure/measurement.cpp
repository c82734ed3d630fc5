#include "measure/measurement.h"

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

    /// The next line without its end, or nullopt after the last.
    std::optional<std::string_view> next() {
        if (pos_ > text_.size() || (pos_ == text_.size() && line_ > 0)) return std::nullopt;
        const auto end = text_.find('\n', pos_);
        const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
        std::string_view line = text_.substr(pos_, stop - pos_);
        pos_ = end == std::string_view::npos ? text_.size() + 1 : end + 1;
        ++line_;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    }

    [[noreturn]] void fail(const std::string& what) const {
        throw MeasurementError(printable(source_) + ":" + std::to_string(line_ ? line_ : 1) + ": " + what);
    }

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

    static std::string printable(std::string_view s) {
        std::string out;
        for (char c : s.substr(0, 80)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
        if (s.size() > 80) out += "...";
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

/// The point of one data line under the file's options.
MeasuredPoint data_point(Reader& r, std::string_view line, const Options& o) {
    const auto tokens = words(line);
    if (tokens.size() != 3)
        r.fail("a one-port data line has 3 numbers (frequency and one value pair), not " +
               std::to_string(tokens.size()));
    const double f = r.number(tokens[0], "the frequency");
    const double a = r.number(tokens[1], "the value");
    const double b = r.number(tokens[2], "the value");
    if (!(f > 0)) r.fail("the frequency '" + Reader::printable(tokens[0]) + "' is not above zero");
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
    return {f * o.hz_per_unit / 1e6, z};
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

Measurement read_touchstone1(Reader& r) {
    Measurement m;
    Options o;
    bool options_seen = false;
    while (const auto raw = r.next()) {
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
    std::optional<std::size_t> frequencies;
    while (const auto raw = r.next()) {
        const std::string_view line = trimmed(raw->substr(0, raw->find('!')));
        if (line.empty()) continue;
        if (ended) r.fail("text after [End]");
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
                o.ref_ohm = r.number(rest, "[Reference]");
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

Measurement read_csv(Reader& r) {
    Measurement m;
    while (const auto raw = r.next()) {
        const std::string_view line = trimmed(*raw);
        if (line.empty()) continue;
        std::vector<std::string_view> fields;
        for (std::size_t start = 0;;) {
            const auto comma = line.find(',', start);
            fields.push_back(trimmed(line.substr(start, comma - start)));
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
        if (fields.size() != 3)
            r.fail("a CSV row has 3 fields (mhz,r_ohm,x_ohm), not " + std::to_string(fields.size()));
        const double f = r.number(fields[0], "mhz");
        const double re = r.number(fields[1], "r_ohm");
        const double im = r.number(fields[2], "x_ohm");
        if (!(f > 0)) r.fail("mhz '" + Reader::printable(fields[0]) + "' is not above zero");
        add_point(r, m, {f, {re, im}});
    }
    return finished(r, std::move(m));
}

/// The CSV header, as a spreadsheet may save it: any case, spaces around the names.
bool is_csv_header(std::string_view line) {
    std::string names;
    for (const char c : lower(line))
        if (c != ' ' && c != '\t') names += c;
    return names == "mhz,r_ohm,x_ohm";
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
        if (is_csv_header(line)) return read_csv(r);
        if (line.find(',') != std::string_view::npos)
            r.fail("a CSV measurement begins with the header mhz,r_ohm,x_ohm, not '" + Reader::printable(line) + "'");
        if (line.front() == '[') {
            const auto [key, rest] = keyword(r, line);
            if (key == "version") return read_touchstone2(r, rest);
        }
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
