// The measurement commands driven in-process: a file the sweep wrote, read back in
// every form an analyser may save it, compared, fitted and moved through the feed lines.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>

#include "command_run.h"
#include "measure/measurement.h"

namespace {

using Json = nlohmann::json;

class MeasureCommands : public CommandFolder {
protected:
    /// The g5rv preset's shack end over 201 points, as sweep --s1p writes it.
    std::string swept(const std::vector<std::string>& sets = {}, const std::string& name = "m.s1p") {
        std::vector<std::string> args = {"sweep", "--preset", "g5rv", "--from", "3", "--to", "30",
                                         "--points", "201", "-o", "/dev/null", "--s1p", path(name)};
        for (const std::string& s : sets) args.insert(args.end(), {"--set", s});
        return sweep_run(args, name);
    }
    /// The same on our dipole model, whatever the default antenna.
    std::string swept_on_model(const std::vector<std::string>& sets = {}) {
        std::vector<std::string> args = {"sweep", "--preset", "g5rv", "--antenna", "model", "--from", "3", "--to", "30",
                                         "--points", "201", "-o", "/dev/null", "--s1p", path("m.s1p")};
        for (const std::string& s : sets) args.insert(args.end(), {"--set", s});
        return sweep_run(args, "m.s1p");
    }
    std::string sweep_run(const std::vector<std::string>& args, const std::string& name) {
        const CommandRun run = run_command(args);
        EXPECT_EQ(run.status, 0) << run.err;
        return path(name);
    }
};

std::string number(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

TEST_F(MeasureCommands, TheSweepsOwnFileInEveryFormComparesToTheSameStation) {
    const Measurement m = parse_measurement(read(swept()), "m.s1p");
    ASSERT_EQ(m.points.size(), 201u);
    // The same points rewritten as other analysers save them.
    const auto deg = [](std::complex<double> c) { return std::arg(c) * 180 / std::numbers::pi; };
    const struct {
        const char* name;
        std::string head, tail;
        std::function<std::string(const MeasuredPoint&)> line;
    } forms[] = {
        {"as written", "", "", nullptr},
        {"kHz S DB R 75", "# kHz S DB R 75\n", "",
         [&](const MeasuredPoint& p) {
             const auto g = reflection_of(p.z_ohm, 75);
             return number(p.mhz * 1e3) + " " + number(20 * std::log10(std::abs(g))) + " " + number(deg(g));
         }},
        {"GHz Z MA R 50 with tabs and CRLF", "# GHz Z MA R 50\r\n", "",
         [&](const MeasuredPoint& p) {
             return number(p.mhz / 1e3) + "\t" + number(std::abs(p.z_ohm) / 50) + "\t" + number(deg(p.z_ohm)) + "\r";
         }},
        {"Hz, no option line, S MA", "! defaults: GHz S MA R 50\n", "",
         [&](const MeasuredPoint& p) {
             const auto g = reflection_of(p.z_ohm, 50);
             return number(p.mhz / 1e3) + " " + number(std::abs(g)) + " " + number(deg(g));
         }},
        {"Touchstone 2.0",
         "[Version] 2.0\n# MHz Z RI\n[Number of Ports] 1\n[Number of Frequencies] 201\n[Network Data]\n", "[End]\n",
         [&](const MeasuredPoint& p) {
             return number(p.mhz) + " " + number(p.z_ohm.real()) + " " + number(p.z_ohm.imag());
         }},
        {"CSV", "mhz,r_ohm,x_ohm\n", "",
         [&](const MeasuredPoint& p) {
             return number(p.mhz) + "," + number(p.z_ohm.real()) + "," + number(p.z_ohm.imag());
         }},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        std::string file = path("m.s1p");
        if (form.line) {
            std::string text = form.head;
            for (const MeasuredPoint& p : m.points) text += form.line(p) + "\n";
            file = write("form.txt", text + form.tail);
        }
        const CommandRun run = run_command({"compare", "--preset", "g5rv", file, "--format", "json"});
        ASSERT_EQ(run.status, 0) << run.err;
        const Json out = Json::parse(run.out);
        ASSERT_EQ(out["points"].size(), 201u);
        for (const Json& p : out["points"]) EXPECT_LT(p["delta_gamma"].get<double>(), 1e-9) << p["mhz"];
        EXPECT_LT(out["rms_delta_gamma"].get<double>(), 1e-9);
        // The same station has every feature where the measurement has it.
        ASSERT_FALSE(out["reactance_zeros"].empty());
        for (const Json& z : out["reactance_zeros"])
            EXPECT_NEAR(z["measured_mhz"].get<double>(), z["model_mhz"].get<double>(), 1e-6);
    }
}

TEST_F(MeasureCommands, CompareAgainstAnotherStationShowsTheMisfitAndUnpairedFeatures) {
    const std::string file = swept({"coax.length_m=25"});
    const CommandRun run = run_command({"compare", "--preset", "g5rv", file, "--format", "json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json out = Json::parse(run.out);
    EXPECT_GT(out["rms_delta_gamma"].get<double>(), 0.1);
    const Json& p = out["points"][0];
    for (const char* key : {"r_ohm", "x_ohm", "shack_swr"}) {
        EXPECT_TRUE(p["measured"][key].is_number()) << key;
        EXPECT_TRUE(p["model"][key].is_number()) << key;
    }
    bool unpaired = false;
    for (const char* list : {"swr_minima", "reactance_zeros"})
        for (const Json& f : out[list]) unpaired = unpaired || f["measured_mhz"].is_null() || f["model_mhz"].is_null();
    EXPECT_TRUE(unpaired);
    // CSV and the readable forms carry the same points.
    const CommandRun csv = run_command({"compare", "--preset", "g5rv", file, "--format", "csv"});
    EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')),
              "mhz,measured_r_ohm,measured_x_ohm,measured_shack_swr,model_r_ohm,model_x_ohm,model_shack_swr,"
              "delta_gamma\r");
    EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 202);
    const CommandRun text = run_command({"compare", "--preset", "g5rv", file});
    EXPECT_NE(text.out.find("RMS |dGamma|: "), std::string::npos);
    const CommandRun md = run_command({"compare", "--preset", "g5rv", file, "--format", "markdown"});
    EXPECT_NE(md.out.find("## SWR minima"), std::string::npos);
}

TEST_F(MeasureCommands, MalformedFilesEndInOneLineWithTheirLineAndStatusTwo) {
    const struct {
        const char* what;
        const char* text;
        const char* where;  ///< "FILE:LINE:" after the folder
    } cases[] = {
        {"no data", "! nothing\n# MHz S RI R 50\n", "bad.s1p:2: no data points"},
        {"decreasing", "# MHz Z RI\n7 1 0\n3.5 1 0\n", "bad.s1p:3: the frequencies must increase"},
        {"wrong columns", "# MHz S RI\n7 0.1 0.2 0.3\n", "bad.s1p:2: a one-port data line has 3 numbers"},
        {"bad option line", "# MHz Q RI\n7 0.1 0.2\n", "bad.s1p:1: bad option line"},
        {"text in a number", "# MHz S RI\n7 0.1 zero\n", "bad.s1p:2: the value 'zero' is not a number"},
        {"NaN", "mhz,r_ohm,x_ohm\n7,NaN,0\n", "bad.s1p:2: r_ohm 'NaN' is not a finite number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = write("bad.s1p", c.text);
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"compare"}, {"fit", "--vary", "coax.length_m"}, {"deembed", "--to", "antenna"}}) {
            std::vector<std::string> args = command;
            args.insert(args.end(), {"--preset", "g5rv", file});
            const CommandRun run = run_command(args);
            EXPECT_EQ(run.status, 2) << command[0];
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            EXPECT_EQ(run.err.rfind("hfchain: " + path("") + c.where, 0), 0u) << run.err;
            EXPECT_TRUE(run.out.empty());
        }
    }
    const CommandRun missing = run_command({"compare", "--preset", "g5rv", path("none.s1p")});
    EXPECT_EQ(missing.status, 1);
    const CommandRun low = run_command({"compare", "--preset", "g5rv", write("low.csv", "mhz,r_ohm,x_ohm\n0.5,50,0\n")});
    EXPECT_EQ(low.status, 2) << low.err;
}

