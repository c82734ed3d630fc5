#include <gtest/gtest.h>

#include <cmath>

#include "analysis/band_table.h"
#include "analysis/tuning_chart.h"
#include "tests/models/model_support.h"

namespace {

SystemState preset(void (*inputs)(SystemState&)) {
    SystemState s;
    inputs(s);
    return s;
}

TEST(TuningChart, SettingsAreReadToThreeSignificantFigures) {
    struct Case {
        double designed, set;
    };
    for (const Case& c : {Case{3.947, 3.95}, Case{795.8, 796}, Case{40.53, 40.5}, Case{1073.05, 1070},
                          Case{0.123354, 0.123}, Case{0.0995, 0.0995}, Case{99.96, 100}, Case{2.0, 2.0}})
        EXPECT_DOUBLE_EQ(as_set(c.designed), c.set) << c.designed;
    EXPECT_EQ(as_set(0), 0);
    EXPECT_TRUE(std::isnan(as_set(std::nan(""))));
}

TEST(TuningChart, EdgesAreTheBandTablesThreePoints) {
    const std::vector<FrequencyPoint> points = band_points({find_band("80"), find_band("60")});
    std::vector<std::string_view> edges;
    for (const FrequencyPoint& p : points) edges.push_back(edge_name(band_edge(p)));
    EXPECT_EQ(edges, (std::vector<std::string_view>{"low", "centre", "high", "low", "centre", "high"}));
    EXPECT_EQ(band_edge({"40", 7.1}), BandEdge::none);
    EXPECT_EQ(band_edge({"", 8.0}), BandEdge::none);
}

// The rounded setting is worked through the network again: where three figures keep the
// match (the set SWR below 1.1) its loss is the design's within 0.01 dB, on both
// presets' every band, for the screen's L and for a T of the user's own; the user's own
// network, designed for 50 + j0, is within 1.1 on most points.
TEST(TuningChart, TheSettingsLossIsTheDesignsWithinRounding) {
    for (auto inputs : {topband_inputs, g5rv_inputs}) {
        for (TunerNetwork network : {TunerNetwork::any_l, TunerNetwork::t}) {
            EvaluationSettings settings;
            settings.tuner.network = network;
            settings.tuner.coil_q = 150;
            settings.tuner.capacitor_pf_max = 1000;
            const auto rows = band_table({preset(inputs)}, default_band_points(), settings);
            const std::vector<TuningRow> chart = tuning_chart(rows);
            ASSERT_EQ(chart.size(), rows.size());
            int matched_rows = 0, close_rows = 0;
            for (std::size_t i = 0; i < chart.size(); ++i) {
                const SystemState& s = rows[i].computed.front();
                const TuningRow& row = chart[i];
                if (!matched(s.SIDE)) {
                    EXPECT_TRUE(row.parts.empty());
                    EXPECT_TRUE(std::isnan(row.tuner_loss_db));
                    continue;
                }
                ++matched_rows;
                ASSERT_EQ(row.parts.size(), s.network.count);
                ASSERT_TRUE(std::isfinite(row.tuner_loss_db) && row.transmitter_swr >= 1) << rows[i].point.mhz;
                if (row.transmitter_swr < 1.1) {
                    ++close_rows;
                    EXPECT_NEAR(row.tuner_loss_db, s.DB4, 0.01) << rows[i].point.mhz;
                }
                for (const TuningPart& part : row.parts) EXPECT_EQ(as_set(part.setting.value), part.setting.value);
            }
            EXPECT_GT(matched_rows, 20);
            if (network == TunerNetwork::t) {
                EXPECT_GE(close_rows, matched_rows * 3 / 4);
            }
        }
    }
}

}  // namespace
