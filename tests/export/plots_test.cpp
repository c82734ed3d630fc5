// The plots as a reader gets them: each document is checked by xmllint, rendered by
// rsvg-convert, and the rendered pixels are read back to find the curves where they
// belong.

#include "export/plots.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/band_plan.h"
#include "analysis/evaluate.h"
#include "export/result_fields.h"
#include "state/presets.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<PlotPoint> preset_sweep(void (*preset)(SystemState&), double from, double to, int count) {
    SystemState inputs{};
    preset(inputs);
    std::vector<PlotPoint> points;
    for (int i = 0; i < count; ++i) {
        const double mhz = from + (to - from) * i / (count - 1);
        const SystemState s = evaluate(inputs, mhz);
        points.push_back({mhz, s.SWR3, s.SWR2, s.RIN3, s.XIN3, overall_efficiency(s)});
    }
    return points;
}

struct Rgb {
    int r, g, b;
};

Rgb hex(const char* text) {
    const unsigned long v = std::strtoul(text + 1, nullptr, 16);
    return {static_cast<int>(v >> 16), static_cast<int>((v >> 8) & 255), static_cast<int>(v & 255)};
}

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    bool near(int x, int y, Rgb c, int tolerance) const {
        const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        return std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance &&
               std::abs(p[2] - c.b) <= tolerance;
    }
    /// Pixels of colour `c` inside the rectangle [x0, x1) x [y0, y1).
    int count(Rgb c, double x0, double y0, double x1, double y1, int tolerance = 12) const {
        int n = 0;
        for (int y = std::max(0, static_cast<int>(y0)); y < std::min(height, static_cast<int>(y1)); ++y)
            for (int x = std::max(0, static_cast<int>(x0)); x < std::min(width, static_cast<int>(x1)); ++x)
                n += near(x, y, c, tolerance);
        return n;
    }
};

// The documents, images and read-back texts go to one folder of the test program's
// own, removed with it when the program ends.
std::string scratch_path(const std::string& name) {
    static const TempFolder folder;
    return folder.path("hfchain_plots_" + name);
}

int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

