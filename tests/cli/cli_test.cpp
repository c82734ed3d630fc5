// The command line driven in-process: option handling, station files through the
// options, and show's machine formats against the models' own values.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "analysis/evaluate.h"
#include "cli/cli.h"
#include "command_run.h"
#include "export/report_fields.h"
#include "export/result_fields.h"
#include "state/inputs.h"
#include "station/station.h"

namespace {

namespace fs = std::filesystem;

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// ---- Option handling -------------------------------------------------------------------

TEST(Options, StatusAndFirstLineOfEachKindOfCall) {
    const struct {
        std::vector<std::string> args;
        int status;
        const char* out_first;  ///< first line of stdout, or nullptr for none
        const char* err_first;  ///< first line of stderr, or nullptr for none
    } cases[] = {
        {{"--help"}, 0, "Calculator for an HF transmitting installation: L-network tuner, coaxial "
                        "line, balun, twin-wire feeder and a horizontal dipole over real soil.", nullptr},
        {{"show", "--help"}, 0, "Every input and every result of one installation at one frequency",
         nullptr},
        {{"--version"}, 0, "hfchain 1.0.0", nullptr},
        {{"--bogus"}, 2, nullptr, "hfchain: The following argument was not expected: --bogus"},
        {{"frobnicate"}, 2, nullptr,
         "hfchain: unknown command 'frobnicate' (commands: show, edit, bands, sweep, scan, merge, nec, cables, compare, fit, deembed, report)"},
        {{"show", "--preset", "g5rv", "--colour"}, 2, nullptr,
         "hfchain show: The following argument was not expected: --colour"},
        {{"show", "--preset"}, 2, nullptr, "hfchain show: --preset: 1 required TEXT:{g5rv,160m,remote-tuner,choke-dipole,g5rv-4to1} missing"},
        {{"show", "--preset", "g5rv", "--mhz"}, 2, nullptr, "hfchain show: --mhz: 1 required F missing"},
        {{"show", "--preset", "yagi"}, 2, nullptr, "hfchain show: --preset: yagi not in {g5rv,160m,remote-tuner,choke-dipole,g5rv-4to1}"},
        {{"show", "--preset", "g5rv", "--mhz", "fourteen"}, 2, nullptr,
         "hfchain show: --mhz: \"fourteen\" must be a decimal number of MHz"},
        {{"show", "--preset", "g5rv", "--format", "xml"}, 2, nullptr,
         "hfchain show: --format: xml not in {text,csv,json,toml,markdown}"},
        {{"show"}, 2, nullptr, "hfchain show: needs a STATION file or --preset g5rv|160m"},
        {{"show", "a.toml", "--preset", "g5rv"}, 2, nullptr,
         "hfchain show: give either a STATION file or --preset, not both"},
        {{"compare", "a.toml", "m.s1p", "--preset", "g5rv"}, 2, nullptr,
         "hfchain compare: give either a STATION file or --preset, not both"},
        {{"show", "/nonexistent/a.toml"}, 1, nullptr,
         "hfchain: /nonexistent/a.toml: cannot read: No such file or directory"},
        // An empty value, as `--mhz "$F"` with F unset, is not taken as no option.
        {{"show", "--preset", "g5rv", "--mhz", ""}, 2, nullptr,
         "hfchain show: --mhz: needs a value, not an empty string"},
        {{"bands", "--preset", "g5rv", "--bands", ""}, 2, nullptr,
         "hfchain bands: --bands: needs a value, not an empty string"},
        {{"sweep", "--preset", "g5rv", "--from", "7", "--to", "7.3", "--step", "0.1", "-o", ""}, 2, nullptr,
         "hfchain sweep: --output: needs a value, not an empty string"},
        {{"show", ""}, 2, nullptr, "hfchain show: STATION: needs a value, not an empty string"},
        {{"bands", "--preset", "g5rv", ""}, 2, nullptr, "hfchain bands: STATION: needs a value, not an empty string"},
    };
    for (const auto& c : cases) {
        const CommandRun r = run_command(c.args);
        const std::string call = ::testing::PrintToString(c.args);
        EXPECT_EQ(r.status, c.status) << call << "\n" << r.err;
        EXPECT_EQ(c.out_first ? first_line(r.out) : r.out, c.out_first ? c.out_first : "") << call;
        EXPECT_EQ(c.err_first ? first_line(r.err) : r.err, c.err_first ? c.err_first : "") << call;
        if (c.status == 2) {
            EXPECT_NE(r.err.find("--help"), std::string::npos) << call << ": no hint";
        }
    }
}

/// Standard output on a full disk: every write fails.
class FullOutput : public std::streambuf {
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(Options, OutputThatCannotBeWrittenIsAFailureEvenForHelpAndVersion) {
    const std::vector<std::vector<std::string>> calls = {
        {"--help"}, {"--version"}, {"show", "--help"}, {"show", "--preset", "g5rv"},
        {"bands", "--preset", "g5rv", "--bands", "40", "--format", "json"}, {"cables"},
    };
    for (const auto& args : calls) {
        SCOPED_TRACE(::testing::PrintToString(args));
        std::vector<const char*> argv{"hfchain"};
        for (const std::string& a : args) argv.push_back(a.c_str());
        FullOutput full;
        std::ostream out(&full);
        std::ostringstream err;
        EXPECT_EQ(run_cli(static_cast<int>(argv.size()), argv.data(), CliIo{out, err}), 1);
        EXPECT_EQ(err.str(), "hfchain: cannot write the output: standard output failed\n");
    }
}

// ---- Text from outside on a terminal -----------------------------------------------------

/// The first byte sequence a terminal would act on rather than show: a control byte
/// other than a newline, DEL, a C1 control in UTF-8, or a bidirectional override.
std::string::size_type terminal_command_at(const std::string& text) {
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if ((c < 0x20 && c != '\n') || c == 0x7F || (c == 0xC2 && next >= 0x80 && next <= 0x9F) ||
            text.compare(i, 3, "\xE2\x80\xAE") == 0)
            return i;
    }
    return std::string::npos;
}

class OutsideText : public CommandFolder {};

TEST_F(OutsideText, NamesKeysAndFileNamesReachTextViewsAndMessagesWithoutTerminalCommands) {
    const std::string body = run_command({"show", "--preset", "g5rv", "--format", "toml"}).out;
    // Clear screen, bell, a line break, a C1 CSI (U+009B), a right-to-left override.
    const std::string hostile = write("hostile.toml",
        "name = \"ham\\u001b[2J\\u0007\\r\\nshack\\u009b31m \\u202Eevil\"\n" + body);
    const std::string plain = write("plain.toml", body);
    const std::string bad_key = write("key.toml", "[coax]\n\"\\u001b]0;title\\u0007\" = 1\n");
    const std::string esc_path = (dir_ / "\x1b[2Jgone.toml").string();
    const std::vector<std::string> sweep = {"sweep", hostile, "--from", "7", "--to", "7.2", "--step", "0.1"};
    const std::vector<std::vector<std::string>> calls = {
        {"show", hostile},
        {"show", hostile, "--format", "markdown"},
        {"bands", hostile, "--bands", "40"},
        {"bands", hostile, "--bands", "40", "--format", "markdown"},
        {"bands", plain, hostile, "--bands", "40"},
        {"sweep", hostile, "--from", "7", "--to", "7.2", "--step", "0.1", "--format", "text"},
        {"scan", hostile, "--vary", "coax.length_m=5:6:1", "--mhz", "7"},
        {"nec", hostile, "--mhz", "7"},
        {"show", bad_key},
        {"show", esc_path},
        {"show", "--preset", "\x1b[2J"},
        {"show", hostile, "--set", "\x1b[2J=1"},
    };
    for (const auto& args : calls) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const CommandRun r = run_command(args);
        EXPECT_NE(r.out + r.err, "");
        EXPECT_EQ(terminal_command_at(r.out), std::string::npos) << r.out;
        EXPECT_EQ(terminal_command_at(r.err), std::string::npos) << r.err;
    }
    // The name stays recognisable, and on one line.
    EXPECT_EQ(first_line(run_command({"show", hostile}).out), "ham?[2J?  shack?31m ?evil, at 14.15 MHz");
    // A Touchstone comment stays one comment: the name cannot start an option line.
    const std::string s1p = (dir_ / "coax.s1p").string();
    std::vector<std::string> args = sweep;
    args.insert(args.end(), {"--s1p", s1p});
    ASSERT_EQ(run_command(args).status, 0);
    const std::string touchstone = read(s1p);
    EXPECT_EQ(terminal_command_at(touchstone), std::string::npos);
    EXPECT_NE(touchstone.find("\n! station: ham?[2J?  shack?31m ?evil\n"), std::string::npos) << touchstone;
}