TEST_F(MeasureCommands, FitReportsItsValuesWarnsOfCorrelationAndWritesTheFittedStation) {
    const std::string file = swept({"coax.length_m=12"});
    // The owner's comments and layout, which the fitted station keeps.
    std::string own = "# the shack's doublet\n" + run_command({"show", "--preset", "g5rv", "--format", "toml"}).out;
    own.replace(own.find("zo_ohm = 75.0"), 13, "zo_ohm  =  75.0   # datasheet");
    const std::string station = write("st.toml", own);
    const CommandRun run = run_command({"fit", station, file, "--vary", "coax.length_m", "--vary", "coax.velocity",
                                        "--format", "json", "-o", path("fitted.toml")});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json out = Json::parse(run.out);
    ASSERT_EQ(out["fitted"].size(), 2u);
    EXPECT_EQ(out["fitted"][0]["key"], "coax.length_m");
    EXPECT_EQ(out["fitted"][0]["start"], 10.62);
    EXPECT_TRUE(out["fitted"][0]["sigma"].is_number());
    EXPECT_EQ(out["points"], 201);
    EXPECT_GT(out["rms_delta_gamma_before"].get<double>(), 0.5);
    EXPECT_LT(out["rms_delta_gamma_after"].get<double>(), 1e-6);
    // Length and velocity both set the electrical length.
    ASSERT_EQ(out["warnings"].size(), 1u);
    EXPECT_NE(out["warnings"][0].get<std::string>().find("coax.length_m and coax.velocity are correlated"),
              std::string::npos);
    // The written station holds the fitted values and compares to the measurement.
    const CommandRun back = run_command({"compare", path("fitted.toml"), file, "--format", "json"});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_LT(Json::parse(back.out)["rms_delta_gamma"].get<double>(), 1e-6);
    // Only the fitted values' text differs from the owner's file.
    const std::string fitted = read(path("fitted.toml"));
    EXPECT_EQ(std::count(own.begin(), own.end(), '\n'), std::count(fitted.begin(), fitted.end(), '\n'));
    std::istringstream was(own), now(fitted);
    std::vector<std::string> changed;
    for (std::string a, b; std::getline(was, a) && std::getline(now, b);)
        if (a != b) changed.push_back(a + " -> " + b);
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed[0].rfind("length_m = 10.62 -> length_m = 12", 0), 0u) << changed[0];
    for (std::size_t i = 1; i < changed.size(); ++i)
        EXPECT_EQ(changed[i].rfind("velocity = 0.665 -> velocity = ", 0), 0u) << changed[i];
    EXPECT_LE(changed.size(), 2u);

    const struct {
        std::vector<std::string> args;
        const char* message;
    } refused[] = {
        {{}, "fit needs at least one --vary KEY[=LO:HI]"},
        {{"--vary", "operating.frequency_mhz"}, "--vary: the frequency is the measurement's, not fitted"},
        {{"--vary", "coax.length_m=3:2"}, "--vary coax.length_m: LO must be below HI"},
        {{"--vary", "coax.velocity=0.5:1.5"}, "--vary coax.velocity: 1.5 is outside the range (above 0.2 and at most 1)"},
        {{"--vary", "coax.length_m", "--vary", "coax.length_m=5:20"}, "--vary coax.length_m is given twice"},
        {{"--vary", "dipole.height_m", "--antenna", "nec"},
         "--vary dipole.height_m: on NEC-2's antenna only the lines and the balun can be fitted; give "
         "--antenna model to fit the dipole on our model"},
    };
    for (const auto& r : refused) {
        std::vector<std::string> args = {"fit", "--preset", "g5rv", file, "-o", path("never.toml")};
        args.insert(args.end(), r.args.begin(), r.args.end());
        const CommandRun bad = run_command(args);
        EXPECT_EQ(bad.status, 2) << r.message;
        EXPECT_EQ(bad.err.substr(0, bad.err.find('\n')), std::string("hfchain fit: ") + r.message);
    }
    EXPECT_FALSE(std::filesystem::exists(path("never.toml")));
}