/// Writes `svg`, checks it is well-formed XML and renders it; the pixels, or an
/// empty image when any step failed (the failure is reported).
Image render(const std::string& svg, const std::string& name) {
    const std::string svg_path = scratch_path(name + ".svg"), png = scratch_path(name + ".png"),
                      ppm = scratch_path(name + ".ppm");
    std::ofstream(svg_path, std::ios::binary) << svg;
    Image image;
    EXPECT_EQ(run("xmllint --noout '" + svg_path + "'"), 0) << name << " is not well-formed";
    if (run("rsvg-convert -f png -o '" + png + "' '" + svg_path + "'") != 0) {
        ADD_FAILURE() << "rsvg-convert could not render " << name;
        return image;
    }
    if (run("python3 '" TEST_DATA_DIR "/export/png_to_ppm.py' '" + png + "' '" + ppm + "'") != 0) {
        ADD_FAILURE() << "could not decode the PNG of " << name;
        return image;
    }
    std::ifstream in(ppm, std::ios::binary);
    std::string magic;
    int depth = 0;
    in >> magic >> image.width >> image.height >> depth;
    in.get();
    image.rgb.assign(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(image.width, 800);
    EXPECT_EQ(image.height, 600);
    if (image.rgb.size() != static_cast<std::size_t>(image.width) * image.height * 3) image = {};
    return image;
}

/// The numeric attribute `name` of the first element holding `marker`.
double attribute(const std::string& svg, const std::string& marker, const std::string& name) {
    const std::size_t at = svg.find(marker);
    if (at == std::string::npos) return kNaN;
    const std::size_t open = svg.rfind('<', at);
    const std::string element = svg.substr(open, svg.find('>', at) - open);
    std::smatch m;
    if (!std::regex_search(element, m, std::regex(" " + name + "=\"([-0-9.]+)\""))) return kNaN;
    return std::stod(m[1]);
}

struct Rect {
    double x0, y0, x1, y1;
};

Rect panel(const std::string& svg, const std::string& id) {
    const std::string marker = "id=\"" + id + "\"";
    const double x = attribute(svg, marker, "x"), y = attribute(svg, marker, "y");
    return {x, y, x + attribute(svg, marker, "width"), y + attribute(svg, marker, "height")};
}

/// Text and baseline of every <text> element whose class list holds `cls`.
std::vector<std::pair<std::string, double>> texts_of(const std::string& svg, const std::string& cls) {
    std::vector<std::pair<std::string, double>> found;
    const std::regex text_element("<text x=\"[-0-9.]+\" y=\"([-0-9.]+)\"[^>]*class=\"([^\"]*)\"[^>]*>([^<]*)</text>");
    for (std::sregex_iterator it(svg.begin(), svg.end(), text_element), end; it != end; ++it) {
        std::istringstream classes((*it)[2].str());
        for (std::string c; classes >> c;)
            if (c == cls) found.emplace_back((*it)[3].str(), std::stod((*it)[1].str()));
    }
    return found;
}

int occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Colours of the curves, as a reader tells them apart.
const Rgb kCoaxSwr = hex("#1f77b4"), kTwinSwr = hex("#ff7f0e"), kResistance = hex("#2ca02c"),
          kReactance = hex("#d62728"), kEfficiency = hex("#9467bd"), kBand = hex("#e2e8f0");

struct PresetCase {
    const char* name;
    void (*preset)(SystemState&);
};

void PrintTo(const PresetCase& c, std::ostream* os) { *os << c.name; }

class PresetPlots : public testing::TestWithParam<PresetCase> {};

TEST_P(PresetPlots, SweepPlotDrawsEachCurveInItsOwnPanelOverTheShadedBands) {
    const std::string svg = sweep_plot_svg(preset_sweep(GetParam().preset, 1.8, 30, 700), GetParam().name);
    const Image image = render(svg, std::string("sweep_") + GetParam().name);
    ASSERT_FALSE(image.rgb.empty());
    const Rect swr = panel(svg, "panel-swr"), ohm = panel(svg, "panel-impedance"),
               eff = panel(svg, "panel-efficiency");
    ASSERT_FALSE(std::isnan(swr.x0 + ohm.y0 + eff.y1));
    const struct {
        const char* curve;
        Rgb colour;
        Rect home;
    } curves[] = {{"coax SWR", kCoaxSwr, swr},
                  {"twin-line SWR", kTwinSwr, swr},
                  {"R", kResistance, ohm},
                  {"X", kReactance, ohm},
                  {"efficiency", kEfficiency, eff}};
    for (const auto& c : curves) {
        SCOPED_TRACE(c.curve);
        EXPECT_GT(image.count(c.colour, c.home.x0, c.home.y0, c.home.x1, c.home.y1), 400);
        for (const Rect& other : {swr, ohm, eff})
            if (other.y0 != c.home.y0) {
                EXPECT_EQ(image.count(c.colour, other.x0, other.y0, other.x1, other.y1), 0);
            }
    }
    // The 20 m band is shaded in every panel; a stretch between bands is not (the
    // band's pale colour is matched closely: a thin grey grid line blurs near it).
    const auto column = [&](double mhz) { return swr.x0 + (mhz - 1.8) / (30 - 1.8) * (swr.x1 - swr.x0); };
    for (const Rect& p : {swr, ohm, eff}) {
        EXPECT_GT(image.count(kBand, column(14.175), p.y0, column(14.175) + 1, p.y1, 3), (p.y1 - p.y0) / 2);
        EXPECT_EQ(image.count(kBand, column(12), p.y0, column(12.5), p.y1, 3), 0);
    }
}

TEST_P(PresetPlots, SmithChartDrawsTheTraceInsideTheChartWithBandsAndEnds) {
    const std::string svg = smith_chart_svg(preset_sweep(GetParam().preset, 1.8, 30, 700), 50, GetParam().name);
    const Image image = render(svg, std::string("smith_") + GetParam().name);
    ASSERT_FALSE(image.rgb.empty());
    const double cx = attribute(svg, "id=\"smith-rim\"", "cx"), cy = attribute(svg, "id=\"smith-rim\"", "cy"),
                 r = attribute(svg, "id=\"smith-rim\"", "r");
    ASSERT_FALSE(std::isnan(cx + cy + r));
    int trace = 0, in_band = 0, trace_outside = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const bool inside = std::hypot(x - cx, y - cy) <= r + 2;
            if (image.near(x, y, hex("#1f77b4"), 12)) (inside ? trace : trace_outside) += 1;
            if (inside && image.near(x, y, hex("#d62728"), 12)) ++in_band;
        }
    EXPECT_GT(trace, 1000);
    EXPECT_GT(in_band, 300);
    EXPECT_LT(trace_outside, 80);  // the key's sample line only
    // Every band edge from 1.8 to 30 MHz is marked: both edges of the ten bands.
    EXPECT_EQ(occurrences(svg, "class=\"band-edge\""), 20);
    EXPECT_EQ(texts_of(svg, "start-label").at(0).first, "Start 1.8 MHz");
    EXPECT_EQ(texts_of(svg, "end-label").at(0).first, "End 30 MHz");
}