TEST_F(OutsideText, AMarkdownHeadingShowsTheNameLiterally) {
    const std::string file = write("md.toml", "name = \"G5RV *portable* | 10_m\"\n" +
                                                  run_command({"show", "--preset", "g5rv", "--format", "toml"}).out);
    const std::string name = "G5RV \\*portable\\* \\| 10\\_m";
    const struct {
        std::vector<std::string> args;
        std::string heading;
    } cases[] = {
        {{"show", file, "--format", "markdown"}, "**" + name + ", at 14.15 MHz**"},
        {{"bands", file, "--bands", "20", "--format", "markdown"}, "**Bands: " + name + "**"},
        {{"nec", file, "--mhz", "14.15", "--format", "markdown"}, "**NEC-2 cross-check of the dipole: " + name + "**"},
    };
    for (const auto& c : cases) {
        const CommandRun r = run_command(c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(first_line(r.out), c.heading);
    }
}

TEST_F(OutsideText, AFileNameThatIsNotUtf8StillGivesValidJson) {
    const std::string file = write("\xff\xfe.toml", run_command({"show", "--preset", "g5rv", "--format", "toml"}).out);
    const std::vector<std::vector<std::string>> calls = {
        {"bands", file, "--bands", "40", "--format", "json"},
        {"sweep", file, "--from", "7", "--to", "7.2", "--step", "0.1", "--format", "json"},
        {"scan", file, "--vary", "coax.length_m=5:6:1", "--mhz", "7", "--format", "json"},
    };
    for (const auto& args : calls) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const CommandRun r = run_command(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const nlohmann::json doc = nlohmann::json::parse(r.out);
        const std::string label = doc.contains("station") ? doc["station"].get<std::string>() : "";
        EXPECT_NE(label.find(".toml"), std::string::npos) << r.out.substr(0, 200);
    }
}

// ---- show's machine formats ------------------------------------------------------------

/// A result as JSON must be the model's double itself, or null where it is not finite.
void expect_json_equals_models(const nlohmann::json& results, const SystemState& s) {
    ASSERT_EQ(results.size(), kResultFields.size());
    for (const ResultField& f : kResultFields) {
        const nlohmann::json& v = results.at(std::string(f.name));
        if (f.cell) {
            EXPECT_EQ(v, json_cell(f.cell(s))) << f.name;
            continue;
        }
        if (f.text) {
            EXPECT_EQ(v, std::string(f.text(s))) << f.name;
            continue;
        }
        const double model = f.number(s);
        if (!std::isfinite(model)) {
            EXPECT_TRUE(v.is_null()) << f.name;
            continue;
        }
        ASSERT_TRUE(v.is_number()) << f.name;
        const double shown = v.get<double>();
        EXPECT_EQ(std::memcmp(&shown, &model, sizeof model), 0) << f.name << " " << shown << " vs " << model;
    }
}

TEST(Show, JsonOfBothPresetsEqualsTheModelsExactly) {
    for (std::string_view preset : kPresetNames) {
        const CommandRun r = run_command({"show", "--preset", std::string(preset), "--format", "json"});
        ASSERT_EQ(r.status, 0) << r.err;
        const nlohmann::json doc = nlohmann::json::parse(r.out);
        const Station st = preset_station(preset);
        expect_json_equals_models(doc.at("results"), evaluate(st.inputs, st.inputs.FREQ));
        for (const InputSpec& in : kInputs) {
            const std::string key(in.file_key);
            const auto dot = key.find('.');
            EXPECT_EQ(doc.at("inputs").at(key.substr(0, dot)).at(key.substr(dot + 1)).get<double>(),
                      st.inputs.*in.member)
                << key;
        }
    }
}

// A dipole wire a kilometre thick leaves the chain without a load the tuner can match.
TEST(Show, NoMatchIsNoneWithNullTunerValues) {
    const CommandRun r = run_command({"show", "--preset", "160m", "--set", "dipole.wire_mm=1e9", "--format", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json res = nlohmann::json::parse(r.out).at("results");
    Station st = preset_station("160m");
    st.inputs.D1 = 1e9;
    const SystemState s = evaluate(st.inputs, st.inputs.FREQ);
    ASSERT_EQ(tuner_shunt_at(s), "none") << "pick a frequency with no match for this test";
    EXPECT_EQ(res.at("tuner_shunt_at"), "none");
    for (const char* name : {"tuner_series_x_ohm", "tuner_shunt_x_ohm", "tuner_eff_pct", "tuner_loss_db",
                             "tuner_series_uh", "tuner_series_pf", "tuner_shunt_uh", "tuner_shunt_pf"})
        EXPECT_TRUE(res.at(name).is_null()) << name;
    expect_json_equals_models(res, s);
    const CommandRun csv = run_command({"show", "--preset", "160m", "--set", "dipole.wire_mm=1e9", "--format", "csv"});
    EXPECT_NE(csv.out.find(",none,,,,,,,,,"), std::string::npos) << csv.out;
    EXPECT_EQ(csv.out.find("nan"), std::string::npos);
}

// The words of the first line of `text` that contains `marker`.
std::vector<std::string> words_of_line_with(const std::string& text, const std::string& marker) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(marker) == std::string::npos) continue;
        std::istringstream cells(line);
        std::vector<std::string> words;
        for (std::string w; cells >> w;) words.push_back(w);
        return words;
    }
    return {};
}

