#include <gtest/gtest.h>

#include <set>
#include <string>

#include "station/cables.h"

namespace {

TEST(Cables, EveryEntryHasASourceAndPlausibleFigures) {
    std::set<std::string> names;
    for (const Cable& c : kCables) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_TRUE(names.insert(std::string(c.name)).second) << "named twice";
        EXPECT_GT(c.source.size(), 40u) << "no source";
        EXPECT_FALSE(c.description.empty());
        EXPECT_GT(c.zo_ohm, c.kind == LineKind::coax ? 20 : 40);  // the inputs' own limits
        if (c.velocity) {
            EXPECT_TRUE(*c.velocity > 0.2 && *c.velocity <= 1);
        }
        if (c.conductor_mm) {
            EXPECT_GT(*c.conductor_mm, 0.1);
        }
        // A figure the source lacks is absent, and the source then says so.
        if (!c.velocity || !c.conductor_mm) {
            EXPECT_NE(c.source.find("No "), std::string_view::npos);
        }
        if (c.loss.empty()) {
            EXPECT_NE(c.source.find("no published attenuation"), std::string_view::npos);
        }
        for (std::size_t i = 0; i < c.loss.size(); ++i) {
            EXPECT_GT(c.loss[i].db_per_100m, 0);
            if (i > 0) {
                EXPECT_GT(c.loss[i].mhz, c.loss[i - 1].mhz);
            }
        }
    }
}

TEST(Cables, LookupIgnoresLetterCaseAndNamesTheKnownTypesPerKind) {
    ASSERT_NE(find_cable("rg-213"), nullptr);
    EXPECT_EQ(find_cable("rg-213")->name, "RG-213");
    EXPECT_EQ(find_cable("RG-214"), nullptr);
    EXPECT_EQ(find_cable(""), nullptr);
    EXPECT_EQ(known_cable_names(LineKind::twinline),
              "Wireman-553, Twinlead-300, Window-450, Window-300, Open-wire-600");
    const std::string coax = known_cable_names(LineKind::coax);
    EXPECT_EQ(coax.find("RG-58, RG-8X, RG-213"), 0u);
    EXPECT_EQ(coax.find("Wireman"), std::string::npos);
}

TEST(Cables, TabulatedFiguresAreTheSourcesNumbers) {
    // RG-213: 1.08 dB per 100 ft at 30 MHz; Wireman 553: 0.0075 dB/m at 3.6 MHz.
    EXPECT_NEAR(datasheet_loss(find_cable("RG-213")->loss, 30).db_per_100m, 1.08 / 0.3048, 1e-12);
    EXPECT_NEAR(datasheet_loss(find_cable("Wireman-553")->loss, 3.6).db_per_100m, 0.75, 1e-12);
    EXPECT_NEAR(*find_cable("RG-58")->conductor_mm, 0.8128, 1e-12);
    // RG-6 (Belden 1694A): 3.17 dB per 100 ft at 270 MHz, 18 AWG; LMR-400: 0.7 at 30 MHz.
    const Cable& rg6 = *find_cable("RG-6");
    EXPECT_NEAR(datasheet_loss(rg6.loss, 270).db_per_100m, 3.17 / 0.3048, 1e-12);
    EXPECT_EQ(rg6.zo_ohm, 75);
    EXPECT_NEAR(*rg6.conductor_mm, 1.024, 1e-12);
    EXPECT_NEAR(datasheet_loss(find_cable("LMR-400")->loss, 30).db_per_100m, 0.7 / 0.3048, 1e-12);
}

}  // namespace