TEST_F(MeasureCommands, AFitOfATOrPiStationReachesTheAnyLStationsValues) {
    // The measurement sees the coax input: the tuner behind it changes nothing a fit finds.
    const std::string file = swept_on_model({"coax.length_m=12.9", "twinline.length_m=11.4"});
    const std::string own = run_command({"show", "--preset", "g5rv", "--antenna", "model", "--format", "toml"}).out;
    std::map<std::string, std::string> outputs;
    for (const char* network : {"any-l", "t", "pi"}) {
        const std::string station =
            write(std::string(network) + ".toml", own + "\n[tuner]\nnetwork = \"" + network + "\"\n");
        const CommandRun run = run_command({"fit", station, file, "--vary", "coax.length_m", "--vary",
                                            "twinline.length_m", "--vary", "coax.velocity", "--format", "json"});
        ASSERT_EQ(run.status, 0) << run.err;
        outputs[network] = run.out;
    }
    const Json fitted = Json::parse(outputs["any-l"])["fitted"];
    EXPECT_NEAR(fitted[0]["value"].get<double>() / fitted[2]["value"].get<double>(), 12.9 / 0.665, 1e-9);
    EXPECT_NEAR(fitted[1]["value"].get<double>(), 11.4, 1e-9);
    EXPECT_EQ(outputs["t"], outputs["any-l"]);
    EXPECT_EQ(outputs["pi"], outputs["any-l"]);
}