// What JSON writes as null and CSV leaves empty, every view for people shows as the
// screen does: "***", never "n/a", "nan" or "-".
TEST(TextViews, AValueThatCannotBeComputedIsThreeStars) {
    for (const char* format : {"text", "markdown"}) {
        const CommandRun r =
            run_command({"show", "--preset", "160m", "--set", "dipole.wire_mm=1e9", "--format", format});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> row = words_of_line_with(r.out, "series reactance");
        EXPECT_NE(std::find(row.begin(), row.end(), "***"), row.end()) << r.out;
        EXPECT_EQ(r.out.find("n/a"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("nan"), std::string::npos) << r.out;
    }
    const CommandRun sweep = run_command({"sweep", "--preset", "g5rv", "--set", "dipole.height_m=0.1", "--set",
                                          "dipole.wire_mm=300", "--from", "7", "--to", "7.2", "--points", "2",
                                          "--format", "text"});
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    const std::vector<std::string> row = words_of_line_with(sweep.out, "no match");
    ASSERT_GE(row.size(), 6u) << sweep.out;
    // Eff %, Loss dB, Rad W, Coax V, Twin V; then the limits column, where "-" says none are given.
    EXPECT_EQ(std::vector<std::string>(row.end() - 6, row.end()),
              (std::vector<std::string>{"***", "***", "***", "***", "***", "-"}))
        << sweep.out;
}

std::vector<std::string> csv_fields(const std::string& line) {
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == ',') fields.emplace_back();
        else fields.back() += c;
    }
    return fields;
}

