// The cache of NEC-2 results: a logging stand-in in front of the real nec2c counts
// its calls; the cache lives in the test's own folder, never the user's.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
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

// What stands at an entry's name is the cache's own business: a link is replaced, never
// written through; a device, a FIFO or a hand-edited answer outside physics is not
// used, and the point runs again; a reason's control bytes never reach the terminal.
TEST(NecCache, AnEntryThatIsALinkADeviceAFifoOrOutsidePhysicsRunsAgainAndTouchesNothingElse) {
    Folder dir;
    const std::string log = dir / "log";
    dir.script("nec2c", "echo \"$1\" >> '" + log + "'\nexec /usr/bin/nec2c \"$@\"\n");
    ScopedEnv path("PATH", dir.path() + ":/usr/bin:/bin");
    ScopedEnv cache("XDG_CACHE_HOME", dir / "cache");
    const std::vector<std::string> args = {"nec", "--preset", "g5rv", "--mhz", "7.1"};
    const CommandRun first = run_command(args);
    ASSERT_EQ(first.status, 0) << first.err;
    const std::vector<std::string> kept = entries(dir / "cache/hfchain/nec");
    ASSERT_EQ(kept.size(), 1u);
    const std::string entry = kept[0], good = nec_test::read_text(entry);
    const std::string engines = dir / "cache/hfchain/nec/engines";
    const std::string users = dir.write("users-file.txt", "the user's own words\n");

    // The entry's engine line and cards, to write entries of other contents for them.
    std::istringstream in(good);
    std::string magic, engine_line, cards_line;
    std::getline(in, magic), std::getline(in, engine_line), std::getline(in, cards_line);
    std::string cards(std::stoul(cards_line.substr(6)), '\0');
    in.read(cards.data(), static_cast<std::streamsize>(cards.size()));
    NecResult hot = *parse_cache_entry(good, engine_line.substr(7), cards);
    hot.eff_pct = 200;
    hot.average_gain *= 200 / parse_cache_entry(good, engine_line.substr(7), cards)->eff_pct;
    hot.ground_loss_pct = 100 - hot.eff_pct - hot.conductor_loss_pct;
    const std::string too_efficient = cache_entry_text(engine_line.substr(7), cards, hot);
    const std::string escaping =
        cache_entry_text(engine_line.substr(7), cards, unmodelled("NEC-2 gave \x1b[2J\x1b]0;owned\x07 nothing"));

    const struct {
        const char* what;
        std::function<void()> make;
        int solves;  // engine runs the second command makes
        bool same_figures;
    } cases[] = {
        {"entry linked to a user's file", [&] { std::filesystem::create_symlink(users, entry); }, 1, true},
        {"entry linked to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", entry); }, 1, true},
        {"entry a FIFO", [&] { ASSERT_EQ(mkfifo(entry.c_str(), 0600), 0); }, 1, true},
        {"engines linked to /dev/zero",
         [&] {
             std::ofstream(entry, std::ios::binary) << good;
             std::filesystem::remove(engines);
             std::filesystem::create_symlink("/dev/zero", engines);
         },
         0, true},
        {"entry with an efficiency of 200 %", [&] { std::ofstream(entry, std::ios::binary) << too_efficient; }, 1,
         true},
        {"entry whose reason holds escape bytes", [&] { std::ofstream(entry, std::ios::binary) << escaping; }, 0,
         false},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(entry);
        c.make();
        std::remove(log.c_str());
        const CommandRun again = run_command(args);
        ASSERT_EQ(again.status, 0) << c.what << ": " << again.err;
        EXPECT_EQ(read_log(log).solves, c.solves) << c.what;
        if (c.same_figures) {
            EXPECT_EQ(again.out, first.out) << c.what;
        }
        EXPECT_EQ((again.out + again.err).find_first_of("\x1b\x07"), std::string::npos) << c.what << again.out;
        EXPECT_EQ(nec_test::read_text(users), "the user's own words\n") << c.what;
        if (c.solves > 0) {
            EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(entry))) << c.what;
            EXPECT_EQ(nec_test::read_text(entry), good) << c.what << ": the entry is replaced";
        }
        std::filesystem::remove(engines);  // asked again next time: the stand-in's answer
    }
}