TEST_F(MeasureCommands, FitWarnsOnceForEachDoubtAndChecksItsOutputBeforeItRuns) {
    const std::string file = swept_on_model({"coax.length_m=12.9"});
    const std::string truth = write("truth.toml", run_command({"show", "--preset", "g5rv", "--antenna", "model", "--set", "coax.length_m=12.9",
                                                               "--format", "toml"}).out);
    const std::string other = write("other.toml", run_command({"show", "--preset", "g5rv", "--antenna", "model", "--set",
                                                               "dipole.height_m=16", "--set", "twinline.zo_ohm=300",
                                                               "--format", "toml"}).out);
    const std::string end = "coax.length_m ended at the end of its range (14 m): the best value may lie beyond it; "
                            "widen the range with --vary coax.length_m=LO:HI";
    const std::string worse = "the fit ends worse than the station's own values (RMS |dGamma| 0.000000 before, ";
    const std::string unexplained = "the model with these keys does not explain the measurement";
    const struct {
        std::string station;
        std::vector<std::string> args;
        std::vector<std::string> warnings;  ///< the start of each warning line, in order
    } cases[] = {
        {truth, {"--vary", "coax.length_m"}, {}},
        {truth, {"--vary", "coax.length_m=14:20"}, {end, worse, "the fit leaves RMS |dGamma| 0.84"}},
        {other, {"--vary", "coax.length_m"}, {"the fit leaves RMS |dGamma| 0.256"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"fit", c.station, file, "--format", "json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(args.back());
        const CommandRun run = run_command(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const Json warnings = Json::parse(run.out)["warnings"];
        ASSERT_EQ(warnings.size(), c.warnings.size()) << warnings.dump();
        for (std::size_t i = 0; i < c.warnings.size(); ++i) {
            const std::string w = warnings[i];
            EXPECT_EQ(w.rfind(c.warnings[i], 0), 0u) << w;
            if (w.rfind("the fit leaves", 0) == 0) {
                EXPECT_NE(w.find(unexplained), std::string::npos) << w;
            }
        }
        // The text form says the same, one line each.
        args.erase(args.begin() + 3, args.begin() + 5);
        const CommandRun text = run_command(args);
        for (const Json& w : warnings)
            EXPECT_NE(text.out.find("\nwarning: " + w.get<std::string>() + "\n"), std::string::npos) << text.out;
    }
    // An output that cannot be written is said before the fit, not after it.
    const CommandRun unwritable = run_command({"fit", truth, file, "--vary", "coax.length_m", "-o", path("no/such/x.toml")});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_EQ(unwritable.out, "");
    EXPECT_EQ(unwritable.err, "hfchain: " + path("no/such/x.toml") + ": cannot write: No such file or directory\n");
}

TEST_F(MeasureCommands, TheFittedStationHoldsTheDigitsItsSigmaSupports) {
    // The sweep's points with a scatter of about 0.003 in the reflection, as an analyser's.
    const Measurement m = parse_measurement(read(swept_on_model({"coax.length_m=11.3"})), "m.s1p");
    std::string csv = "mhz,r_ohm,x_ohm\n";
    for (std::size_t i = 0; i < m.points.size(); ++i) {
        const double a = 0.003 * std::sin(7.1 * static_cast<double>(i)), b = 0.003 * std::cos(5.3 * static_cast<double>(i));
        const auto z = impedance_of(reflection_of(m.points[i].z_ohm, 50) + std::complex<double>(a, b), 50);
        csv += number(m.points[i].mhz) + "," + number(z.real()) + "," + number(z.imag()) + "\n";
    }
    const std::string station = write("st.toml", run_command({"show", "--preset", "g5rv", "--antenna", "model", "--format", "toml"}).out);
    const CommandRun run = run_command({"fit", station, write("noisy.csv", csv), "--vary", "coax.length_m", "--format",
                                        "json", "-o", path("fitted.toml")});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json f = Json::parse(run.out)["fitted"][0];
    const double sigma = f["sigma"], value = f["value"];
    ASSERT_GT(sigma, 1e-5);
    ASSERT_LT(sigma, 1e-2);
    const std::string written = read(path("fitted.toml"));
    const auto at = written.find("length_m = ");
    ASSERT_NE(at, std::string::npos);
    const std::string text = written.substr(at + 11, written.find('\n', at) - at - 11);
    // A tenth of sigma and no finer: the decimals after the point.
    const int decimals = static_cast<int>(std::ceil(-std::log10(sigma))) + 1;
    ASSERT_NE(text.find('.'), std::string::npos) << text;
    EXPECT_LE(static_cast<int>(text.size() - text.find('.') - 1), decimals) << text;
    EXPECT_NEAR(std::stod(text), value, std::pow(10.0, -decimals) / 2 + 1e-12) << text;
    EXPECT_NEAR(value, 11.3, 4 * sigma);
}

TEST_F(MeasureCommands, TheMeasurementCommandsTakeTheRunOptions) {
    const std::string file = swept_on_model();
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"compare"}, {"fit", "--vary", "coax.length_m"}, {"deembed", "--to", "antenna"}}) {
        std::vector<std::string> args = command;
        args.insert(args.end(), {"--preset", "g5rv", "--antenna", "model", file, "--jobs", "2", "--quiet", "--force"});
        const CommandRun run = run_command(args);
        EXPECT_EQ(run.status, 0) << command[0] << ": " << run.err;
    }
}

