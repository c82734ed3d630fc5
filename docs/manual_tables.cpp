// Fills the manual's generated parts from the program itself, so the page cannot
// disagree with it: every station-file key with its unit and accepted range and the
// screen's input keys (the table of inputs), the named results, the cable types, the
// amateur bands (the band plan), the version, and one section per command the parser
// knows.
//
//   manual_tables TEMPLATE COMMANDS_DIR OPTION_LIST EXAMPLE_STATION VERSION OUTPUT
//
// A line that is exactly @STATION_KEYS@, @INPUT_KEYS@, @RESULT_NAMES@, @CABLE_TYPES@ or
// @BANDS@ is replaced by that list, @EXAMPLE_STATION@ by the file EXAMPLE_STATION (a
// station file the program wrote); @VERSION@ anywhere by VERSION. OPTION_LIST is the
// output of `hfchain --list-options`; for each "command NAME" in it,
// COMMANDS_DIR/NAME.scd (its synopsis line, a blank line, its description) gives a
// synopsis line at @SYNOPSES@ and a subsection at @COMMANDS@. A command without a file
// is left out here and reported by the manual's option check.

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/band_plan.h"
#include "export/result_fields.h"
#include "station/cables.h"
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
std::string meaning(std::string_view prompt) {
    std::string_view p = prompt;
    while (!p.empty() && p.front() == ' ') p.remove_prefix(1);
    if (p.substr(0, 6) == "Enter ") p.remove_prefix(6);
    while (!p.empty() && (p.back() == ' ' || p.back() == '.')) p.remove_suffix(1);
    std::string out(p);
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z')
        out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return out;
}

/// The first letter in lower case, unless it starts an abbreviation ("HF impedance").
std::string lowered(std::string text) {
    const auto upper = [&](std::size_t i) {
        return i < text.size() && text[i] >= 'A' && text[i] <= 'Z';
    };
    if (upper(0) && !upper(1)) text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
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
        out << "*" << in.key << "*\n\tType a new value for the " << lowered(meaning(in.prompt))
            << ", " << range(in) << ".\n\n";
}

/// One band a line, under an option's description: "160 m: 1.8 to 2 MHz". In scdoc the
/// lines after a forced break ("++") carry no indent of their own.
void bands(std::ostream& out) {
    for (std::size_t i = 0; i < kBands.size(); ++i) {
        const Band& b = kBands[i];
        out << (i == 0 ? "\t\t*" : "*") << b.name << "* m: " << shortest(b.low_mhz) << " to "
            << shortest(b.high_mhz)
            << " MHz" << (i + 1 < kBands.size() ? "++" : "") << "\n";
    }
}

std::string with_version(std::string line, const std::string& version) {
    const std::string mark = "@VERSION@";
    for (auto at = line.find(mark); at != std::string::npos; at = line.find(mark, at))
        line.replace(at, mark.size(), version);
    return line;
}

/// Every named result, as a sentence: "*coax\_r\_in\_ohm*, ... and *overall\_s\_units*."
void result_names(std::ostream& out) {
    for (std::size_t i = 0; i < kResultFields.size(); ++i) {
        if (i > 0) out << (i + 1 == kResultFields.size() ? " and " : ", ");
        out << "*" << escaped(kResultFields[i].name) << "*";
    }
    out << ".\n";
}

/// The cable library's types, by the table that can name them.
void cable_types(std::ostream& out) {
    for (LineKind kind : {LineKind::coax, LineKind::twinline}) {
        out << "\t*[" << line_kind_name(kind) << "]*\n";
        for (const Cable& c : kCables)
            if (c.kind == kind) out << "\t\t*" << c.name << "*: " << c.description << ".\n\n";
    }
}

/// A command's page text: its synopsis line and the rest.
struct CommandPage {
    std::string name;
    std::string synopsis;
    std::string body;
};

/// The page texts of the commands in the option list, in its order.
std::vector<CommandPage> command_pages(const std::string& dir, std::istream& listing) {
    std::vector<CommandPage> pages;
    for (std::string line; std::getline(listing, line);) {
        if (line.rfind("command ", 0) != 0) continue;
        CommandPage page{line.substr(8), {}, {}};
        std::ifstream in(dir + "/" + page.name + ".scd");
        if (!in) continue;
        std::getline(in, page.synopsis);
        std::ostringstream rest;
        rest << in.rdbuf();
        page.body = rest.str();
        pages.push_back(std::move(page));
    }
    return pages;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fputs("usage: manual_tables TEMPLATE COMMANDS_DIR OPTION_LIST EXAMPLE_STATION "
                   "VERSION OUTPUT\n",
                   stderr);
        return 2;
    }
    std::ifstream in(argv[1]), listing(argv[3]), example(argv[4]);
    for (int i : {1, 3, 4}) {
        if (std::ifstream(argv[i])) continue;
        std::fprintf(stderr, "manual_tables: cannot read %s\n", argv[i]);
        return 1;
    }
    const std::vector<CommandPage> pages = command_pages(argv[2], listing);
    const std::string version = argv[5], output = argv[6];

    std::ostringstream filled;
    std::string example_text;
    {
        std::ostringstream text;
        text << example.rdbuf();
        example_text = text.str();
        if (!example_text.ends_with('\n')) example_text += '\n';
    }
    // One line of the template or of a command page.
    const auto fill = [&](const std::string& line) {
        if (line == "@STATION_KEYS@") station_keys(filled);
        else if (line == "@BANDS@") bands(filled);
        else if (line == "@INPUT_KEYS@") input_keys(filled);
        else if (line == "@RESULT_NAMES@") result_names(filled);
        else if (line == "@CABLE_TYPES@") cable_types(filled);
        else if (line == "@EXAMPLE_STATION@") filled << example_text;
        else filled << with_version(line, version) << "\n";
    };
    const auto fill_text = [&](const std::string& text) {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) fill(line);
    };
    for (std::string line; std::getline(in, line);) {
        if (line == "@SYNOPSES@") {
            for (const CommandPage& p : pages) filled << p.synopsis << "\n\n";
        } else if (line == "@COMMANDS@") {
            for (const CommandPage& p : pages) {
                filled << "## " << p.name << "\n\n" << p.synopsis << "\n";
                fill_text(p.body);
                filled << "\n";
            }
        } else {
            fill(line);
        }
    }
    const std::string tmp = output + ".tmp";
    {
        std::ofstream out(tmp);
        out << filled.str();
        if (!out.flush()) {
            std::fprintf(stderr, "manual_tables: cannot write %s\n", tmp.c_str());
            return 1;
        }
    }
    return std::rename(tmp.c_str(), output.c_str()) == 0 ? 0 : 1;
}