TEST(Show, CsvAndJsonAgree) {
    for (const char* preset : {"g5rv", "160m"}) {
        for (const char* mhz : {"1.85", "7.1", "14.15", "29"}) {
            const CommandRun js = run_command({"show", "--preset", preset, "--mhz", mhz, "--format", "json"});
            const CommandRun csv = run_command({"show", "--preset", preset, "--mhz", mhz, "--format", "csv"});
            ASSERT_EQ(js.status, 0);
            ASSERT_EQ(csv.status, 0);
            const nlohmann::json doc = nlohmann::json::parse(js.out);
            const auto crlf = csv.out.find("\r\n");
            ASSERT_NE(crlf, std::string::npos);
            ASSERT_TRUE(csv.out.ends_with("\r\n"));
            const auto names = csv_fields(csv.out.substr(0, crlf));
            const auto values = csv_fields(csv.out.substr(crlf + 2, csv.out.size() - crlf - 4));
            ASSERT_EQ(names.size(), values.size());
            const std::size_t first_report = 2 + kInputs.size() + kResultFields.size();
            ASSERT_EQ(names.size(), first_report + report_names(ReportFormat::csv).size());
            for (std::size_t i = 2 + kInputs.size(); i < names.size(); ++i) {
                const std::string group = i < first_report ? "results" : "tuner";
                // The tuner's parts: columns tuner_partN_KEY in CSV, one list in JSON.
                nlohmann::json v;
                // The system gain at each elevation: columns system_gain_dbi_at_E in CSV, one object in JSON.
                const std::string at = "system_gain_dbi_at_";
                if (names[i].starts_with("tuner_part") && names[i] != "tuner_parts") {
                    const std::size_t k = std::size_t(names[i][10] - '1');
                    const nlohmann::json& parts = doc.at("tuner").at("tuner_parts");
                    v = k < parts.size() ? parts[k].at(names[i].substr(12)) : nlohmann::json();
                } else if (names[i].starts_with(at)) {
                    v = doc.at("gain").at("system_gain_dbi_at").at(names[i].substr(at.size()));
                } else if (i < first_report) {
                    v = doc.at(group).at(names[i]);
                } else {
                    const auto named = [&](const ReportField& r) { return r.name == names[i]; };
                    const auto* f = std::find_if(kReportFields.begin(), kReportFields.end(), named);
                    const bool gain = f == kReportFields.end();
                    if (gain) f = std::find_if(kGainFields.begin(), kGainFields.end(), named);
                    ASSERT_TRUE(!gain || f != kGainFields.end()) << names[i];
                    v = doc.at(std::string(f->group)).at(names[i]);
                }
                if (v.is_null()) {
                    EXPECT_EQ(values[i], "") << names[i];
                } else if (v.is_string()) {
                    EXPECT_EQ(values[i], v.get<std::string>()) << names[i];
                } else if (v.is_boolean()) {
                    EXPECT_EQ(values[i], v.get<bool>() ? "true" : "false") << names[i];
                } else {
                    double x = 0;
                    std::from_chars(values[i].data(), values[i].data() + values[i].size(), x);
                    EXPECT_EQ(x, v.get<double>()) << names[i] << " at " << mhz;
                }
            }
            EXPECT_EQ(values[2 + 13], mhz) << "frequency column";
        }
    }
}

