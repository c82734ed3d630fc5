// The cache of NEC-2 results: a logging stand-in in front of the real nec2c counts
// its calls; the cache lives in the test's own folder, never the user's.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "nec/cache.h"
#include "nec_support.h"

using nec_test::Folder;
using nec_test::ScopedEnv;

namespace {

struct Logged {
    int solves = 0;    // runs on a deck
    int versions = 0;  // asked for its version
};

Logged read_log(const std::string& path) {
    Logged l;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) (line == "-v" ? l.versions : l.solves) += 1;
    return l;
}

std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> out;
    if (!std::filesystem::exists(dir)) return out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".result") out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(NecCache, TheSecondRunCallsNoEngineADamagedEntryRerunsAndNoCacheRunsAll) {
    Folder dir;
    const std::string log = dir / "log";
    dir.script("nec2c", "echo \"$1\" >> '" + log + "'\nexec /usr/bin/nec2c \"$@\"\n");
    ScopedEnv path("PATH", dir.path() + ":/usr/bin:/bin");
    ScopedEnv cache("XDG_CACHE_HOME", dir / "cache");
    const std::vector<std::string> args = {"nec", "--preset", "g5rv", "--mhz", "7.1,14.2", "--format", "json"};

    const CommandRun first = run_command(args);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(read_log(log).solves, 2);
    EXPECT_EQ(read_log(log).versions, 1);
    const std::vector<std::string> kept = entries(dir / "cache/hfchain/nec");
    ASSERT_EQ(kept.size(), 2u);

    std::remove(log.c_str());
    const CommandRun second = run_command(args);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_FALSE(std::filesystem::exists(log)) << "no call of any kind, not even for the version";
    EXPECT_EQ(second.out, first.out);

    // Cut in half, then an entry of the other deck copied over it: both rerun once.
    for (int damage = 0; damage < 2; ++damage) {
        const std::string text = nec_test::read_text(kept[0]);
        std::ofstream(kept[0], std::ios::binary | std::ios::trunc)
            << (damage == 0 ? text.substr(0, text.size() / 2) : nec_test::read_text(kept[1]));
        std::remove(log.c_str());
        const CommandRun again = run_command(args);
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(read_log(log).solves, 1) << damage;
        EXPECT_EQ(again.out, first.out) << damage;
        EXPECT_EQ(nec_test::read_text(kept[0]), text) << "the entry is replaced";
    }

    std::remove(log.c_str());
    const CommandRun all = run_command({"nec", "--preset", "g5rv", "--mhz", "7.1,14.2", "--format", "json",
                                        "--no-cache"});
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(read_log(log).solves, 2);
    EXPECT_EQ(all.out, first.out);

    // The chain's commands share the entries: show on NEC's dipole at 7.1 MHz runs nothing.
    std::remove(log.c_str());
    ASSERT_EQ(run_command({"show", "--preset", "g5rv", "--mhz", "7.1", "--antenna", "nec"}).status, 0);
    EXPECT_FALSE(std::filesystem::exists(log));
}

TEST(NecCache, AnEntryReadsBackExactlyAndRefusesAnotherDeckOrEngine) {
    NecResult r;
    r.r_in_ohm = 73.125;
    r.x_in_ohm = -0.1;
    r.eff_pct = 1.0 / 3;
    r.max_gain_dbi = 7.06;
    r.pattern = {{60, 0, 7.06}, {90, 0, -999.99}};
    const std::string cards = "GW 1 21 0 -5 10 0 5 10 0.001\nEN\n";
    const std::string text = cache_entry_text("nec2c 1.3", cards, r);
    const auto back = parse_cache_entry(text, "nec2c 1.3", cards);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->r_in_ohm, r.r_in_ohm);
    EXPECT_EQ(back->eff_pct, r.eff_pct);
    EXPECT_TRUE(std::isnan(back->takeoff_deg));
    ASSERT_EQ(back->pattern.size(), 2u);
    EXPECT_EQ(back->pattern[1].gain_dbi, -999.99);
    EXPECT_FALSE(parse_cache_entry(text, "nec2c 1.4", cards));
    EXPECT_FALSE(parse_cache_entry(text, "nec2c 1.3", "GW 1 21 0 -5 10 0 5 11 0.001\nEN\n"));
    EXPECT_FALSE(parse_cache_entry(text + "more", "nec2c 1.3", cards));
}