TEST_F(MeasureCommands, AnalysersFilesAreReadAsTheyComeAndTheirDoubtsSaidInOneLine) {
    const std::string deep = path(std::string(60, 'd') + "/" + std::string(60, 'e'));
    std::filesystem::create_directories(deep);
    const std::string wide = write("wide.csv", "Freq(Hz),R,X\n0,50,0\n100000,50,0\n3500000,40,-20\n7100000,60,15\n"
                                               "14200000,80,-30\n70000000,80,10\n");
    const std::string low = write("low.csv", "mhz,r_ohm,x_ohm\n0.1,50,0\n0.5,50,0\n");
    const std::string negative = write("neg.csv", "mhz,r_ohm,x_ohm\n3.5,40,-20\n7.1,-6,15\n14.2,80,-30\n21.2,55,5\n");
    const std::string hfss = write("hfss.s1p", "# MHz S RI R 50\n! Port Impedance 50 0\n3.5 0.1 0\n! Port Impedance 50 0\n"
                                               "7.1 0.2 0.1\n14.2 0.3 -0.2\n");
    const std::string bad = deep + "/bad-measurement.s1p";
    std::ofstream(bad) << "# MHz S RI\n7 0 0\n3 0 0\n";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string first_err;  ///< the first line of stderr
    } cases[] = {
        {{"compare", wide}, 0,
         "hfchain: warning: " + wide + ": 3 of 6 points lie outside 1 to 60 MHz, the models' range, and are left out "
         "(kept: 3.5 to 14.2 MHz)"},
        {{"fit", wide, "--vary", "coax.length_m"}, 0,
         "hfchain: warning: " + wide + ": 3 of 6 points lie outside 1 to 60 MHz, the models' range, and are left out "
         "(kept: 3.5 to 14.2 MHz)"},
        {{"compare", low}, 2,
         "hfchain: " + low + ": no point lies within 1 to 60 MHz, the models' range (the file runs from 0.1 to 0.5 MHz)"},
        {{"compare", negative}, 0,
         "hfchain: warning: " + negative + ": at 1 of 4 points the measured resistance is negative (|S11| above 1): "
         "no passive antenna shows that; the analyser's calibration or reference is in doubt"},
        {{"fit", negative, "--vary", "coax.length_m"}, 0,
         "hfchain: warning: " + negative + ": at 1 of 4 points the measured resistance is negative (|S11| above 1): "
         "no passive antenna shows that; the analyser's calibration or reference is in doubt"},
        {{"compare", hfss}, 0,
         "hfchain: warning: " + hfss + ": its '! Port Impedance' comments are not applied; every point is read "
         "against the file's one reference"},
        {{"deembed", bad, "--to", "antenna"}, 2,
         "hfchain: " + bad + ":3: the frequencies must increase: 3 MHz after 7 MHz"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin() + 1, {"--preset", "g5rv", "--antenna", "model"});
        args.push_back("--quiet");
        SCOPED_TRACE(args[0] + " " + args[5]);
        const CommandRun run = run_command(args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.first_err);
        if (c.status != 0) {
            EXPECT_EQ(run.out, "");
        }
    }
    // No file beside the inputs: the commands above wrote nothing.
    std::size_t files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(path())) files += e.is_regular_file();
    EXPECT_EQ(files, 5u);
}

TEST_F(MeasureCommands, TheSweepDrawsOnlyTheMeasuredPointsWithinItsWindow) {
    // A measurement from 3 to 30 MHz over a sweep of 20 m: drawn, and its axes set, as if
    // the file held only the points from 13.9 to 14.4 MHz.
    const std::string file = swept_on_model({"coax.length_m=12"});
    const Measurement m = parse_measurement(read(file), file);
    std::string cut = "mhz,r_ohm,x_ohm\n";
    for (const MeasuredPoint& p : m.points)
        if (p.mhz >= 13.9 && p.mhz <= 14.4)
            cut += number(p.mhz) + "," + number(p.z_ohm.real()) + "," + number(p.z_ohm.imag()) + "\n";
    ASSERT_GT(std::count(cut.begin(), cut.end(), '\n'), 2);
    const std::string window = write("window.csv", cut);
    std::string drawn[2];
    for (int k = 0; k < 2; ++k) {
        const CommandRun run = run_command({"sweep", "--preset", "g5rv", "--antenna", "model", "--from", "13.9", "--to",
                                            "14.4", "--points", "11", "-o", "/dev/null", "--measured",
                                            k == 0 ? file : window, "--svg", path("s.svg"), "--smith", path("m.svg")});
        ASSERT_EQ(run.status, 0) << run.err;
        drawn[k] = read(path("s.svg")) + read(path("m.svg"));
    }
    EXPECT_EQ(drawn[0], drawn[1]);
}

