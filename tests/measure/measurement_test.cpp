// Reading analyser files: every way Touchstone and the CSV may write the same points
// reads back to the same impedances, and a malformed file is refused in one line that
// names the file, the line and what is wrong.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>

#include "measure/measurement.h"

namespace {

// Impedances a real installation shows: near a match, far off, capacitive, inductive.
const std::vector<MeasuredPoint> kPoints = {
    {3.5, {48.2, -3.1}}, {7.1, {12.5, 140.0}}, {14.2, {310.0, -220.0}}, {21.3, {2.0, 0.5}}};

std::string number(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

struct Variant {
    const char* name;
    std::string head;  ///< lines before the data
    double hz_per_unit;
    std::function<std::pair<double, double>(std::complex<double> z)> pair;
    std::string tail = "";
    const char* separator = " ";
};

std::pair<double, double> ri(std::complex<double> c) { return {c.real(), c.imag()}; }
std::pair<double, double> ma(std::complex<double> c) {
    return {std::abs(c), std::arg(c) * 180 / std::numbers::pi};
}
std::pair<double, double> db(std::complex<double> c) {
    return {20 * std::log10(std::abs(c)), std::arg(c) * 180 / std::numbers::pi};
}

std::string written(const Variant& v) {
    std::string text = v.head;
    for (const MeasuredPoint& p : kPoints) {
        const auto [a, b] = v.pair(p.z_ohm);
        text += number(p.mhz * 1e6 / v.hz_per_unit) + v.separator + number(a) + v.separator + number(b) + "\r\n";
    }
    return text + v.tail;
}

TEST(Measurement, EveryOptionLineVariantReadsToTheSamePoints) {
    const auto s = [](double r) { return [r](std::complex<double> z) { return reflection_of(z, r); }; };
    const auto s50 = s(50);
    const auto z_over = [](double r) { return [r](std::complex<double> z) { return z / r; }; };
    const auto y_times = [](double r) { return [r](std::complex<double> z) { return r / z; }; };
    const std::vector<Variant> variants = {
        {"MHz S RI", "! analyser\n# MHz S RI R 50\n", 1e6, [&](auto z) { return ri(s50(z)); }},
        {"Hz, tabs", "#\tHz\tS\tRI\tR\t50\n", 1, [&](auto z) { return ri(s50(z)); }, "", "\t"},
        {"kHz MA, lower case", "# khz s ma r 50\n", 1e3, [&](auto z) { return ma(s50(z)); }},
        {"default option line GHz S MA 50", "! no option line at all\n", 1e9,
         [&](auto z) { return ma(s50(z)); }},
        {"DB, another R", "# MHz S DB R 75\n", 1e6, [&](auto z) { return db(s(75)(z)); }},
        {"options in another order", "# R 75 RI Z GHz\n", 1e9, [&](auto z) { return ri(z_over(75)(z)); }},
        {"Z normalised MA", "# MHz Z MA R 50\n", 1e6, [&](auto z) { return ma(z_over(50)(z)); }},
        {"Y normalised RI", "# MHz Y RI R 100\n", 1e6, [&](auto z) { return ri(y_times(100)(z)); }},
        {"comments after data, second option line ignored", "# MHz S RI R 50 ! opts\n# GHz Z\n",
         1e6, [&](auto z) { return ri(s50(z)); }, "! the end\n"},
        {"Touchstone 2.0 Z in ohms",
         "! 2.0\n[Version] 2.0\n# MHz Z RI R 50\n[Number of Ports] 1\n[Number of Frequencies] 4\n"
         "[Reference] 50\n[Network Data]\n",
         1e6, [](auto z) { return ri(z); }, "[End]\n"},
        {"Touchstone 2.0 S against [Reference]",
         "[Version] 2.0\n# Hz S MA\n[Number of Ports] 1\n[Begin Information]\nanything\n"
         "[End Information]\n[Number of Frequencies] 4\n[Reference] 75\n[Network Data]\n",
         1, [&](auto z) { return ma(s(75)(z)); }, "[End]\n"},
        {"CSV", "mhz,r_ohm,x_ohm\r\n", 1e6, [](auto z) { return ri(z); }, "", ","},
        {"CSV from a spreadsheet: byte order mark, capitals, spaces", "\xEF\xBB\xBFMHz, R_ohm, X_ohm\r\n", 1e6,
         [](auto z) { return ri(z); }, "", ", "},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        const Measurement m = parse_measurement(written(v), "meas");
        ASSERT_EQ(m.points.size(), kPoints.size());
        for (std::size_t i = 0; i < kPoints.size(); ++i) {
            EXPECT_NEAR(m.points[i].mhz, kPoints[i].mhz, 1e-12 * kPoints[i].mhz);
            EXPECT_LT(std::abs(m.points[i].z_ohm - kPoints[i].z_ohm), 1e-9 * std::abs(kPoints[i].z_ohm));
        }
    }
}

TEST(Measurement, MalformedFilesAreRefusedWithTheirLine) {
    const struct {
        const char* what;
        std::string text;
        std::string message;  ///< the whole line, or its start when it ends in '*'
    } cases[] = {
        {"empty", "", "m.s1p:1: no data points"},
        {"comments only", "! one\n# MHz S RI\n! three\n", "m.s1p:3: no data points"},
        {"decreasing", "# MHz Z RI\n7 1 0\n3.5 1 0\n", "m.s1p:3: the frequencies must increase: 3.5 MHz after 7 MHz"},
        {"repeated", "# MHz Z RI\n7 1 0\n7 1 0\n", "m.s1p:3: the frequencies must increase: 7 MHz after 7 MHz"},
        {"four columns", "# MHz S RI\n7 0.1 0.2 0.3\n", "m.s1p:2: a one-port data line has 3 numbers*"},
        {"two columns", "# MHz S RI\r\n7 0.1\r\n", "m.s1p:2: a one-port data line has 3 numbers*"},
        {"bad unit", "! x\n# THz S RI\n", "m.s1p:2: bad option line: 'THz' is none of*"},
        {"two-port parameter", "# MHz H RI\n", "m.s1p:1: bad option line: H parameters are not one-port data"},
        {"R without a value", "# MHz S RI R\n", "m.s1p:1: bad option line: R needs a reference resistance"},
        {"R of zero", "# MHz S RI R 0\n", "m.s1p:1: bad option line: the reference must be above zero ohms"},
        {"text in a number", "# MHz S RI\n7 0.1 0.2\n8 0.1x 0.2\n", "m.s1p:3: the value '0.1x' is not a number"},
        {"NaN", "# MHz S RI\n7 nan 0.2\n", "m.s1p:2: the value 'nan' is not a finite number"},
        {"infinite frequency", "# MHz S RI\ninf 0 0\n", "m.s1p:2: the frequency 'inf' is not a finite number"},
        {"negative frequency", "# MHz S RI\n-1 0 0\n", "m.s1p:2: the frequency '-1' is below zero"},
        {"frequency overflowing in MHz", "# GHz S RI\n1e306 0 0\n",
         "m.s1p:2: the frequency '1e306' is too large to be a number in MHz"},
        {"total reflection", "# MHz S RI\n7 1 0\n", "m.s1p:2: the value has no finite impedance*"},
        {"option line after data", "# MHz S RI\n7 0 0\n# Hz\n", "m.s1p:3: the option line must come before the data"},
        {"2.0 two ports", "[Version] 2.0\n# MHz S RI\n[Number of Ports] 2\n", "m.s1p:3: [Number of Ports] is 2*"},
        {"2.0 count wrong", "[Version] 2.0\n# MHz S RI\n[Number of Ports] 1\n[Number of Frequencies] 2\n"
                            "[Network Data]\n7 0 0\n[End]\n",
         "m.s1p:7: [Number of Frequencies] says 2, the data has 1"},
        {"2.0 unknown version", "[Version] 3.0\n", "m.s1p:1: [Version] '3.0' is not 2.0 or 2.1"},
        {"2.0 unknown keyword", "[Version] 2.0\n[Colour] red\n", "m.s1p:2: unknown keyword [colour]"},
        {"CSV wrong fields", "mhz,r_ohm,x_ohm\n7,50\n", "m.s1p:2: a CSV row has 2 fields; its header names 3 (mhz,r_ohm,x_ohm)"},
        {"CSV text", "mhz,r_ohm,x_ohm\n7,50,abc\n", "m.s1p:2: x_ohm 'abc' is not a number"},
        {"CSV header only", "mhz,r_ohm,x_ohm\n", "m.s1p:1: no data points"},
        {"CSV of other columns", "mhz,coax_r_in_ohm,coax_x_in_ohm,tuner\n7,50,0,x\n",
         "m.s1p:1: the CSV header 'mhz,coax_r_in_ohm,coax_x_in_ohm,tuner' has no column of R (a CSV measurement names "
         "its columns, as mhz,r_ohm,x_ohm or Frequency (MHz),R,X)"},
        {"CSV without a header", "7,50,0\n",
         "m.s1p:1: a CSV measurement begins with a header naming its columns, as mhz,r_ohm,x_ohm, not '7,50,0'"},
        {"CSV naming R twice", "f,r,rs,x\n7,50,50,0\n", "m.s1p:1: the CSV header names R twice: 'r' and 'rs'"},
        {"CSV frequency in another unit", "Freq (THz),R,X\n7,50,0\n",
         "m.s1p:1: the unit 'thz' of the column 'Freq (THz)' is none of Hz, kHz, MHz, GHz"},
        {"CSV R and X in different units", "MHz,R (ohm),X (kohm)\n7,50,0\n",
         "m.s1p:1: the CSV header gives R and X in different units"},
        {"2.0 [Reference] without its value", "[Version] 2.0\n# MHz S RI\n[Reference]\n[Number of Ports] 1\n",
         "m.s1p:4: [Reference] without its value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            parse_measurement(c.text, "m.s1p");
            ADD_FAILURE() << "accepted";
        } catch (const MeasurementError& e) {
            const std::string got = e.what();
            EXPECT_EQ(got.find('\n'), std::string::npos);
            if (c.message.back() == '*')
                EXPECT_EQ(got.substr(0, c.message.size() - 1), c.message.substr(0, c.message.size() - 1));
            else
                EXPECT_EQ(got, c.message);
        }
    }
}

TEST(Measurement, AnalysersFilesReadAsTheyAreWritten) {
    // Two points, 3.5 MHz 48.25-3.5j and 7.1 MHz 12.5+140j, as analysers and their
    // programs save them.
    const struct {
        const char* what;
        std::string text;
    } files[] = {
        {"the program's own CSV", "mhz,r_ohm,x_ohm\n3.5,48.25,-3.5\n7.1,12.5,140\n"},
        {"columns in another order, a unit in brackets, extra columns",
         "Freq(Hz),SWR,Rs,Xs,|Z|\n3500000,1.07,48.25,-3.5,48.4\n7100000,12,12.5,140,140.6\n"},
        {"quoted headers, spaces, kHz", "\"Frequency (kHz)\", \"R\", \"X\"\n3500, 48.25, -3.5\n7100, 12.5, 140\n"},
        {"semicolons and decimal commas", "Frequency [MHz];R [Ohm];X [Ohm]\n3,5;48,25;-3,5\n7,1;12,5;140\n"},
        {"tabs, CR-only line ends", "MHz\tR\tX\r3.5\t48.25\t-3.5\r7.1\t12.5\t140\r"},
        {"spaces, the unit after an underscore, Resistance", "freq_mhz  Resistance  Reactance\n3.5 48.25 -3.5\n7.1 12.5 140\n"},
        {"Touchstone with CR-only line ends", "# MHz Z RI R 1\r3.5 48.25 -3.5\r7.1 12.5 140\r"},
        {"Touchstone 2.0, [Reference] on the next line",
         "[Version] 2.0\n# MHz Z RI\n[Number of Ports] 1\n[Number of Frequencies] 2\n[Reference]\n50\n"
         "[Network Data]\n3.5 48.25 -3.5\n7.1 12.5 140\n[End]\n"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        const Measurement m = parse_measurement(f.text, "meas");
        ASSERT_EQ(m.points.size(), 2u);
        EXPECT_NEAR(m.points[0].mhz, 3.5, 1e-12);
        EXPECT_NEAR(m.points[1].mhz, 7.1, 1e-12);
        EXPECT_LT(std::abs(m.points[0].z_ohm - std::complex<double>(48.25, -3.5)), 1e-9);
        EXPECT_LT(std::abs(m.points[1].z_ohm - std::complex<double>(12.5, 140)), 1e-9);
        EXPECT_TRUE(m.warnings.empty());
    }
    // An analyser's sweep from 0 Hz reads; which points the models take is the command's.
    EXPECT_EQ(parse_measurement("mhz,r_ohm,x_ohm\n0,50,0\n0.1,50,0\n", "m").points.size(), 2u);
    // HFSS writes each frequency's port impedance as a comment; it is said, not applied.
    const Measurement hfss = parse_measurement("# GHz S MA R 50\n! Port Impedance 50 0\n0.0035 0.1 0\n", "a/b.s1p");
    ASSERT_EQ(hfss.warnings.size(), 1u);
    EXPECT_EQ(hfss.warnings[0], "a/b.s1p: its '! Port Impedance' comments are not applied; every point is read "
                                "against the file's one reference");
}

TEST(Measurement, AMessageNamesTheWholePath) {
    const std::string path = "/home/ham/measurements/2026-12-31 the long doublet from the garden end/"
                             "after moving the balun up the mast/bad-measurement.s1p";
    try {
        parse_measurement("# MHz S RI\n7 0 0\n3 0 0\n", path);
        ADD_FAILURE() << "accepted";
    } catch (const MeasurementError& e) {
        EXPECT_EQ(std::string(e.what()), path + ":3: the frequencies must increase: 3 MHz after 7 MHz");
    }
}

TEST(Measurement, ShackMatchAgainstTheReference) {
    EXPECT_NEAR(shack_match({50, 0}, 50).swr, 1, 1e-15);
    EXPECT_NEAR(shack_match({100, 0}, 50).swr, 2, 1e-12);
    EXPECT_NEAR(shack_match({100, 0}, 50).return_loss_db, -20 * std::log10(1.0 / 3), 1e-12);
    EXPECT_NEAR(shack_match({75, 0}, 75).swr, 1, 1e-15);
    EXPECT_TRUE(std::isinf(shack_match({0, 30}, 50).swr));
    EXPECT_EQ(shack_match({0, 30}, 50).return_loss_db, 0);
}

}  // namespace
