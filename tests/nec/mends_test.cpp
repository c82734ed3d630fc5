// What NEC-2 used to trip on: an answer outside physics at one point, frequencies
// written with binary noise, a long temporary folder, a wire that reaches the ground,
// cards past 80 columns, and a batch too large to start unasked.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "nec/runner.h"
#include "nec_support.h"

using nec_test::Folder;
using nec_test::ScopedEnv;
using nlohmann::json;

TEST(NecMends, AnAnswerOutsidePhysicsIsOnePointThatCannotBeModelledAndTheRunGoesOn) {
    Folder bin;
    // The real engine, with a negative input power put into its answer at 7.15 MHz.
    bin.script("nec2c",
               "/usr/bin/nec2c \"$@\" || exit $?\n"
               "if grep -q '^FR 0 1 0 0 7.15 ' deck.nec; then\n"
               "  sed -i 's/INPUT POWER   =  /INPUT POWER   = -/' nec.out\nfi\n");
    ScopedEnv path("PATH", bin.path() + ":/usr/bin:/bin");
    const CommandRun r = run_command({"nec", "--preset", "g5rv", "--mhz", "7.1,7.15,7.2", "--format", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json points = json::parse(r.out).at("points");
    EXPECT_TRUE(points[1].at("nec_r_in_ohm").is_null());
    EXPECT_TRUE(points[1].at("nec_max_gain_dbi").is_null());
    EXPECT_TRUE(points[1].at("nec_cannot_model").get<std::string>().starts_with(
        "NEC-2 cannot model this point: NEC-2 gave an input power of -"));
    for (int i : {0, 2}) {
        EXPECT_TRUE(points[i].at("nec_r_in_ohm").is_number()) << i;
        EXPECT_TRUE(points[i].at("nec_cannot_model").is_null()) << i;
    }
    EXPECT_NE(r.err.find("NEC-2 cannot model this point at 1 of 3 frequencies"), std::string::npos) << r.err;

    // On the NEC antenna the chain at that point has no figures and a scan counts it as
    // no match; the user is told how many.
    const CommandRun scan = run_command({"scan", "--preset", "g5rv", "--vary", "twinline.length_m=9:10:1",
                                         "--mhz", "7.1,7.15", "--antenna", "nec", "--all", "--format",
                                         "json", "--quiet"});
    ASSERT_EQ(scan.status, 0) << scan.err;
    EXPECT_NE(scan.err.find("NEC-2 cannot model this point at 1 of 2 NEC-2 points (the first: 7.15 MHz"),
              std::string::npos)
        << scan.err;

    // The point's reason is NEC-2's, not a tuner that found no match.
    const CommandRun show = run_command({"show", "--preset", "g5rv", "--mhz", "7.15", "--antenna", "nec"});
    ASSERT_EQ(show.status, 0) << show.err;
    EXPECT_NE(show.out.find("\nNEC-2 cannot model this point: NEC-2 gave an input power of -"), std::string::npos)
        << show.out;
    EXPECT_EQ(show.out.find("uner finds no match"), std::string::npos) << show.out;
    const CommandRun csv = run_command({"bands", "--preset", "g5rv", "--mhz", "7.15", "--antenna", "nec",
                                        "--format", "csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_NE(csv.out.find(",NEC-2 cannot model this point: NEC-2 gave an input power of -"), std::string::npos)
        << csv.out;
    EXPECT_EQ(csv.out.find("turns this load into"), std::string::npos) << csv.out;
}

TEST(NecMends, DeckCardsStayWithin80ColumnsWithFrequenciesAsTyped) {
    Folder dir;
    const std::string deck = dir / "deck.nec";
    Folder empty;
    ScopedEnv path("PATH", empty.path());  // the deck is written before nec2c is looked for
    // The 17 m band's centre is 18.118 typed, 18.118000000000002 computed.
    run_command({"nec", "--preset", "g5rv", "--set", "dipole.length_m=31.4012345678", "--bands", "17",
                 "--eps", "13.000000000001", "--deck", deck});
    const std::string text = nec_test::read_text(deck);
    EXPECT_NE(text.find("FR 0 1 0 0 18.118 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("18.118 MHz"), std::string::npos);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) EXPECT_LE(line.size(), 80u) << line;
}

TEST(NecMends, ALongTemporaryFolderStillRuns) {
    Folder tmp;
    std::string deep = tmp.path();
    while (deep.size() < 120) deep += "/a-long-temporary-folder";
    std::filesystem::create_directories(deep);
    ScopedEnv tmpdir("TMPDIR", deep);
    const std::vector<NecJob> jobs = {{{"", 20, 10, 2, 120, {}}, 7.1, {}}};
    const std::vector<NecResult> r = run_nec(jobs, {});
    EXPECT_GT(r[0].r_in_ohm, 10);
    EXPECT_TRUE(std::filesystem::is_empty(deep));
}

TEST(NecMends, AWireWhoseRadiusReachesTheGroundIsRefusedBeforeNecRuns) {
    Folder bin;
    const std::string log = bin / "log";
    bin.script("nec2c", "echo run >> '" + log + "'\nexec /usr/bin/nec2c \"$@\"\n");
    ScopedEnv path("PATH", bin.path() + ":/usr/bin:/bin");
    const CommandRun r = run_command({"nec", "--preset", "g5rv", "--set", "dipole.height_m=0.1", "--set",
                                      "dipole.wire_mm=1000", "--mhz", "7.1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "hfchain: preset g5rv: the wire's radius of 0.5 m reaches the ground from 0.1 m "
                     "high; NEC-2 cannot model it\n");
    // In a scan such a wire is one point NEC-2 cannot model among the others.
    const CommandRun scan = run_command({"scan", "--preset", "g5rv", "--set", "dipole.wire_mm=1000",
                                         "--vary", "dipole.height_m=0.1:10.1:10", "--mhz", "7.1",
                                         "--antenna", "nec", "--quiet"});
    ASSERT_EQ(scan.status, 0) << scan.err;
    EXPECT_NE(scan.err.find("reaches the ground"), std::string::npos) << scan.err;
    EXPECT_EQ(nec_test::read_text(log), "run\n") << "only the wire 10.1 m up ran";
}

TEST(NecMends, MoreThanTenThousandRunsNeedForceAndNothingStartsWithout) {
    Folder bin;
    const std::string log = bin / "log";
    bin.script("nec2c", "echo run >> '" + log + "'\nexit 1\n");
    ScopedEnv path("PATH", bin.path() + ":/usr/bin:/bin");
    const CommandRun r = run_command({"scan", "--preset", "g5rv", "--vary", "dipole.length_m=20:30.0005:0.001",
                                      "--mhz", "7.1", "--antenna", "nec", "--quiet"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("this needs 10001 NEC-2 runs, more than 10000; add --force"), std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(log));
    // With --force it starts (and here the stand-in fails at once).
    const CommandRun forced = run_command({"scan", "--preset", "g5rv", "--vary",
                                           "dipole.length_m=20:30.0005:0.001", "--mhz", "7.1",
                                           "--antenna", "nec", "--quiet", "--force", "--jobs", "1"});
    EXPECT_EQ(forced.status, 1) << forced.err;
    EXPECT_TRUE(std::filesystem::exists(log));
}
