#include <gtest/gtest.h>

#include <cmath>

#include "analysis/evaluate.h"
#include "models/chain.h"
#include "tests/models/model_support.h"

namespace {

constexpr LossPoint kCoaxSheet[] = {{10, 3.0}, {30, 6.0}};
constexpr LossPoint kTwinSheet[] = {{3.6, 0.75}};

SystemState g5rv() {
    SystemState s;
    g5rv_inputs(s);
    return s;
}

// The fields of one part of the chain, to compare two evaluations part by part.
void expect_twinline_same(const SystemState& a, const SystemState& b) {
    EXPECT_EQ(a.N2, b.N2);
    EXPECT_EQ(a.DB30M2, b.DB30M2);
    EXPECT_EQ(a.RIN2, b.RIN2);
    EXPECT_EQ(a.XIN2, b.XIN2);
    EXPECT_EQ(a.E2, b.E2);
}
void expect_dipole_same(const SystemState& a, const SystemState& b) {
    EXPECT_EQ(a.RIN1, b.RIN1);
    EXPECT_EQ(a.XIN1, b.XIN1);
    EXPECT_EQ(a.E1, b.E1);
}

TEST(LineLoss, ModelIsTheDefaultAndTablesAloneChangeNothing) {
    SystemState screen = g5rv();
    CALCULATEALL(screen);
    const SystemState with_tables =
        evaluate(g5rv(), 14.15, {.coax_datasheet = kCoaxSheet, .twinline_datasheet = kTwinSheet});
    EXPECT_EQ(with_tables.DBTOT, screen.DBTOT);
    EXPECT_EQ(with_tables.E3, screen.E3);
    expect_twinline_same(with_tables, screen);
}

TEST(LineLoss, DatasheetCoaxChangesItsLossAndWhatFollowsNeverTheTwinLineOrDipole) {
    const SystemState model = evaluate(g5rv(), 14.15);
    const SystemState sheet = evaluate(
        g5rv(), 14.15, {.line_loss = LineLossSource::datasheet, .coax_datasheet = kCoaxSheet});
    const double expected = datasheet_loss(kCoaxSheet, 14.15).db_per_100m;
    EXPECT_NEAR(sheet.DB30M3, expected * 0.3, 1e-4 * expected);  // per 30 m, not per 100 m
    EXPECT_LT(sheet.E3, model.E3);           // a real cable loses more than its conductors
    EXPECT_NE(sheet.RIN3, model.RIN3);       // and presents another load to the tuner
    EXPECT_NE(sheet.XIN3, model.XIN3);
    EXPECT_NE(sheet.E4, model.E4);
    EXPECT_GT(sheet.DBTOT, model.DBTOT);
    EXPECT_EQ(sheet.RO3, model.RO3);         // Zo stays the model's
    expect_twinline_same(sheet, model);
    expect_dipole_same(sheet, model);
}

TEST(LineLoss, DatasheetTwinLineChangesItsOwnLossNotTheCoaxAttenuationOrDipole) {
    const SystemState model = evaluate(g5rv(), 14.15);
    const SystemState sheet = evaluate(
        g5rv(), 14.15, {.line_loss = LineLossSource::datasheet, .twinline_datasheet = kTwinSheet});
    const double per_30m = 0.75 * std::sqrt(14.15 / 3.6) * 0.3;  // scaled from 3.6 MHz
    EXPECT_NEAR(sheet.DB30M2, per_30m, 1e-4 * per_30m);
    EXPECT_NE(sheet.E2, model.E2);
    EXPECT_NE(sheet.RIN2, model.RIN2);
    EXPECT_EQ(sheet.N3, model.N3);  // the coax's own attenuation stays; its load moved
    EXPECT_EQ(sheet.DB30M3, model.DB30M3);
    expect_dipole_same(sheet, model);
}

}  // namespace