TEST_F(MeasureCommands, TheComparePlotsNameTheModel) {
    const std::string file = swept_on_model({"coax.length_m=12"});
    const CommandRun run = run_command({"compare", "--preset", "g5rv", "--antenna", "model", file, "--format", "csv",
                                        "--svg", path("c.svg"), "--smith", path("c-smith.svg")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(read(path("c.svg")).find(">Model (solid): our dipole model, preset g5rv<"), std::string::npos);
    EXPECT_NE(read(path("c-smith.svg")).find(">Model: our dipole model<"), std::string::npos);
}

TEST(MeasureHelp, TheUsageLineNamesTheStationAndTheMeasurement) {
    for (const char* command : {"compare", "fit", "deembed"}) {
        const CommandRun run = run_command({command, "--help"});
        EXPECT_EQ(run.status, 0);
        std::istringstream lines(run.out);
        std::string line;
        std::getline(lines, line);
        std::getline(lines, line);
        EXPECT_EQ(line, std::string("Usage: hfchain ") + command + " [OPTIONS] [STATION] MEASUREMENT");
    }
}

TEST_F(MeasureCommands, AnOutputNamingTheMeasurementIsRefusedAsTheMeasurement) {
    const std::string file = write("m.csv", "mhz,r_ohm,x_ohm\n7,40,10\n7.1,50,0\n7.2,60,-10\n");
    const std::string station = write("st.toml", run_command({"show", "--preset", "g5rv", "--format", "toml"}).out);
    const std::string again = dir_.string() + "/./m.csv";
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"compare", "--preset", "g5rv", file, "--svg", again}, "--svg " + again + " is the measurement read"},
        {{"deembed", station, file, "--to", "antenna", "--s1p", file}, "--s1p " + file + " is the measurement read"},
        {{"fit", "--preset", "g5rv", file, "--vary", "coax.length_m", "-o", again}, "-o " + again + " is the measurement read"},
        {{"fit", station, file, "--vary", "coax.length_m", "-o", station}, "-o " + station + " is the station file read"},
        {{"sweep", "--preset", "g5rv", "--from", "7", "--to", "7.2", "--points", "3", "--measured", file, "--svg", again},
         "--svg " + again + " is the measurement read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const CommandRun run = run_command(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
                  "hfchain " + c.args[0] + ": " + c.message + "; it would be overwritten");
        EXPECT_EQ(read(file), "mhz,r_ohm,x_ohm\n7,40,10\n7.1,50,0\n7.2,60,-10\n");
    }
}

TEST_F(MeasureCommands, AFitWithNothingToWorkFromEndsInOneLineAndWritesNothing) {
    const std::string file = write("m.csv", "mhz,r_ohm,x_ohm\n7,40,10\n7.1,50,0\n7.2,60,-10\n");
    const struct {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {"fewer points than inputs and one",
         {write("two.csv", "mhz,r_ohm,x_ohm\n7,40,10\n7.1,50,0\n"), "--vary", "coax.length_m", "--vary",
          "dipole.height_m"},
         2,
         "hfchain fit: a fit of 2 inputs needs at least 3 measured points; " + path("two.csv") + " has 2\n"
         "Try 'hfchain fit --help' for more information."},
        {"a measured point with no reflection against the reference",
         {write("inf.csv", "mhz,r_ohm,x_ohm\n7,-50,0\n7.1,50,0\n7.2,60,-10\n"), "--vary", "coax.length_m"}, 2,
         "hfchain: " + path("inf.csv") + ": at 7 MHz the measured -50 ohm has no reflection against 50 ohms to fit"},
        {"a station the model cannot compute anywhere in the range",
         {file, "--set", "dipole.height_m=0.1", "--set", "dipole.wire_mm=300", "--vary", "coax.length_m"}, 1,
         "hfchain: fit: the model cannot be computed at the measured frequencies anywhere in the ranges searched"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"fit", "--preset", "g5rv", "-o", path("never.toml")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CommandRun run = run_command(args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.message + "\n");
        EXPECT_TRUE(run.out.empty());
        EXPECT_FALSE(std::filesystem::exists(path("never.toml")));
    }
    // Only part of the range computable: the fit stays in that part and reports it.
    const CommandRun part = run_command({"fit", "--preset", "g5rv", file, "--set", "dipole.wire_mm=300", "--vary",
                                         "dipole.height_m=0.1:0.2", "--format", "json"});
    ASSERT_EQ(part.status, 0) << part.err;
    EXPECT_EQ(part.err, "");
    EXPECT_GT(Json::parse(part.out)["fitted"][0]["value"].get<double>(), 0.15);
}

TEST_F(MeasureCommands, DeembedLandsOnTheChainsOwnImpedancesAtEachPlace) {
    // A balun of 4:1 so that the coax's far end and the twin line's input differ.
    const std::vector<std::string> sets = {"balun.ratio=4"};
    const std::string file = swept(sets);
    const CommandRun sweep = run_command({"sweep", "--preset", "g5rv", "--set", sets[0], "--from", "3", "--to", "30",
                                          "--points", "201", "--format", "json"});
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    const Json chain = Json::parse(sweep.out)["points"];
    const struct {
        const char* to;
        std::function<std::complex<double>(const Json&)> expected;
    } places[] = {
        {"coax-end", [](const Json& p) {
             return std::complex<double>(p["twinline_r_in_ohm"], p["twinline_x_in_ohm"]) / 4.0;
         }},
        {"twinline-input", [](const Json& p) {
             return std::complex<double>(p["twinline_r_in_ohm"], p["twinline_x_in_ohm"]);
         }},
        {"antenna", [](const Json& p) { return std::complex<double>(p["dipole_r_in_ohm"], p["dipole_x_in_ohm"]); }},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.to);
        const CommandRun run = run_command({"deembed", "--preset", "g5rv", "--set", sets[0], file, "--to", place.to,
                                            "--format", "json", "--s1p", path("moved.s1p")});
        ASSERT_EQ(run.status, 0) << run.err;
        const Json out = Json::parse(run.out);
        EXPECT_EQ(out["to"], place.to);
        ASSERT_EQ(out["points"].size(), chain.size());
        const Measurement written = parse_measurement(read(path("moved.s1p")), "moved.s1p");
        ASSERT_EQ(written.points.size(), chain.size());
        for (std::size_t i = 0; i < chain.size(); ++i) {
            const std::complex<double> want = place.expected(chain[i]);
            const std::complex<double> got(out["points"][i]["r_ohm"], out["points"][i]["x_ohm"]);
            EXPECT_LT(std::abs(got - want), 1e-9 * std::abs(want)) << chain[i]["mhz"];
            EXPECT_LT(std::abs(written.points[i].z_ohm - got), 1e-9 * std::abs(got)) << chain[i]["mhz"];
        }
    }
    const CommandRun csv = run_command({"deembed", "--preset", "g5rv", file, "--to", "antenna"});
    EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')), "mhz,r_ohm,x_ohm\r");
    EXPECT_EQ(csv.err, "");
    // Through a line of much loss the measurement's error outweighs it: said, not hidden.
    const CommandRun lossy = run_command({"deembed", "--preset", "g5rv", write("m.csv", "mhz,r_ohm,x_ohm\n50,40,10\n55,75,0\n"),
                                          "--set", "coax.length_m=100000", "--to", "coax-end"});
    EXPECT_EQ(lossy.status, 0);
    EXPECT_EQ(lossy.err, "hfchain: warning: at 2 of 2 points the impedance at the far end of the coax has a negative "
                         "resistance: the lines' loss magnifies the measurement's error beyond what it measured there\n");
    EXPECT_EQ(run_command({"deembed", "--preset", "g5rv", file, "--to", "tuner"}).status, 2);
    EXPECT_EQ(run_command({"deembed", "--preset", "g5rv", file}).status, 2);
}

