// Attacks on the command line, each one row: the command, the status it must end with,
// the first line it must write on stderr, and the files it must leave in its folder.
// Each row names the fault it guards against.

#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/cli/command_run.h"

namespace {

/// A key of `parts` parts joined by dots: "a.a.a".
std::string dotted(std::size_t parts) {
    std::string key = "a";
    for (std::size_t i = 1; i < parts; ++i) key += ".a";
    return key;
}

struct Attack {
    const char* fault;
    std::vector<std::pair<std::string, std::string>> files;  ///< written before the run
    std::vector<std::string> args;
    int status;
    std::string first_err_line;
    std::vector<std::string> left;  ///< the folder afterwards, sorted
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
    const CommandRun r = run_command(a.args);
    EXPECT_EQ(r.status, a.status) << a.fault << "\n" << r.err;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), a.first_err_line) << a.fault;
    EXPECT_EQ(listing(), a.left) << a.fault;
}

INSTANTIATE_TEST_SUITE_P(Attacks, Robustness, ::testing::Range<std::size_t>(0, attacks().size()));

}  // namespace