INSTANTIATE_TEST_SUITE_P(Presets, PresetPlots,
                         testing::Values(PresetCase{"G5RV", G5RV}, PresetCase{"TOPBAND", TOPBAND}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SweepPlot, ValuesThatCannotBeComputedLeaveGapsAndNeverReachTheText) {
    std::vector<PlotPoint> points;
    for (int i = 0; i <= 100; ++i) {
        const double mhz = 3 + i * 0.01;
        const bool gap = i >= 40 && i <= 60 && i != 50;  // 3.50 MHz alone between two gaps
        const double bad = i % 2 ? kNaN : std::numeric_limits<double>::infinity();
        points.push_back({mhz, gap ? bad : 1.5 + i * 0.05, gap ? bad : 3, gap ? bad : 40 + i,
                          gap ? bad : -50 + i, gap ? bad : 60});
    }
    points.insert(points.begin() + 10, PlotPoint{kNaN, 2, 2, 2, 2, 2});  // no frequency: passed over
    const std::string svg = sweep_plot_svg(points, "Gaps");
    EXPECT_EQ(lower(svg).find("nan"), std::string::npos);
    EXPECT_EQ(lower(svg).find("inf"), std::string::npos);
    const Image image = render(svg, "gaps");
    ASSERT_FALSE(image.rgb.empty());
    const Rect swr = panel(svg, "panel-swr"), ohm = panel(svg, "panel-impedance"),
               eff = panel(svg, "panel-efficiency");
    const auto column = [&](double mhz) { return swr.x0 + (mhz - 3) / 1.0 * (swr.x1 - swr.x0); };
    const struct {
        Rgb colour;
        Rect home;
    } curves[] = {{kCoaxSwr, swr}, {kTwinSwr, swr}, {kResistance, ohm}, {kReactance, ohm}, {kEfficiency, eff}};
    for (const auto& c : curves) {
        // Gaps from 3.40 to 3.60 MHz but for a dot at 3.50; the curve stops and restarts
        // a step either side, and runs on through the point that has no frequency.
        EXPECT_EQ(image.count(c.colour, column(3.405), c.home.y0, column(3.49), c.home.y1), 0);
        EXPECT_EQ(image.count(c.colour, column(3.51), c.home.y0, column(3.595), c.home.y1), 0);
        EXPECT_GT(image.count(c.colour, column(3.498), c.home.y0, column(3.502), c.home.y1), 2);
        EXPECT_GT(image.count(c.colour, column(3.2), c.home.y0, column(3.38), c.home.y1), 10);
        EXPECT_GT(image.count(c.colour, column(3.62), c.home.y0, column(3.8), c.home.y1), 10);
        for (const double mhz : {3.05, 3.095, 3.15})
            EXPECT_GT(image.count(c.colour, column(mhz) - 1, c.home.y0, column(mhz) + 1, c.home.y1), 0) << mhz;
    }
}

TEST(Plots, DegenerateSweepsStillGiveWellFormedPlots) {
    constexpr double kHuge = 1.7e308;
    const std::vector<PlotPoint> cases[] = {
        {},
        {{7.1, kNaN, kNaN, kNaN, kNaN, kNaN}},
        {{7.1, 1.2, 3, 50, 0, 90}},
        {{-kHuge, kHuge, -5, kHuge, -kHuge, kHuge}, {kHuge, 0, 1e-320, 5, 5, -kHuge}, {7, 1.5, 2, 50, 0, 50},
         {7 + 1e-12, 1.5, 2, -50, 0, 50}},
    };
    for (const auto& points : cases) {
        for (const std::string& svg : {sweep_plot_svg(points, "Empty"), smith_chart_svg(points, 50, "Empty"),
                                       smith_chart_svg(points, -1, "No reference")}) {
            EXPECT_EQ(lower(svg).find("nan"), std::string::npos);
            EXPECT_EQ(lower(svg).find("inf"), std::string::npos);
            std::ofstream(scratch_path("empty.svg")) << svg;
            EXPECT_EQ(run("xmllint --noout '" + scratch_path("empty.svg") + "'"), 0);
        }
    }
}

TEST(SweepPlot, SwrAxisIsLogarithmicWithReadableTicks) {
    std::vector<PlotPoint> points;
    for (int i = 0; i <= 50; ++i) points.push_back({7 + i * 0.01, 1 + i * 0.15, 1.2, 50, 0, 90});
    const std::string svg = sweep_plot_svg(points, "SWR to 8.5");
    std::map<std::string, double> at;
    for (const auto& [label, y] : texts_of(svg, "panel-swr")) at[label] = y - 4;  // baseline sits 4 below
    for (const char* label : {"1", "1.5", "2", "3", "5", "10"}) EXPECT_TRUE(at.count(label)) << label;
    ASSERT_EQ(at.size(), 6u);
    // Equal ratios take equal heights: 1 to 10 is one decade, 2 lies log10(2) of the way.
    const double decade = at["1"] - at["10"];
    EXPECT_GT(decade, 100);
    EXPECT_NEAR((at["1"] - at["2"]) / decade, std::log10(2.0), 0.01);
    EXPECT_NEAR((at["1"] - at["5"]) / decade, std::log10(5.0), 0.01);
}

TEST(SweepPlot, EachDipOfTheCoaxSwrBelowThreeIsLabelledWithItsFrequency) {
    // Dips to 2.5 at 7.05 MHz and to 1.2 at 7.20 MHz; one to 4 at 7.30 MHz stays
    // unlabelled, and of two dips too close to label both (7.38 and 7.40 MHz) the
    // deeper keeps its label.
    std::vector<PlotPoint> points;
    for (int i = 0; i <= 40; ++i) {
        const double mhz = 7 + i * 0.01;
        const double swr = std::min({2.5 + 40 * std::abs(mhz - 7.05), 1.2 + 40 * std::abs(mhz - 7.2),
                                     4 + 40 * std::abs(mhz - 7.3), i == 38 ? 2.9 : 9, i == 40 ? 2.2 : 9});
        points.push_back({mhz, swr, 5, 50, 0, 80});
    }
    std::vector<std::string> labels;
    for (const auto& t : texts_of(sweep_plot_svg(points, "Dips"), "swr-dip")) labels.push_back(t.first);
    EXPECT_EQ(labels, (std::vector<std::string>{"7.05", "7.20", "7.40"}));
}

TEST(SweepPlot, ImpedanceAxisHoldsZeroAndEveryAxisStepsInOneTwoFive) {
    const struct {
        double from, to, low_ohm, high_ohm;
    } cases[] = {{1.8, 30, -700, 1300}, {3.5, 4.0, 12, 480}, {14.0, 14.35, -35, -2}, {7.0, 7.001, 0, 0},
                 {5.3515, 5.3665, 5000, 90000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        std::vector<PlotPoint> points;
        for (int i = 0; i <= 20; ++i) {
            const double t = i / 20.0;
            points.push_back({c.from + (c.to - c.from) * t, 2, 2, c.low_ohm + (c.high_ohm - c.low_ohm) * t,
                              c.low_ohm, 50});
        }
        const std::string svg = sweep_plot_svg(points, "Ticks");
        for (const char* cls : {"tick-x", "panel-impedance", "panel-efficiency"}) {
            SCOPED_TRACE(cls);
            std::vector<double> values;
            for (const auto& t : texts_of(svg, cls)) values.push_back(std::stod(t.first));
            std::sort(values.begin(), values.end());
            ASSERT_GE(values.size(), 4u);
            EXPECT_LE(values.size(), 16u);
            const double step = std::abs(values[1] - values[0]);
            const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
            EXPECT_TRUE(std::abs(mantissa - 1) < 1e-6 || std::abs(mantissa - 2) < 1e-6 ||
                        std::abs(mantissa - 5) < 1e-6)
                << "step " << step;
            for (std::size_t i = 1; i < values.size(); ++i)
                EXPECT_NEAR(std::abs(values[i] - values[i - 1]), step, step * 1e-6);
            if (std::string(cls) == "tick-x") {
                EXPECT_GE(values.front(), c.from - 1e-9);
                EXPECT_LE(values.back(), c.to + 1e-9);
            } else if (std::string(cls) == "panel-impedance") {
                EXPECT_TRUE(std::find(values.begin(), values.end(), 0.0) != values.end());
            }
        }
        // The zero line of X is drawn at the tick labelled 0.
        for (const auto& [label, y] : texts_of(svg, "panel-impedance"))
            if (std::stod(label) == 0) {
                EXPECT_NEAR(attribute(svg, "class=\"zero-line\"", "y1"), y - 4, 0.2);
            }
    }
}

TEST(Plots, TextFromOutsideIsEscaped) {
    const std::string title = "Shack <&\"> 'A' \u00C5 \x01\xFF end";
    const std::vector<PlotPoint> points = preset_sweep(G5RV, 13, 15, 30);
    const struct {
        const char* name;
        std::string svg;
    } documents[] = {{"sweep", sweep_plot_svg(points, title)}, {"smith", smith_chart_svg(points, 50, title)}};
    for (const auto& d : documents) {
        SCOPED_TRACE(d.name);
        EXPECT_NE(d.svg.find("Shack &lt;&amp;&quot;&gt; &apos;A&apos; \u00C5 ?? end"), std::string::npos);
        EXPECT_EQ(d.svg.find("<&"), std::string::npos);
        const std::string path = scratch_path(std::string("escaped_") + d.name + ".svg");
        std::ofstream(path, std::ios::binary) << d.svg;
        EXPECT_EQ(run("xmllint --noout '" + path + "'"), 0);
        // Read back by an XML parser, the title is the text that was given.
        const std::string out = scratch_path("title.txt");
        ASSERT_EQ(std::system(("xmllint --xpath \"string(//*[local-name()='title'])\" '" + path + "' > '" + out +
                               "' 2>/dev/null")
                                  .c_str()),
                  0);
        std::ifstream in(out, std::ios::binary);
        std::string read_back((std::istreambuf_iterator<char>(in)), {});
        if (!read_back.empty() && read_back.back() == '\n') read_back.pop_back();
        EXPECT_EQ(read_back, "Shack <&\"> 'A' \u00C5 ?? end");
    }
}

TEST(SmithChart, PointsSitAtTheirReflectionCoefficientAgainstTheReference) {
    // Through 7.000 MHz from 50 ohms to 150 + j100 ohms: the 40 m edge lies halfway
    // along the drawn segment.
    const std::vector<PlotPoint> points = {{6.9, 1, 1, 50, 0, 90}, {7.1, 1, 1, 150, 100, 90}};
    const struct {
        double ref;
    } cases[] = {{50}, {150}, {75}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ref);
        const std::string svg = smith_chart_svg(points, c.ref, "Reference");
        const double cx = attribute(svg, "id=\"smith-rim\"", "cx"), cy = attribute(svg, "id=\"smith-rim\"", "cy"),
                     r = attribute(svg, "id=\"smith-rim\"", "r");
        const auto gamma = [&](double ohm_r, double ohm_x) {
            const std::complex<double> z(ohm_r / c.ref, ohm_x / c.ref);
            return (z - 1.0) / (z + 1.0);
        };
        const std::complex<double> start = gamma(50, 0), end = gamma(150, 100), edge = (start + end) / 2.0;
        EXPECT_NEAR(attribute(svg, "class=\"start\"", "cx"), cx + r * start.real(), 0.1);
        EXPECT_NEAR(attribute(svg, "class=\"start\"", "cy"), cy - r * start.imag(), 0.1);
        EXPECT_NEAR(attribute(svg, "class=\"band-edge\"", "cx"), cx + r * edge.real(), 0.1);
        EXPECT_NEAR(attribute(svg, "class=\"band-edge\"", "cy"), cy - r * edge.imag(), 0.1);  // inductive: above
        EXPECT_EQ(occurrences(svg, "class=\"band-edge\""), 1);
        EXPECT_EQ(texts_of(svg, "band-label").at(0).first, "40 m");
    }
}

TEST(Plots, AMeasurementIsDrawnOverTheModelAsDotsOnADashedTrace) {
    const std::vector<PlotPoint> model = {{6.9, 2, 3, 50, 0, 90, 1.2}, {7.1, 2, 3, 150, 100, 90, 2.4}};
    const std::vector<MeasuredPlotPoint> measured = {{6.95, 60, 10, 1.3}, {7.0, 90, 40, 1.9}, {7.05, 120, 80, 2.6},
                                                     {kNaN, 1, 1, 1}};
    const std::string sweep = sweep_plot_svg(model, "Overlay", measured);
    for (const char* trace : {"measured measured-shack-swr", "measured measured-r", "measured measured-x"}) {
        SCOPED_TRACE(trace);
        // One dashed path and a dot per placeable point, inside its own panel.
        const std::string cls = std::string("class=\"") + trace + "\"";
        EXPECT_EQ(occurrences(sweep, cls), 4);
        EXPECT_NE(sweep.find("stroke-dasharray=\"5 3\" " + cls), std::string::npos);
    }
    const Rect swr = panel(sweep, "panel-swr"), ohm = panel(sweep, "panel-impedance");
    // The first R dot stands at 6.95 MHz, a quarter of the way across.
    const std::size_t r_dot = sweep.find("<circle", sweep.find("class=\"measured measured-r\""));
    ASSERT_NE(r_dot, std::string::npos);
    const std::string dot = sweep.substr(r_dot, sweep.find('>', r_dot) - r_dot);
    const double dx = std::stod(std::regex_replace(dot, std::regex(".*cx=\"([-0-9.]+)\".*"), "$1"));
    const double dy = std::stod(std::regex_replace(dot, std::regex(".*cy=\"([-0-9.]+)\".*"), "$1"));
    EXPECT_NEAR(dx, ohm.x0 + 0.25 * (ohm.x1 - ohm.x0), 0.2);
    EXPECT_GT(dy, ohm.y0);
    EXPECT_LT(dy, ohm.y1);
    EXPECT_LT(swr.y1, ohm.y0);
    EXPECT_EQ(texts_of(sweep, "legend").size(), 8u);
    EXPECT_EQ(occurrences(sweep_plot_svg(model, "No overlay"), "measured"), 0);

    const std::string smith = smith_chart_svg(model, 50, "Overlay", measured);
    const double cx = attribute(smith, "id=\"smith-rim\"", "cx"), cy = attribute(smith, "id=\"smith-rim\"", "cy"),
                 r = attribute(smith, "id=\"smith-rim\"", "r");
    const std::complex<double> g = (std::complex<double>(60, 10) - 50.0) / (std::complex<double>(60, 10) + 50.0);
    const std::size_t first = smith.find("<circle", smith.find("class=\"measured measured-trace\""));
    const std::string c = smith.substr(first, smith.find('>', first) - first);
    EXPECT_NEAR(std::stod(std::regex_replace(c, std::regex(".*cx=\"([-0-9.]+)\".*"), "$1")), cx + r * g.real(), 0.1);
    EXPECT_NEAR(std::stod(std::regex_replace(c, std::regex(".*cy=\"([-0-9.]+)\".*"), "$1")), cy - r * g.imag(), 0.1);
    EXPECT_EQ(occurrences(smith, "class=\"measured measured-trace\""), 4);
    render(sweep, "overlay_sweep");
    render(smith, "overlay_smith");
}

}  // namespace