std::string six_digits(double x) {
    char buf[32];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 6).ptr);
}

// The readable views show every result that has a value, each once, in both formats.
TEST(Show, TextAndMarkdownShowEveryResult) {
    for (std::string_view preset : kPresetNames) {
        const Station st = preset_station(preset);
        const SystemState s = evaluate(st.inputs, st.inputs.FREQ);
        const CommandRun text = run_command({"show", "--preset", std::string(preset)});
        const CommandRun md = run_command({"show", "--preset", std::string(preset), "--format", "markdown"});
        ASSERT_EQ(text.status, 0);
        ASSERT_EQ(md.status, 0);
        for (const ResultField& f : kResultFields) {
            if (f.cell) {  // the shunt's end shows as its text; the network's own fields are not the screen's
                if (f.name == "tuner_shunt_at") {
                    EXPECT_NE(text.out.find("  " + std::get<std::string>(f.cell(s)) + "\n"), std::string::npos);
                }
                continue;
            }
            const std::string value = f.text ? std::string(f.text(s)) : six_digits(f.number(s));
            if (!f.text && !std::isfinite(f.number(s))) continue;
            const bool in_text = text.out.find("  " + value + " ") != std::string::npos ||
                                 text.out.find("  " + value + "\n") != std::string::npos;
            EXPECT_TRUE(in_text) << f.name << " " << value;
            EXPECT_NE(md.out.find("| " + value + " |"), std::string::npos) << f.name << " " << value;
        }
        for (const char* part : {"Tuner (L-network)", "Coaxial line", "Balun", "Twin line", "Dipole",
                                 "Whole installation"})
            EXPECT_NE(text.out.find(std::string("\n") + part + "\n"), std::string::npos) << part;
        EXPECT_EQ(text.out.find("n/a"), std::string::npos) << "a matched tuner has every value";
    }
    const CommandRun named = run_command({"show", "--preset", "g5rv", "--set", "dipole.wire_mm=1e9"});
    EXPECT_NE(named.out.find("The tuner finds no match at this frequency."), std::string::npos);
}