TEST_F(MeasureCommands, CompareAndSweepDrawTheMeasurementOverTheModel) {
    const std::string file = swept({"coax.length_m=12"});
    const CommandRun compare = run_command({"compare", "--preset", "g5rv", file, "--format", "csv", "--svg",
                                            path("c.svg"), "--smith", path("c-smith.svg")});
    ASSERT_EQ(compare.status, 0) << compare.err;
    const CommandRun sweep = run_command({"sweep", "--preset", "g5rv", "--from", "3", "--to", "30", "--points", "50",
                                          "-o", "/dev/null", "--measured", file, "--svg", path("s.svg"), "--smith",
                                          path("s-smith.svg")});
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    EXPECT_EQ(sweep.err, "");
    // A measurement beside the swept range is drawn nowhere: the user is told.
    const CommandRun beside = run_command({"sweep", "--preset", "g5rv", "--from", "40", "--to", "50", "--points", "5",
                                           "-o", "/dev/null", "--measured", file, "--svg", path("beside.svg")});
    EXPECT_EQ(beside.status, 0) << beside.err;
    EXPECT_EQ(beside.err, "hfchain: warning: --measured " + file +
                              ": no measured point lies within 40 to 50 MHz, so the plots show none\n");
    for (const char* name : {"c.svg", "s.svg"}) {
        const std::string svg = read(path(name));
        EXPECT_NE(svg.find("class=\"curve shack-swr\""), std::string::npos) << name;
        EXPECT_NE(svg.find("class=\"measured measured-r\""), std::string::npos) << name;
        EXPECT_NE(svg.find(">Measured ("), std::string::npos) << name;
    }
    for (const char* name : {"c-smith.svg", "s-smith.svg"})
        EXPECT_NE(read(path(name)).find("class=\"measured measured-trace\""), std::string::npos) << name;
    // The measurement must be drawn somewhere, and must be a measurement.
    EXPECT_EQ(run_command({"sweep", "--preset", "g5rv", "--from", "3", "--to", "30", "--points", "5", "--measured",
                           file})
                  .status,
              2);
    const CommandRun bad = run_command({"sweep", "--preset", "g5rv", "--from", "3", "--to", "30", "--points", "5",
                                        "-o", path("never.csv"), "--measured", write("bad.csv", "mhz,r_ohm,x_ohm\n"),
                                        "--svg", path("never.svg")});
    EXPECT_EQ(bad.status, 2);
    EXPECT_FALSE(std::filesystem::exists(path("never.svg")));
    EXPECT_FALSE(std::filesystem::exists(path("never.csv")));
}

