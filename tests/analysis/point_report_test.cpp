#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "analysis/evaluate.h"
#include "analysis/point_report.h"
#include "models/lines.h"

namespace {

struct Draw {
    std::uint64_t state;
    double uniform() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) * 0x1p-53;
    }
    double log_uniform(double lo, double hi) { return lo * std::pow(hi / lo, uniform()); }
};

// The same double, bit for bit (a NaN included).
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A published table of two to four points between 1 and 60 MHz, its figures from far
// below any line's conductor floor to far above it.
std::vector<LossPoint> drawn_table(Draw& draw) {
    std::vector<LossPoint> table;
    const int points = 2 + static_cast<int>(draw.uniform() * 3);
    double mhz = draw.log_uniform(1, 10);
    for (int k = 0; k < points; ++k, mhz *= draw.log_uniform(1.5, 4))
        table.push_back({mhz, draw.log_uniform(0.01, 40)});
    return table;
}

// Each line's model figure and whether a datasheet gave way to its conductors: as
// evaluating the whole chain again without the datasheets (and on the quick dipole)
// gives them, bit for bit, over generated stations, tables and frequencies, with the
// datasheets followed or not and the dipole ours or another engine's.
TEST(PointReport, LinesModelFiguresAreTheWholeChainsOnTheModelBitForBit) {
    Draw draw{41};
    int floored = 0, used = 0;
    for (int k = 0; k < 3000; ++k) {
        SystemState in;
        in.L3 = draw.log_uniform(0.1, 300), in.ZO3 = 30 + 70 * draw.uniform(), in.D3 = 0.5 + 3 * draw.uniform();
        in.V3 = 0.6 + 0.4 * draw.uniform(), in.ZR = draw.uniform() < 0.5 ? 1 : 4;
        in.L2 = draw.log_uniform(0.1, 300), in.ZO2 = 200 + 450 * draw.uniform(), in.D2 = 0.5 + 2 * draw.uniform();
        in.V2 = 0.8 + 0.2 * draw.uniform();
        in.LX = draw.log_uniform(3, 200), in.H1 = draw.log_uniform(2, 60), in.D1 = 1 + 3 * draw.uniform();
        in.GRND = draw.log_uniform(10, 5000);
        const double mhz = draw.log_uniform(1.8, 54);
        const std::vector<LossPoint> coax = drawn_table(draw), twin = drawn_table(draw);
        EvaluationSettings settings;
        settings.line_loss = draw.uniform() < 0.8 ? LineLossSource::datasheet : LineLossSource::model;
        if (draw.uniform() < 0.9) settings.coax_datasheet = coax;
        if (draw.uniform() < 0.9) settings.twinline_datasheet = twin;
        DipoleFeedTable feeds;
        if (draw.uniform() < 0.3) {
            feeds.add(in, mhz, {.r_in_ohm = draw.log_uniform(5, 5000), .x_in_ohm = 3000 * (draw.uniform() - 0.5),
                                .eff_pct = 50 + 50 * draw.uniform()});
            settings.antenna = AntennaModel::Nec;
            settings.dipole_feed = &feeds;
        }
        const SystemState s = evaluate(in, mhz, settings);
        const SystemState model = evaluate(in, mhz, {.tuner = settings.tuner});
        const PointReport r = point_report(s, settings);
        SCOPED_TRACE(testing::Message() << "station " << k << " at " << mhz << " MHz");
        const struct {
            const LineLossReport& line;
            std::span<const LossPoint> table;
            double db30m, length, rw, ro;
        } lines[] = {{r.coax, settings.coax_datasheet, model.DB30M3, model.L3, model.RW3, model.RO3},
                     {r.twinline, settings.twinline_datasheet, model.DB30M2, model.L2, model.RW2, model.RO2}};
        for (const auto& l : lines) {
            EXPECT_TRUE(same_bits(l.line.model_db_per_30m, l.db30m)) << l.line.model_db_per_30m << " vs " << l.db30m;
            const bool followed = settings.line_loss == LineLossSource::datasheet && !l.table.empty();
            const bool below = followed && below_conductor_floor(datasheet_loss(l.table, mhz).db_per_100m, l.length,
                                                                 l.rw, l.ro);
            EXPECT_EQ(l.line.floored, below);
            EXPECT_EQ(l.line.used, followed && !below);
            floored += l.line.floored, used += l.line.used;
        }
    }
    // The draw reaches both sides of the floor.
    EXPECT_GT(floored, 100);
    EXPECT_GT(used, 100);
}

}  // namespace