TEST(Show, TomlIsAStationFileOfTheOverriddenInputs) {
    const CommandRun r = run_command({"show", "--preset", "g5rv", "--set", "coax.length_m=20.25", "--mhz", "7.05",
                       "--format", "toml"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> warnings;
    const Station st = parse_station(r.out, "out", warnings);
    EXPECT_EQ(st.inputs.L3, 20.25);
    EXPECT_EQ(st.inputs.FREQ, 7.05);
    EXPECT_EQ(st.inputs.LX, preset_station("g5rv").inputs.LX);
}

// ---- The file's checks, through the options --------------------------------------------

class StationOptionsTest : public CommandFolder {};

// Each value is tried as --set (or --mhz) and as the same line in a station file: both
// must be accepted or refused alike, with the same words about the range.
TEST_F(StationOptionsTest, SetAndMhzApplyTheFilesLimits) {
    const struct {
        const char* key;
        const char* value;
        int status;
        const char* says;  ///< on stderr, or nullptr for nothing
    } cases[] = {
        {"coax.velocity", "1.5", 2, "coax.velocity = 1.5 is out of range (from 0.2 to 1)"},
        {"coax.velocity", "1", 0, nullptr},
        {"dipole.height_m", "0.05", 2, "dipole.height_m = 0.05 is out of range (from 0.1 to 1000 m)"},
        {"ground.resistivity_ohm_m", "20001", 2, "out of range (from 0.22 to 20000 ohm.m)"},
        {"balun.ratio", "0.9", 2, "balun.ratio = 0.9 is out of range"},
        {"twinline.length_m", "0", 0, nullptr},
        {"operating.frequency_mhz", "0.5", 2, "operating.frequency_mhz = 0.5 is out of range (from 1 to 60 MHz)"},
        {"operating.frequency_mhz", "75", 0, "warning: "},
    };
    const std::string g5rv = station_toml(preset_station("g5rv"));
    for (const auto& c : cases) {
        const std::string line = std::string(c.key).substr(std::string(c.key).find('.') + 1);
        std::string text = g5rv;
        const auto at = text.find(line + " = ", text.find("[" + std::string(c.key).substr(0, std::string(c.key).find('.')) + "]"));
        text.replace(at, text.find('\n', at) - at, line + " = " + c.value);
        const std::string file = write("case.toml", text);
        std::vector<std::vector<std::string>> calls = {
            {"show", "--preset", "g5rv", "--set", std::string(c.key) + "=" + c.value, "--format", "json"},
            {"show", file, "--format", "json"}};
        if (std::string(c.key) == "operating.frequency_mhz")
            calls.push_back({"show", "--preset", "g5rv", "--mhz", c.value, "--format", "json"});
        for (const auto& args : calls) {
            const CommandRun r = run_command(args);
            const std::string call = ::testing::PrintToString(args);
            EXPECT_EQ(r.status, c.status) << call << "\n" << r.err;
            if (c.says) {
                EXPECT_NE(r.err.find(c.says), std::string::npos) << call << "\n" << r.err;
            } else {
                EXPECT_EQ(r.err, "") << call;
            }
            if (c.status != 0) {
                EXPECT_EQ(r.out, "") << call;
            }
        }
        EXPECT_EQ(read(file), text) << "the file is never changed by reading";
    }
}

TEST(StationOptionsSet, WrongAssignmentsAreUsageErrors) {
    const struct {
        const char* set;
        const char* says;
    } cases[] = {
        {"coax.length=5", "hfchain: --set: unknown key coax.length (keys: coax.length_m, "},
        {"coax.length_m", "hfchain: --set coax.length_m: expected KEY=VALUE"},
        {"coax.length_m=ten", "hfchain: --set coax.length_m: \"ten\" is not a decimal number"},
        {"coax.length_m=10,5", "hfchain: --set coax.length_m: \"10,5\" is not a decimal number"},
        {"coax.length_m=", "hfchain: --set coax.length_m: \"\" is not a decimal number"},
        {"coax.length_m=nan", "hfchain: --set coax.length_m: \"nan\" is not a decimal number"},
    };
    for (const auto& c : cases) {
        const CommandRun r = run_command({"show", "--preset", "g5rv", "--set", c.set});
        EXPECT_EQ(r.status, 2) << c.set;
        EXPECT_EQ(r.err.substr(0, std::strlen(c.says)), c.says) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

class BadStationFile : public CommandFolder {};

TEST_F(BadStationFile, EachKindGivesItsMessageStatus2AndTheFileUnchanged) {
    const std::string good = station_toml(preset_station("160m"));
    const struct {
        const char* what;
        std::string text;
        const char* says;
    } cases[] = {
        {"malformed", good + "[coax\n", ":29:6: "},
        {"unknown table", good + "[tunner]\ncoil_q = 100\n", "unknown table [tunner]"},
        {"unknown key", good.substr(0, good.find("[balun]")) + "lenght_m = 3.0\n" +
                            good.substr(good.find("[balun]")),
         ":7:1: unknown key coax.lenght_m"},
        {"missing input", good.substr(0, good.find("[operating]")), "missing operating.frequency_mhz"},
        {"non-number", "name = \"x\"\n" + good.substr(0, good.find("frequency_mhz")) + "frequency_mhz = \"1.9\"\n",
         "operating.frequency_mhz must be a number"},
        {"out of range", "[balun]\nratio = 0\n" + good.substr(good.find("[twinline]")) +
                             good.substr(0, good.find("[balun]")),
         "balun.ratio = 0 is out of range"},
    };
    for (const auto& c : cases) {
        const std::string file = write("bad.toml", c.text);
        const CommandRun r = run_command({"show", file, "--format", "json"});
        EXPECT_EQ(r.status, 2) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_EQ(first_line(r.err).rfind("hfchain: " + file + ":", 0), 0u) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(read(file), c.text) << c.what;
    }
}

TEST_F(BadStationFile, FrequencyAbove60IsShownWithAWarning) {
    std::string text = station_toml(preset_station("g5rv"));
    text.replace(text.find("14.15"), 5, "61.5");
    const std::string file = write("high.toml", text);
    const CommandRun r = run_command({"show", file, "--format", "json"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(first_line(r.err),
              "hfchain: warning: " + file + ":25:1: operating.frequency_mhz = 61.5 is above 60 MHz; "
              "the models are meant for 1 to 60 MHz");
    EXPECT_EQ(nlohmann::json::parse(r.out).at("inputs").at("operating").at("frequency_mhz"), 61.5);
    EXPECT_EQ(read(file), text);
}

}  // namespace