TEST_F(MeasureCommands, EveryCommandReportsTheShackSwrAgainstTheReference) {
    const std::string g5rv_file = write("g5rv.toml", run_command({"show", "--preset", "g5rv", "--format", "toml"}).out);
    for (const double ref : {50.0, 75.0, 300.0}) {
        SCOPED_TRACE(ref);
        const std::string r = number(ref);
        const CommandRun show = run_command({"show", "--preset", "g5rv", "--ref-ohm", r, "--format", "json"});
        ASSERT_EQ(show.status, 0) << show.err;
        const Json doc = Json::parse(show.out);
        const std::complex<double> z(doc["results"]["coax_r_in_ohm"], doc["results"]["coax_x_in_ohm"]);
        const double g = std::abs((z - ref) / (z + ref));
        EXPECT_NEAR(doc["shack"]["shack_swr"].get<double>(), (1 + g) / (1 - g), 1e-12);
        EXPECT_NEAR(doc["shack"]["shack_return_loss_db"].get<double>(), -20 * std::log10(g), 1e-12);
        EXPECT_EQ(doc["shack"]["shack_ref_ohm"].get<double>(), ref);
        // The line's own SWR does not depend on the reference.
        EXPECT_EQ(doc["results"]["coax_swr"], Json::parse(run_command({"show", "--preset", "g5rv", "--format",
                                                                         "json"}).out)["results"]["coax_swr"]);
        // The sweep's and the band table's records carry the same number at the same frequency.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"sweep", "--from", "14.15", "--to", "14.25", "--points", "2"},
              {"bands", "--mhz", "14.15"},
              // A comparison of two stations (the file, then the preset): the file's record.
              {"bands", g5rv_file, "--mhz", "14.15"}}) {
            std::vector<std::string> all = args;
            all.insert(all.end(), {"--preset", "g5rv", "--ref-ohm", r, "--format", "csv"});
            const CommandRun run = run_command(all);
            ASSERT_EQ(run.status, 0) << run.err;
            std::istringstream lines(run.out);
            std::string header, record;
            std::getline(lines, header);
            std::getline(lines, record);
            std::vector<std::string> names, cells;
            for (std::istringstream h(header); std::getline(h, header, ',');) names.push_back(header);
            for (std::istringstream c(record); std::getline(c, record, ',');) cells.push_back(record);
            const auto at = std::find(names.begin(), names.end(), "shack_swr");
            ASSERT_NE(at, names.end()) << args[0];
            EXPECT_NEAR(std::stod(cells.at(static_cast<std::size_t>(at - names.begin()))),
                        doc["shack"]["shack_swr"].get<double>(), 1e-12)
                << args[0];
        }
    }
}

TEST_F(MeasureCommands, ScanRanksByTheMeanShackSwrLowestFirst) {
    const CommandRun run = run_command({"scan", "--preset", "g5rv", "--vary", "coax.length_m=5:30:0.5", "--mhz",
                                        "7.1,14.1", "--objective", "shack-swr", "--ref-ohm", "75", "--top", "51",
                                        "--format", "json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json out = Json::parse(run.out);
    EXPECT_EQ(out["objective"], "shack-swr");
    ASSERT_EQ(out["results"].size(), 51u);
    double previous = 0;
    for (const Json& r : out["results"]) {
        const double mean = r["mean_shack_swr"];
        EXPECT_GE(mean, previous);  // lowest first
        previous = mean;
    }
    // The best combination's figures are show's at the same inputs and reference.
    const Json& best = out["results"][0];
    const std::string length = "coax.length_m=" + number(best["values"]["coax.length_m"].get<double>());
    double sum = 0;
    for (std::size_t k = 0; k < 2; ++k) {
        const char* mhz = k == 0 ? "7.1" : "14.1";
        const Json shown = Json::parse(run_command({"show", "--preset", "g5rv", "--set", length, "--mhz", mhz,
                                                    "--ref-ohm", "75", "--format", "json"})
                                           .out);
        EXPECT_NEAR(best["shack_swr"][k].get<double>(), shown["shack"]["shack_swr"].get<double>(), 1e-12);
        sum += shown["shack"]["shack_swr"].get<double>();
    }
    EXPECT_NEAR(best["mean_shack_swr"].get<double>(), sum / 2, 1e-12);
    EXPECT_EQ(run_command({"scan", "--preset", "g5rv", "--vary", "coax.length_m=5:30:0.5", "--mhz", "7.1",
                           "--objective", "shack-swr", "--shard", "1/2"})
                  .status,
              2);
}

}  // namespace
