// Fills the manual's generated parts from the program's own tables, so the page cannot
// disagree with them: every station-file key with its unit and accepted range and the
// screen's input keys (the table of inputs), the amateur bands (the band plan) and the
// version.
//
//   manual_tables TEMPLATE.scd OUTPUT.scd VERSION
//
// A line of the template that is exactly @STATION_KEYS@, @INPUT_KEYS@ or @BANDS@ is
// replaced by the generated text; @VERSION@ anywhere is replaced by VERSION.

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "analysis/band_plan.h"
#include "state/inputs.h"

namespace {

/// Shortest plain decimal (no exponent) that reads back as the same double.
std::string shortest(double v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

/// What the prompt asks for, without its "Enter " and trailing dots:
/// " Enter length of coaxial line, metres ....  " -> "length of coaxial line, metres".
std::string meaning(std::string_view prompt, bool capital = true) {
    std::string_view p = prompt;
    while (!p.empty() && p.front() == ' ') p.remove_prefix(1);
    if (p.substr(0, 6) == "Enter ") p.remove_prefix(6);
    while (!p.empty() && (p.back() == ' ' || p.back() == '.')) p.remove_suffix(1);
    std::string out(p);
    if (capital && !out.empty() && out[0] >= 'a' && out[0] <= 'z')
        out[0] = static_cast<char>(out[0] - 'a' + 'A');
    if (!capital && !out.empty() && out[0] >= 'A' && out[0] <= 'Z' && !(out.size() > 1 && out[1] >= 'A' && out[1] <= 'Z'))
        out[0] = static_cast<char>(out[0] - 'A' + 'a');
    return out;
}

std::string range(const InputSpec& in) {
    std::string unit = in.unit.empty() ? "" : " " + std::string(in.unit);
    if (in.upper) return shortest(in.lower) + " to " + shortest(*in.upper) + unit;
    return "at least " + shortest(in.lower) + unit;
}

/// scdoc treats * and _ as emphasis; the key names hold underscores.
std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '_' || c == '*' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

void station_keys(std::ostream& out) {
    std::string_view table;
    for (const InputSpec& in : kInputs) {
        const std::string_view key = in.file_key;
        const auto dot = key.find('.');
        if (key.substr(0, dot) != table) {
            table = key.substr(0, dot);
            out << "*[" << table << "]*\n\n";
        }
        out << "\t*" << escaped(key.substr(dot + 1)) << "* = _number_\n"
            << "\t\t" << meaning(in.prompt) << ". Accepted: " << range(in)
            << ". On the screen: key *" << in.key << "*.\n\n";
    }
}

/// The step of one sweep key, as the command cycle applies it.
std::string step(const SweepKeys& k, bool up) {
    std::string out;
    if (k.factor != 1) out = (up ? "multiplied by " : "divided by ") + shortest(k.factor);
    if (k.offset != 0) {
        if (!out.empty()) out += ", then ";
        out += shortest(k.offset) + (up ? " added" : " subtracted");
    }
    return out;
}

/// The main screen's keys that the table of inputs defines: one prompt letter per
/// input, and the sweep keys with their steps.
void input_keys(std::ostream& out) {
    for (const InputSpec& in : kInputs) {
        for (const SweepKeys& k : in.sweeps) {
            if (!k.down) continue;
            out << "*" << k.down << "* / *" << k.up << "*\n\t" << meaning(in.prompt)
                << ": down (" << step(k, false) << ") / up (" << step(k, true) << ").\n\n";
        }
    }
    for (const InputSpec& in : kInputs)
        out << "*" << in.key << "*\n\tType a new value for the " << meaning(in.prompt, false)
            << ", " << range(in) << ".\n\n";
}

void bands(std::ostream& out) {
    bool first = true;
    for (const Band& b : kBands) {
        if (!first) out << "\n";
        first = false;
        out << "\t*" << b.name << "*\t" << shortest(b.low_mhz) << " to " << shortest(b.high_mhz)
            << " MHz";
    }
    out << "\n";
}

std::string with_version(std::string line, const std::string& version) {
    const std::string mark = "@VERSION@";
    for (auto at = line.find(mark); at != std::string::npos; at = line.find(mark, at))
        line.replace(at, mark.size(), version);
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: manual_tables TEMPLATE OUTPUT VERSION\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "manual_tables: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream filled;
    for (std::string line; std::getline(in, line);) {
        if (line == "@STATION_KEYS@") station_keys(filled);
        else if (line == "@BANDS@") bands(filled);
        else if (line == "@INPUT_KEYS@") input_keys(filled);
        else filled << with_version(line, argv[3]) << "\n";
    }
    const std::string tmp = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(tmp);
        out << filled.str();
        if (!out.flush()) {
            std::fprintf(stderr, "manual_tables: cannot write %s\n", tmp.c_str());
            return 1;
        }
    }
    return std::rename(tmp.c_str(), argv[2]) == 0 ? 0 : 1;
}
