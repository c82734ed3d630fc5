// Attacks on the command line, each one row: the command, the status it must end with,
// the first line it must write on stderr, and the files it must leave in its folder.
// Each row names the fault it guards against.

#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "station/station.h"
#include "tests/cli/command_run.h"

namespace {

/// A key of `parts` parts joined by dots: "a.a.a".
std::string dotted(std::size_t parts) {
    std::string key = "a";
    for (std::size_t i = 1; i < parts; ++i) key += ".a";
    return key;
}

/// The g5rv station as a file, with `more` after it.
std::string g5rv_with(const std::string& more) { return station_toml(preset_station("g5rv")) + more; }
/// The line of `text` on which `needle` begins, counted from 1.
std::string line_of(const std::string& text, const std::string& needle) {
    return std::to_string(std::count(text.begin(), text.begin() + static_cast<long>(text.find(needle)), '\n') + 1);
}

const std::vector<std::string> kSweep = {"sweep", "--preset", "g5rv", "--from", "7", "--to", "7.2", "--points", "3"};

/// `base` with `more` after it.
std::vector<std::string> with(std::vector<std::string> base, const std::vector<std::string>& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

struct Attack {
    const char* fault;
    std::vector<std::pair<std::string, std::string>> files;  ///< written before the run
    std::vector<std::string> args;
    int status;
    std::string first_err_line;
    std::vector<std::string> left;  ///< the folder afterwards, sorted
    /// A text the output must hold: in the file named first, or on stdout when that is "".
    std::pair<std::string, std::string> holds = {};
};

const std::vector<Attack>& attacks() {
    static const std::vector<Attack> table = {
        {"a key of 50000 parts overflowed the parser's stack",
         {{"c.toml", dotted(50000) + " = 1\n"}},
         {"show", "c.toml"},
         2,
         "hfchain: c.toml:1:1: a key of 50000 dotted parts; keys and table headers may have at most 64",
         {"c.toml"}},
        {"a table header of 40000 parts overflowed the parser's stack",
         {{"h.toml", "name = \"x\"\n[" + dotted(40000) + "]\n"}},
         {"show", "h.toml"},
         2,
         "hfchain: h.toml:2:2: a key of 40000 dotted parts; keys and table headers may have at most 64",
         {"h.toml"}},
        {"an array-of-tables header, and the bound counted past a quoted part",
         {{"t.toml", "[[a.\"b.c\"." + dotted(63) + "]]\n"}},
         {"show", "t.toml"},
         2,
         "hfchain: t.toml:1:3: a key of 65 dotted parts; keys and table headers may have at most 64",
         {"t.toml"}},
        {"dots in strings and comments are no key's parts",
         {{"s.toml", "name = \"" + dotted(100) + "\" # " + dotted(100) + "\n"}},
         {"show", "s.toml"},
         2,
         "hfchain: s.toml: missing coax.length_m",
         {"s.toml"}},
        {"more than 2^64 combinations ran as none and exited 0",
         {},
         {"scan", "--preset", "g5rv", "--vary", "coax.length_m=1:100000:0.0001", "--vary",
          "coax.zo_ohm=20:1000000:0.1", "--vary", "coax.inner_mm=0.1:100000:0.01", "--mhz", "7",
          "--force", "--top", "1", "-o", "top.txt"},
         2,
         "hfchain scan: --vary: these ranges give 9.99969201225889e+22 combinations, more than can be "
         "counted (at most 18446744073709551615); take larger steps or narrower ranges",
         {}},
        {"combinations that fit, times frequencies that overflow",
         {},
         {"scan", "--preset", "g5rv", "--vary", "coax.length_m=1:100000:0.0001", "--vary",
          "coax.zo_ohm=20:1000000:0.1", "--vary", "coax.inner_mm=0.1:50:0.1", "--mhz", "7,7.1,7.2,7.3",
          "--force", "--top", "1"},
         2,
         "hfchain scan: this run needs 4999850505994900500 combinations at 4 frequencies, more "
         "evaluations than can be counted",
         {}},
        {"two spellings of one new file: one output lost",
         {},
         with(kSweep, {"-o", "o.csv", "--svg", "./o.csv"}),
         2,
         "hfchain sweep: -o and --svg both name ./o.csv; give each its own file",
         {}},
        {"a relative and an absolute name of one new file",
         {},
         with(kSweep, {"--svg", "a.svg", "--smith", "{dir}/sub/../a.svg"}),
         2,
         "hfchain sweep: --svg and --smith both name {dir}/sub/../a.svg; give each its own file",
         {}},
        {"a tuner's coil Q of inf was said as an empty value",
         {{"q.toml", g5rv_with("\n[tuner]\ncoil_q = inf\n")}},
         {"show", "q.toml"},
         2,
         "hfchain: q.toml:" + line_of(g5rv_with("\n[tuner]\ncoil_q = inf\n"), "coil_q") + ":1: tuner.coil_q = inf must be a number above 0",
         {"q.toml"}},
        {"--from nan was said to be above --to",
         {},
         {"sweep", "--preset", "g5rv", "--from", "nan", "--to", "8", "--points", "3", "-o", "o.csv"},
         2,
         "hfchain sweep: --from: \"nan\" must be a decimal number of MHz",
         {}},
        {"--from above --to did not say either value",
         {},
         {"sweep", "--preset", "g5rv", "--from", "9", "--to", "8", "--points", "3"},
         2,
         "hfchain sweep: --from 9 must be below --to 8",
         {}},
        {"--points 1e20 was said not to be a whole number",
         {},
         {"sweep", "--preset", "g5rv", "--from", "7", "--to", "8", "--points", "1e20"},
         2,
         "hfchain sweep: --points: \"1e20\" must be a whole number from 2 to 1000000000",
         {}},
        {"--ref-ohm inf was said to be not above zero",
         {},
         with(kSweep, {"--ref-ohm", "inf"}),
         2,
         "hfchain sweep: --ref-ohm: \"inf\" must be a decimal number above 0 ohm",
         {}},
        {"--power inf was said to be not above zero",
         {},
         with(kSweep, {"--power", "inf"}),
         2,
         "hfchain sweep: --power: \"inf\" must be a decimal number above 0 W",
         {}},
        {"--completion of a shell it does not write for named no option",
         {},
         {"--completion", "tcsh"},
         2,
         "hfchain: --completion: \"tcsh\" must be a shell it writes for: bash, zsh, fish",
         {}},
        {"--mhz 0x10 ran at 16 MHz",
         {},
         {"show", "--preset", "g5rv", "--mhz", "0x10"},
         2,
         "hfchain show: --mhz: \"0x10\" must be a decimal number of MHz",
         {}},
        {"--power 0x64 was taken as 100 W",
         {},
         with(kSweep, {"--power", "0x64", "-o", "o.csv"}),
         2,
         "hfchain sweep: --power: \"0x64\" must be a decimal number above 0 W",
         {}},
        {"--jobs 0x2 was taken as 2",
         {},
         with(kSweep, {"--jobs", "0x2"}),
         2,
         "hfchain sweep: --jobs: \"0x2\" must be a whole number of at least 1",
         {}},
        {"a list's hex refused as every option's is",
         {},
         {"bands", "--preset", "g5rv", "--mhz", "7,0x7"},
         2,
         "hfchain bands: --mhz: \"0x7\" is not a decimal number",
         {}},
        {"--set's hex refused as every option's is",
         {},
         {"show", "--preset", "g5rv", "--set", "coax.length_m=0x14"},
         2,
         "hfchain: --set coax.length_m: \"0x14\" is not a decimal number",
         {}},
        {"--mhz \"7 \" was refused while \" 7\" was taken",
         {},
         {"show", "--preset", "g5rv", "--mhz", "7 ", "--format", "json"},
         0,
         "",
         {}},
        {"a count in the same decimal form: --top 1e1",
         {},
         {"scan", "--preset", "g5rv", "--vary", "coax.length_m=1:20:1", "--mhz", "7", "--top", "1e1", "-o", "top.txt"},
         0,
         "",
         {"top.txt"}},
        {"an empty Touchstone file was a success, after a warning at every point",
         {},
         with(kSweep, {"--set", "dipole.height_m=0.1", "--set", "dipole.wire_mm=300", "-o", "o.csv", "--s1p", "t.s1p"}),
         1,
         "hfchain: --s1p t.s1p: the coax input impedance cannot be computed at any of the 3 points; no "
         "Touchstone file written",
         {}},
        {"--top 9999999 held ten million results in memory",
         {},
         {"scan", "--preset", "g5rv", "--vary", "coax.length_m=1:20:0.001", "--mhz", "7", "--top", "9999999"},
         2,
         "hfchain scan: --top: \"9999999\" must be a whole number from 1 to 100000; to see more, write every "
         "combination with --all",
         {}},
        {"a name's ESC and BEL reached the CSV, and a leading = made it a formula",
         {{"n.toml", "name = \"=cmd|' /C calc'!A0\\u001b]0;owned\\u0007\"\n" + g5rv_with("")}},
         {"show", "n.toml", "--format", "csv"},
         0,
         "",
         {"n.toml"},
         {"", "\r\n'=cmd|' /C calc'!A0?]0;owned?,"}},
        {"a Markdown comparison did not say which station is which",
         {{"a.toml", g5rv_with("")}, {"b.toml", g5rv_with("").replace(0, 0, "name = \"*far* end\"\n")}},
         {"bands", "a.toml", "b.toml", "--bands", "80", "--format", "markdown"},
         0,
         "",
         {"a.toml", "b.toml"},
         {"", "**\n\n1. a.toml\n2. \\*far\\* end\n\nAntenna model"}},
        {"a name's ESC reached a Markdown heading",
         {{"n.toml", "name = \"x\\u001b[31m\"\n" + g5rv_with("")}, {"m.csv", "mhz,r_ohm,x_ohm\n7,50,0\n"}},
         {"compare", "n.toml", "m.csv", "--format", "markdown"},
         0,
         "",
         {"m.csv", "n.toml"},
         {"", "# Measured m.csv against x?\\[31m\n"}},
        {"compare's |dGamma| column split its Markdown table in two",
         {{"m.csv", "mhz,r_ohm,x_ohm\n7,50,0\n"}},
         {"compare", "--preset", "g5rv", "m.csv", "--format", "markdown"},
         0,
         "",
         {"m.csv"},
         {"", "| Model SWR | \\|dGamma\\| |\n"}},
        {"a Markdown comparison's footer lines were no Markdown",
         {{"a.toml", g5rv_with("")}, {"b.toml", g5rv_with("")}},
         {"bands", "a.toml", "b.toml", "--bands", "80", "--format", "markdown"},
         0,
         "",
         {"a.toml", "b.toml"},
         {"", "|\n\n1. Coils of Q 220; line loss from the model on the coax, the model on the twin line\n2. Coils"}},
    };
    return table;
}

class Robustness : public CommandFolder, public ::testing::WithParamInterface<std::size_t> {
protected:
    void SetUp() override {
        CommandFolder::SetUp();
        ASSERT_NE(::getcwd(previous_, sizeof previous_), nullptr);
        ASSERT_EQ(::chdir(dir_.c_str()), 0);  // so that rows may name files as a user would
    }
    void TearDown() override {
        ASSERT_EQ(::chdir(previous_), 0);
        CommandFolder::TearDown();
    }
    char previous_[4096] = {};
};

TEST_P(Robustness, RefusedWithOneLineAndNothingLeft) {
    const Attack& a = attacks()[GetParam()];
    for (const auto& [name, text] : a.files) write(name, text);
    const auto here = [&](std::string text) {  // "{dir}" stands for the folder
        for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, dir_.string());
        return text;
    };
    std::vector<std::string> args;
    for (const std::string& arg : a.args) args.push_back(here(arg));
    const CommandRun r = run_command(args);
    EXPECT_EQ(r.status, a.status) << a.fault << "\n" << r.err;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), here(a.first_err_line)) << a.fault;
    EXPECT_EQ(listing(), a.left) << a.fault;
    if (!a.holds.second.empty()) {
        const std::string output = a.holds.first.empty() ? r.out : read(a.holds.first);
        EXPECT_NE(output.find(a.holds.second), std::string::npos) << a.fault << "\n" << output;
    }
}

INSTANTIATE_TEST_SUITE_P(Attacks, Robustness, ::testing::Range<std::size_t>(0, attacks().size()));

}  // namespace
