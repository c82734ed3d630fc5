// bands --tuning: the tuner's parts as a ham sets them at each band's edges and centre,
// on an 80-column terminal, read back against bands' own JSON.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "command_run.h"

namespace {

constexpr const char* kDoublet = R"(name = "Back garden doublet"
[coax]
type = "RG-213"
length_m = 10.62
[balun]
ratio = 1.0
[twinline]
type = "Wireman-553"
length_m = 10.389
[dipole]
length_m = 31.401
height_m = 10.0
wire_mm = 1.63
[ground]
resistivity_ohm_m = 120.0
[operating]
frequency_mhz = 3.5
[antenna]
model = "model"
)";

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The chart's rows: the lines after the header that start with a band.
std::vector<std::vector<std::string>> chart_rows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    bool in_table = false;
    for (const std::string& line : lines_of(text)) {
        if (line.rfind("Band ", 0) == 0) {
            in_table = true;
            continue;
        }
        if (!in_table || line.empty()) {
            if (in_table) break;
            continue;
        }
        std::istringstream words(line);
        std::vector<std::string> cells;
        for (std::string w; words >> w;) cells.push_back(w);
        rows.push_back(cells);
    }
    return rows;
}

// "3.95" for 3.9467: the setting read to three significant figures.
std::string three_figures(double v) {
    char g[32];
    std::snprintf(g, sizeof g, "%.3g", v);  // 1776.4 -> "1.78e+03"
    v = std::strtod(g, nullptr);
    const int decimals = std::max(0, 2 - static_cast<int>(std::floor(std::log10(v))));
    std::ostringstream os;
    os.setf(std::ios::fixed);
    os.precision(decimals);
    os << v;
    return os.str();
}

class Tuning : public CommandFolder {
protected:
    std::string station(const std::string& tuner) {
        const std::string path = (dir_ / "doublet.toml").string();
        std::ofstream(path) << kDoublet << tuner;
        return path;
    }
};

// Every point of the default band table, for both presets' screen L and a T of one's
// own: within 80 columns, one row per point, each part the JSON's value to three
// figures in its place (an L's series part first, a T's from the transmitter side).
TEST_F(Tuning, EveryBandPointFitsEightyColumnsAndMatchesTheJsonParts) {
    const std::string tee = station("[tuner]\nnetwork = \"t\"\ncoil_q = 150\ncapacitor_pf_max = 1000\n");
    for (const std::vector<std::string>& who : std::vector<std::vector<std::string>>{
             {"--preset", "g5rv", "--antenna", "model"}, {"--preset", "160m", "--antenna", "model"}, {tee}}) {
        std::vector<std::string> args{"bands"};
        args.insert(args.end(), who.begin(), who.end());
        std::vector<std::string> chart_args = args, json_args = args;
        chart_args.push_back("--tuning");
        json_args.insert(json_args.end(), {"--format", "json"});
        const CommandRun chart = run_command(chart_args), json = run_command(json_args);
        ASSERT_EQ(chart.status, 0) << chart.err;
        ASSERT_EQ(json.status, 0) << json.err;
        for (const std::string& line : lines_of(chart.out)) EXPECT_LE(line.size(), 80u) << line;
        const auto rows = chart_rows(chart.out);
        const nlohmann::json doc = nlohmann::json::parse(json.out);
        ASSERT_EQ(rows.size(), doc["rows"].size()) << chart.out;
        ASSERT_EQ(rows.size(), 33u);
        const bool is_tee = who.front() == tee;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const nlohmann::json& parts = doc["rows"][i]["tuner"]["tuner_parts"];
            const std::vector<std::string>& cells = rows[i];
            EXPECT_EQ(cells[0], doc["rows"][i]["band"].get<std::string>());
            const char* const edges[] = {"low", "centre", "high"};
            EXPECT_EQ(cells[1], edges[i % 3]);
            if (parts.empty()) {
                EXPECT_EQ(cells[3], "no") << chart.out;
                continue;
            }
            // The parts in the chart's order: a T as listed, an L series then shunt.
            std::vector<nlohmann::json> ordered(parts.begin(), parts.end());
            if (!is_tee && ordered.front()["role"] == "shunt") std::swap(ordered.front(), ordered.back());
            for (std::size_t k = 0; k < ordered.size(); ++k) {
                const bool coil = ordered[k]["kind"] == "coil";
                const double value = ordered[k][coil ? "uh" : "pf"].get<double>();
                EXPECT_EQ(cells[3 + 2 * k], three_figures(value)) << "row " << i << " part " << k;
                EXPECT_EQ(cells[4 + 2 * k], coil ? "uH" : "pF");
            }
            const std::size_t last = cells.size() - 1;
            EXPECT_LT(std::stod(cells[last - 1]), 1.5) << "Tx SWR, row " << i;
        }
    }
}

// A network that cannot match at a point says so in the row and says why below.
TEST_F(Tuning, AnOwnNetworkThatCannotMatchSaysWhy) {
    const std::string lc =
        station("[tuner]\nnetwork = \"lc\"\ncoil_q = 150\ncapacitor_pf_min = 10\ncapacitor_pf_max = 500\n");
    const CommandRun r = run_command({"bands", lc, "--bands", "80", "--tuning"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("80m   low     3.500  no match  no match  no match       -         -"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("no match with this tuner:\n  80m 3.500 MHz: shunt capacitor needs"), std::string::npos)
        << r.out;
}

TEST_F(Tuning, RefusesWhatItCannotChart) {
    const CommandRun csv = run_command({"bands", "--preset", "g5rv", "--tuning", "--format", "csv"});
    EXPECT_EQ(csv.status, 2);
    EXPECT_NE(csv.err.find("--tuning is a chart to read"), std::string::npos) << csv.err;
    EXPECT_TRUE(csv.out.empty());
    const CommandRun two = run_command({"bands", "--preset", "g5rv", "--tuning", "--each", "coax.length_m=10,20"});
    EXPECT_EQ(two.status, 2);
    EXPECT_NE(two.err.find("--tuning charts one station's tuner"), std::string::npos) << two.err;
    EXPECT_TRUE(two.out.empty());
}

}  // namespace
