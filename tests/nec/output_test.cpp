// The reader of nec2c's output, on files nec2c wrote itself (tests/nec/fixtures: each
// .out is `nec2c -i X.nec -o X.out` of the deck beside it, whose pattern is coarser
// than the program's to keep the files small), and on damaged copies of them.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "nec/output.h"

namespace {

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/nec/fixtures/" + name, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void replace(std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

}  // namespace

TEST(NecOutput, FiguresOfFinishedRunsAreReadUnderTheirHeadings) {
    struct Case {
        const char* file;
        double solid_angle_pi;
        double r, x, gain, structure_w, input_w;
    };
    // The figures as printed in each file's input parameters, power budget and
    // average-gain line.
    const Case cases[] = {
        {"soil.out", 2, 120.23, -14.453, 1.4408, 1.0399e-4, 4.0995e-3},
        {"perfect.out", 2, 543.85, 1295.0, 1.9804, 1.6842e-6, 1.3783e-4},
        {"free.out", 4, 37.312, -411.85, 0.96543, 3.7654e-6, 1.0909e-4},
    };
    for (const Case& c : cases) {
        const ParsedOutput p = parse_nec_output(fixture(c.file), c.solid_angle_pi);
        ASSERT_TRUE(p.result) << c.file << ": " << p.error;
        const NecResult& r = *p.result;
        EXPECT_DOUBLE_EQ(r.r_in_ohm, c.r) << c.file;
        EXPECT_DOUBLE_EQ(r.x_in_ohm, c.x) << c.file;
        EXPECT_DOUBLE_EQ(r.average_gain, c.gain) << c.file;
        EXPECT_DOUBLE_EQ(r.solid_angle_pi, c.solid_angle_pi) << c.file;
        EXPECT_DOUBLE_EQ(r.eff_pct, 100 * c.gain * c.solid_angle_pi / 4) << c.file;
        EXPECT_DOUBLE_EQ(r.conductor_loss_pct, 100 * c.structure_w / c.input_w) << c.file;
        EXPECT_DOUBLE_EQ(r.eff_pct + r.conductor_loss_pct + r.ground_loss_pct, 100) << c.file;
    }
    // Over soil the ground takes a quarter of the power; in free space there is only
    // the pattern's integration error left for it.
    EXPECT_NEAR(parse_nec_output(fixture("soil.out"), 2).result->ground_loss_pct, 25.4, 0.1);
    EXPECT_NEAR(parse_nec_output(fixture("free.out"), 4).result->ground_loss_pct, 0, 0.1);
}

TEST(NecOutput, ARunNec2cRejectedGivesItsOwnErrorLine) {
    const ParsedOutput p = parse_nec_output(fixture("below_ground.out"), 2);
    EXPECT_FALSE(p.result);
    EXPECT_EQ(p.error, "nec2c reported: GEOMETRY DATA ERROR -- SEGMENT 1 EXTENDS BELOW GROUND");
    EXPECT_EQ(last_lines(fixture("below_ground.out"), 2),
              "WHERE WIRE ENDS TOUCH GROUND, CURRENT WILL BE INTERPOLATED TO IMAGE IN GROUND PLANE.\n"
              "GEOMETRY DATA ERROR -- SEGMENT 1 EXTENDS BELOW GROUND");
}

TEST(NecOutput, DamagedOrIncompleteFilesAreRefusedWithTheReason) {
    const std::string good = fixture("soil.out");
    struct Case {
        std::string text;
        double solid_angle_pi;
        std::string error;
    };
    std::string no_gain = good;
    replace(no_gain, "AVERAGE POWER GAIN", "AVERAGE POWER GRAIN");
    std::string bad_number = good;
    replace(bad_number, "1.2023E+02", "1.2023E+0x");
    std::string nan_gain = good;
    replace(nan_gain, "1.4408E+00", "nan");
    const Case cases[] = {
        {"", 2, "not a nec2c output file (no geometry echo)"},
        {good.substr(0, good.find("ANTENNA INPUT PARAMETERS")), 2,
         "no antenna input parameters in the output"},
        {good.substr(0, good.find("POWER BUDGET")), 2, "no power budget in the output"},
        {good.substr(0, good.find("RADIATION PATTERNS")), 2, "no average power gain in the output"},
        {no_gain, 2, "no average power gain in the output"},
        {bad_number, 2, "no feed impedance under the antenna input parameters"},
        {nan_gain, 2, "the average power gain line cannot be read"},
        {good, 4, "the average gain covers (+2.0000)*PI STERADIANS, not the whole space the wire "
                  "radiates into"},
    };
    for (const Case& c : cases) {
        const ParsedOutput p = parse_nec_output(c.text, c.solid_angle_pi);
        EXPECT_FALSE(p.result) << c.error;
        EXPECT_EQ(p.error, c.error);
    }
}

TEST(NecOutput, TextInTheEchoedCommentsIsNeverReadAsAFigure) {
    std::string text = fixture("soil.out");
    // A station named like the geometry echo, an error or a gain line is echoed among
    // the comments.
    replace(text, "G5RV over soil",
            "COORDINATES MUST BE INPUT IN\nGEOMETRY DATA ERROR\n  AVERAGE POWER GAIN:  9.9E+00 - SOLID ANGLE (+2.0000)*PI");
    const ParsedOutput p = parse_nec_output(text, 2);
    ASSERT_TRUE(p.result) << p.error;
    EXPECT_DOUBLE_EQ(p.result->average_gain, 1.4408);
}

TEST(NecOutput, AnAnswerOutsidePhysicsIsAPointThatCannotBeModelledNotAFailure) {
    const std::string good = fixture("soil.out");
    struct Case {
        std::string from, to, reason;
    };
    const Case cases[] = {
        {"INPUT POWER   =  4.0995E-03", "INPUT POWER   = -1.2000E-03",
         "NEC-2 gave an input power of -0.0012 W"},
        {"INPUT POWER   =  4.0995E-03", "INPUT POWER   =  0.0000E+00", "NEC-2 gave an input power of 0 W"},
        {"1.4408E+00", "3.4408E+00", "NEC-2 gave an efficiency above 100 %"},
        {"STRUCTURE LOSS=  1.0399E-04", "STRUCTURE LOSS= -1.0399E-04", "NEC-2 gave a loss below zero"},
    };
    for (const Case& c : cases) {
        std::string text = good;
        replace(text, c.from, c.to);
        const ParsedOutput p = parse_nec_output(text, 2);
        ASSERT_TRUE(p.result) << c.reason << ": " << p.error;
        EXPECT_EQ(p.result->cannot_model, c.reason);
        EXPECT_TRUE(std::isnan(p.result->r_in_ohm) && std::isnan(p.result->eff_pct) &&
                    std::isnan(p.result->max_gain_dbi))
            << c.reason;
    }
    EXPECT_EQ(parse_nec_output(good, 2).result->cannot_model, "");
}
