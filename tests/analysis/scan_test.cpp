#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "analysis/evaluate.h"
#include "analysis/ordered_parallel.h"
#include "analysis/sweep.h"
#include "export/result_fields.h"
#include "state/presets.h"
#include "station/station.h"

namespace {

TEST(Scan, VaryParsesAKeyAndItsValues) {
    const VaryAxis a = parse_vary("twinline.length_m=5:6:0.1", find_vary_target);
    EXPECT_EQ(a.target->input, &SystemState::L2);
    ASSERT_EQ(a.count, 11u);
    EXPECT_EQ(a.at(0), 5.0);
    EXPECT_EQ(a.at(10), 6.0);
    EXPECT_EQ(parse_vary("balun.ratio=4:4:1", find_vary_target).count, 1u);
    EXPECT_EQ(parse_vary("balun.ratio=1:1:1e-86", find_vary_target).count, 1u);  // once counted forever
    // Forty million steps: the count is where the points stop, not the quotient's rounding.
    const VaryAxis wide = parse_vary("twinline.length_m=3:39999999951:999", find_vary_target);
    EXPECT_EQ(wide.count, 40040040u);
    EXPECT_LE(wide.at(wide.count - 1), 39999999951.0);
    EXPECT_GT(wide.at(wide.count - 1) + 999, 39999999951.0);
}

TEST(Scan, BadVaryIsRefusedNamingKeyValueAndRange) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"coax.lenght_m=1:2:1", "unknown key \"coax.lenght_m\""},
        {"coax.length_m=1:2", "expected KEY=FROM:TO:STEP"},
        {"coax.length_m", "expected KEY=FROM:TO:STEP"},
        {"coax.length_m=1:2:3:4", "expected KEY=FROM:TO:STEP"},
        {"coax.length_m=1:x:1", "\"x\" is not a decimal number"},
        {"coax.length_m=2:1:1", "FROM is above TO"},
        {"coax.length_m=1:2:0", "STEP must be above zero"},
        {"coax.velocity=0.5:1.2:0.1", "1.2 is outside the range (at least 0.2 and at most 1)"},
        {"balun.ratio=0.5:4:1", "0.5 is outside the range (at least 1)"},
        {"operating.frequency_mhz=3:4:1", "chosen by --bands or --mhz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parse_vary(c.text, find_vary_target);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(ScanGrid({parse_vary("coax.length_m=1:2:1", find_vary_target), parse_vary("coax.length_m=3:4:1", find_vary_target)}),
                 std::invalid_argument);
}

TEST(Scan, FirstAxisVariesSlowest) {
    const ScanGrid grid({parse_vary("coax.length_m=1:2:1", find_vary_target), parse_vary("dipole.height_m=5:7:1", find_vary_target)});
    EXPECT_EQ(grid.combinations(), 6u);
    EXPECT_EQ(grid.values(0), (std::vector<double>{1, 5}));
    EXPECT_EQ(grid.values(2), (std::vector<double>{1, 7}));
    EXPECT_EQ(grid.values(4), (std::vector<double>{2, 6}));
    SystemState g5rv;
    G5RV(g5rv);
    const SystemState s = grid.apply(g5rv, 5);
    EXPECT_EQ(s.L3, 2);
    EXPECT_EQ(s.H1, 7);
    EXPECT_EQ(s.LX, g5rv.LX);
}

double efficiency_or_zero(const SystemState& s) {
    return tuner_shunt_at(s) == "none" ? 0 : overall_efficiency(s);
}

// Over feeder lengths the scan computes the dipole once per frequency; over a dipole
// input it cannot: both give what evaluating every combination afresh gives, exactly.
TEST(Scan, TopResultsEqualABruteForceRankingForBothObjectives) {
    SystemState g5rv;
    G5RV(g5rv);
    // The 160 m point leaves some feeder lengths without a match: those score 0 there.
    const ScanGrid feeders({parse_vary("twinline.length_m=4:16:1.5", find_vary_target), parse_vary("coax.length_m=5:25:5", find_vary_target)});
    const ScanGrid heights({parse_vary("twinline.length_m=4:16:1.5", find_vary_target), parse_vary("dipole.height_m=5:25:5", find_vary_target)});
    const std::vector<double> mhz = {1.85, 3.6, 7.1, 14.2};
    for (const auto& [grid_in, objective] :
         {std::pair{&feeders, Objective::Mean}, {&feeders, Objective::Worst},
          {&heights, Objective::Mean}, {&heights, Objective::Worst}}) {
        const ScanGrid& grid = *grid_in;
        SCOPED_TRACE(grid_in == &feeders ? "feeders" : "heights");
        const ScanSpec spec{grid, mhz, [](const SystemState& s, const TunerSpec&) { return efficiency_or_zero(s); }, objective, {}};
        EXPECT_EQ(ScanScorer(g5rv, spec).reuses_dipole(), grid_in == &feeders);
        std::vector<ScanResult> brute;
        for (std::size_t i = 0; i < grid.combinations(); ++i) {
            ScanResult r{i, 0, {}};
            for (double f : mhz) {
                const SystemState s = evaluate(grid.apply(g5rv, i), f);
                r.efficiencies.push_back(tuner_shunt_at(s) == "none" ? 0 : overall_efficiency(s));
            }
            r.score = objective == Objective::Mean
                          ? (r.efficiencies[0] + r.efficiencies[1] + r.efficiencies[2] +
                             r.efficiencies[3]) / 4
                          : std::min({r.efficiencies[0], r.efficiencies[1], r.efficiencies[2],
                                      r.efficiencies[3]});
            brute.push_back(r);
        }
        std::stable_sort(brute.begin(), brute.end(),
                         [](const ScanResult& a, const ScanResult& b) { return a.score > b.score; });
        for (std::size_t top : {std::size_t{1}, std::size_t{7}, std::size_t{100}}) {
            SCOPED_TRACE(testing::Message() << "top " << top);
            const std::vector<ScanResult> ranked =
                scan_top(g5rv, spec, top);
            ASSERT_EQ(ranked.size(), std::min(top, brute.size()));
            for (std::size_t k = 0; k < ranked.size(); ++k) {
                EXPECT_EQ(ranked[k].index, brute[k].index) << k;
                EXPECT_EQ(ranked[k].score, brute[k].score) << k;
                EXPECT_EQ(ranked[k].efficiencies, brute[k].efficiencies) << k;
            }
        }
    }
}

TEST(OrderedParallel, HandsResultsOverInOrderWhateverTheThreads) {
    for (std::size_t jobs : {std::size_t{1}, std::size_t{0}}) {
        const JobLimit limit(jobs);
        if (jobs == 1) {
            EXPECT_EQ(JobLimit::threads(), 1u);
        }
        std::vector<std::size_t> seen;
        ordered_parallel(
            10007, 13, [](std::size_t i) { return i * i; },
            [&](std::size_t i, std::size_t&& v) {
                EXPECT_EQ(v, i * i);
                seen.push_back(i);
            });
        ASSERT_EQ(seen.size(), 10007u);
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        EXPECT_EQ(seen.back(), 10006u);
    }
}

}  // namespace
