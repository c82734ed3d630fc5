#include "export/pattern_plot.h"

#include "export/svg_document.h"
#include "text/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr double kWidth = plot::kWidth;
constexpr double kRowHeight = 340;
constexpr double kTop = 50;
constexpr double kRadius = 120;
constexpr double kRangeDb = 40;  // the centre of every plot lies this far below its rim
constexpr const char* kFont = plot::kFont;
constexpr const char* kBroadside = "#1f4e9c";
constexpr const char* kAlong = "#c0392b";
constexpr const char* kAzimuth = "#1e8449";
constexpr const char* kGrid = plot::kGridColour;
constexpr const char* kText = plot::kTextColour;

std::string num(double v) { return plot::svg_number(v, 1); }

using plot::xml_text;

void text(std::string& out, double x, double y, const std::string& content, double size,
          const char* anchor = "middle") {
    out += "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" font-size=\"" + num(size) + "\" fill=\"" +
           kText + "\" text-anchor=\"" + anchor + "\">" + content + "</text>\n";
}

bool has_field(double g) { return std::isfinite(g) && g > -999; }

// Radius of a gain on the scale whose rim is `rim_dbi`.
double radius_of(double gain, double rim_dbi) {
    if (!has_field(gain)) return 0;
    return kRadius * std::clamp((gain - (rim_dbi - kRangeDb)) / kRangeDb, 0.0, 1.0);
}

double rad(double deg) { return deg * std::numbers::pi / 180; }

// Rings every 10 dB and spokes every 30 degrees over `span` degrees from angle 0 (right).
void grid(std::string& out, double cx, double cy, double span, double rim_dbi) {
    for (int k = 1; k <= 4; ++k) {
        const double r = kRadius * k / 4;
        if (span >= 360) {
            out += "<circle cx=\"" + num(cx) + "\" cy=\"" + num(cy) + "\" r=\"" + num(r) +
                   "\" fill=\"none\" stroke=\"" + kGrid + "\"/>\n";
        } else {
            out += "<path d=\"M " + num(cx + r) + " " + num(cy) + " A " + num(r) + " " + num(r) +
                   " 0 0 0 " + num(cx - r) + " " + num(cy) + "\" fill=\"none\" stroke=\"" + kGrid + "\"/>\n";
        }
        text(out, cx + 3, cy - r + 11, trimmed_text(rim_dbi - kRangeDb + kRangeDb * k / 4, 1) + " dBi", 9, "start");
    }
    for (double a = 0; a < span + 1e-9 && a < 360; a += 30) {
        const double x = cx + kRadius * std::cos(rad(a)), y = cy - kRadius * std::sin(rad(a));
        out += "<line x1=\"" + num(cx) + "\" y1=\"" + num(cy) + "\" x2=\"" + num(x) + "\" y2=\"" +
               num(y) + "\" stroke=\"" + kGrid + "\"/>\n";
        const double lx = cx + (kRadius + 12) * std::cos(rad(a)), ly = cy - (kRadius + 12) * std::sin(rad(a)) + 4;
        const double shown = span >= 360 ? std::fmod(450 - a, 360) : (a <= 90 ? a : 180 - a);
        text(out, lx, ly, trimmed_text(shown, 0) + "°", 9);
    }
}

void curve(std::string& out, double cx, double cy, const std::vector<PolarPoint>& points,
           double rim_dbi, const char* colour, const char* dash) {
    if (points.empty()) return;
    std::string d;
    for (const PolarPoint& p : points) {
        const double r = radius_of(p.gain_dbi, rim_dbi);
        d += (d.empty() ? "M " : " L ") + num(cx + r * std::cos(rad(p.angle_deg))) + " " +
             num(cy - r * std::sin(rad(p.angle_deg)));
    }
    out += "<path d=\"" + d + "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"2\"" +
           (*dash ? std::string(" stroke-dasharray=\"") + dash + "\"" : std::string()) + "/>\n";
}

double rim_of(const std::vector<FrequencyPattern>& patterns) {
    double top = -1e9;
    for (const FrequencyPattern& f : patterns)
        for (const auto* list : {&f.broadside, &f.along_wire, &f.azimuth})
            for (const PolarPoint& p : *list)
                if (has_field(p.gain_dbi)) top = std::max(top, p.gain_dbi);
    return top > -1e9 ? 5 * std::ceil(top / 5) : 10;
}

}  // namespace

std::string pattern_svg(const std::vector<FrequencyPattern>& patterns, std::string_view title) {
    const double height = kTop + kRowHeight * static_cast<double>(std::max<std::size_t>(patterns.size(), 1));
    const double rim = rim_of(patterns);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"" + num(height) +
           "\" viewBox=\"0 0 800 " + num(height) + "\" font-family=\"" + kFont + "\">\n";
    out += "<title>" + xml_text(title) + "</title>\n";
    out += "<rect width=\"800\" height=\"" + num(height) + "\" fill=\"#ffffff\"/>\n";
    text(out, kWidth / 2, 24, xml_text(title), 16);
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        const FrequencyPattern& f = patterns[i];
        const double row = kTop + kRowHeight * static_cast<double>(i);
        const bool azimuth = !f.azimuth.empty();
        const double ex = azimuth ? 210 : kWidth / 2, ey = row + 190;
        text(out, kWidth / 2, row + 22, xml_text(f.heading), 13);
        grid(out, ex, ey, 180, rim);
        curve(out, ex, ey, f.broadside, rim, kBroadside, "");
        curve(out, ex, ey, f.along_wire, rim, kAlong, "6 4");
        text(out, ex, ey + 24, "Elevation", 11);
        // The legend under the elevation plot.
        out += "<line x1=\"" + num(ex - 150) + "\" y1=\"" + num(ey + 44) + "\" x2=\"" + num(ex - 125) +
               "\" y2=\"" + num(ey + 44) + "\" stroke=\"" + kBroadside + "\" stroke-width=\"2\"/>\n";
        text(out, ex - 120, ey + 48, "broadside to the wire", 11, "start");
        out += "<line x1=\"" + num(ex + 10) + "\" y1=\"" + num(ey + 44) + "\" x2=\"" + num(ex + 35) +
               "\" y2=\"" + num(ey + 44) + "\" stroke=\"" + kAlong +
               "\" stroke-width=\"2\" stroke-dasharray=\"6 4\"/>\n";
        text(out, ex + 40, ey + 48, "along the wire", 11, "start");
        if (azimuth) {
            const double ax = 590, ay = row + 160;
            grid(out, ax, ay, 360, rim);
            curve(out, ax, ay, f.azimuth, rim, kAzimuth, "");
            text(out, ax, ay + kRadius + 30,
                 "Azimuth at " + trimmed_text(f.azimuth_elevation_deg.value_or(0), 2) + "° elevation (wire left to right)", 11);
        }
    }
    return out + "</svg>\n";
}
