#include "export/plots.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <iterator>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "analysis/band_plan.h"
#include "text/number_text.h"
#include "text/utf8.h"

// The documents are written by hand: a plot is a few hundred elements of fixed
// layout, and writing them directly keeps the file small, standalone and the same
// bytes on every machine.

namespace {

constexpr double kWidth = 800;
constexpr double kHeight = 600;
constexpr const char* kFont = "DejaVu Sans, Verdana, Arial, sans-serif";
constexpr double kCharWidth = 0.6;  // average advance of the font, in ems

// Curve colours: distinct for the common kinds of colour blindness and on grey.
constexpr const char* kCoaxSwrColour = "#1f77b4";
constexpr const char* kTwinSwrColour = "#ff7f0e";
constexpr const char* kResistanceColour = "#2ca02c";
constexpr const char* kReactanceColour = "#d62728";
constexpr const char* kEfficiencyColour = "#9467bd";
constexpr const char* kBandColour = "#e2e8f0";
constexpr const char* kGridColour = "#d4d4d4";
constexpr const char* kFrameColour = "#555555";
constexpr const char* kTextColour = "#222222";

constexpr const char* kTraceColour = "#1f77b4";
constexpr const char* kInBandColour = "#d62728";
constexpr const char* kStartColour = "#2ca02c";
constexpr const char* kEndColour = "#333333";

bool is_finite(double v) { return std::isfinite(v); }

// ---- Text -------------------------------------------------------------------------

/// A number in the document (a coordinate, a width, a size) to `decimals` places at
/// most. A reader of SVG can take neither "***" nor "nan", so anything not finite is
/// written as 0 and anything huge as a billion; the callers only pass finite values,
/// this is the last guard.
std::string svg_number(double v, int decimals) {
    return shortest_fixed(std::clamp(is_finite(v) ? v : 0.0, -1e9, 1e9), decimals);
}

/// A coordinate, to a tenth of a pixel.
std::string coord(double v) { return svg_number(v, 1); }

/// Text from outside (a title, a station name) made safe inside an element: the
/// markup characters escaped, control characters and broken UTF-8 replaced, so the
/// document stays well-formed whatever the text holds.
std::string xml_text(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size();) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) {
            switch (c) {
                case '&': out += "&amp;"; break;
                case '<': out += "&lt;"; break;
                case '>': out += "&gt;"; break;
                case '"': out += "&quot;"; break;
                case '\'': out += "&apos;"; break;
                case '\t': case '\n': case '\r': out += ' '; break;
                default: out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
            }
            ++i;
        } else if (const Utf8Char u = decode_utf8(in, i); u.length && u.code != 0xFFFE && u.code != 0xFFFF) {
            out.append(in.substr(i, u.length));  // U+FFFE and U+FFFF are no characters to XML
            i += u.length;
        } else {
            out += '?';
            ++i;
        }
    }
    return out;
}

/// Characters, not bytes, of UTF-8 text: for estimating how wide a label is.
std::size_t char_count(std::string_view s) {
    std::size_t n = 0;
    for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

double text_width(std::string_view s, double size) { return char_count(s) * size * kCharWidth; }

// ---- Document ---------------------------------------------------------------------

class Svg {
public:
    explicit Svg(std::string_view title) {
        out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"600\" "
                "viewBox=\"0 0 800 600\" font-family=\"";
        out_ += kFont;
        out_ += "\">\n<title>" + xml_text(title) + "</title>\n";
        out_ += "<rect width=\"800\" height=\"600\" fill=\"#ffffff\"/>\n";
        // A long title is set smaller rather than run off the page.
        const double size = std::min(16.0, (kWidth - 40) / (std::max<std::size_t>(char_count(title), 1) * kCharWidth));
        text(kWidth / 2, 24, xml_text(title), size, "middle", "font-weight=\"bold\" class=\"title\"");
    }

    void raw(std::string_view s) { out_ += s; }

    /// `content` is markup-safe already (escaped, or our own text).
    void text(double x, double y, std::string_view content, double size, std::string_view anchor,
              std::string_view extra = {}) {
        out_ += "<text x=\"" + coord(x) + "\" y=\"" + coord(y) + "\" font-size=\"" + coord(size) +
                "\" fill=\"" + kTextColour + "\"";
        if (anchor != "start") out_ += " text-anchor=\"" + std::string(anchor) + "\"";
        if (!extra.empty()) out_ += " " + std::string(extra);
        out_ += ">";
        out_ += content;
        out_ += "</text>\n";
    }

    void line(double x1, double y1, double x2, double y2, std::string_view colour, double width,
              std::string_view extra = {}) {
        out_ += "<line x1=\"" + coord(x1) + "\" y1=\"" + coord(y1) + "\" x2=\"" + coord(x2) +
                "\" y2=\"" + coord(y2) + "\" stroke=\"" + std::string(colour) + "\" stroke-width=\"" +
                svg_number(width, 2) + "\"";
        if (!extra.empty()) out_ += " " + std::string(extra);
        out_ += "/>\n";
    }

    void rect(double x, double y, double w, double h, std::string_view attributes) {
        out_ += "<rect x=\"" + coord(x) + "\" y=\"" + coord(y) + "\" width=\"" + coord(w) +
                "\" height=\"" + coord(h) + "\" " + std::string(attributes) + "/>\n";
    }

    void circle(double x, double y, double r, std::string_view attributes) {
        out_ += "<circle cx=\"" + coord(x) + "\" cy=\"" + coord(y) + "\" r=\"" + svg_number(r, 2) +
                "\" " + std::string(attributes) + "/>\n";
    }

    void path(const std::string& d, std::string_view colour, double width, std::string_view extra = {}) {
        if (d.empty()) return;
        out_ += "<path d=\"" + d + "\" fill=\"none\" stroke=\"" + std::string(colour) +
                "\" stroke-width=\"" + svg_number(width, 2) +
                "\" stroke-linejoin=\"round\" stroke-linecap=\"round\"";
        if (!extra.empty()) out_ += " " + std::string(extra);
        out_ += "/>\n";
    }

    std::string finish() {
        out_ += "</svg>\n";
        return std::move(out_);
    }

private:
    std::string out_;
};

/// Path data of a curve. A point that is not finite ends a run, so the curve shows a
/// gap there; a point within a fraction of a pixel of the last one written is left
/// out (the last of such a run is kept), so a sweep of many points stays small.
class CurvePath {
public:
    void add(double x, double y) {
        if (!is_finite(x) || !is_finite(y)) {
            end_run();
            return;
        }
        // Far outside the page is as good as at its edge once clipped.
        x = std::clamp(x, -kWidth, 2 * kWidth);
        y = std::clamp(y, -kHeight, 2 * kHeight);
        if (!open_) {
            run_start_ = d_.size();
            d_ += "M" + coord(x) + " " + coord(y);
            open_ = true;
            segments_ = 0;
            last_x_ = x;
            last_y_ = y;
            held_ = false;
            return;
        }
        if (std::abs(x - last_x_) < kResolution && std::abs(y - last_y_) < kResolution) {
            held_ = true;
            held_x_ = x;
            held_y_ = y;
            return;
        }
        line_to(x, y);
    }

    std::string finish() {
        end_run();
        return std::move(d_);
    }

    /// Points with a gap on both sides, after `finish`.
    const std::vector<std::pair<double, double>>& lone_points() const { return lone_; }

private:
    static constexpr double kResolution = 0.3;  // pixels

    void line_to(double x, double y) {
        d_ += "L" + coord(x) + " " + coord(y);
        last_x_ = x;
        last_y_ = y;
        held_ = false;
        ++segments_;
    }

    void end_run() {
        if (!open_) return;
        if (held_) line_to(held_x_, held_y_);
        if (segments_ == 0) {  // a lone point between gaps is drawn as a dot instead
            d_.resize(run_start_);
            lone_.push_back({last_x_, last_y_});
        }
        open_ = false;
    }

    std::string d_;
    std::size_t run_start_ = 0;
    std::vector<std::pair<double, double>> lone_;
    bool open_ = false, held_ = false;
    int segments_ = 0;
    double last_x_ = 0, last_y_ = 0, held_x_ = 0, held_y_ = 0;
};

// ---- Scales and ticks -------------------------------------------------------------

/// A value range onto a pixel range, linear or logarithmic (log: values <= 0 map to
/// NaN, which the curves treat as a gap).
struct Scale {
    double lo, hi, p_lo, p_hi;
    bool log = false;
    double operator()(double v) const {
        const double a = log ? std::log10(lo) : lo;
        const double b = log ? std::log10(hi) : hi;
        const double t = log ? (v > 0 ? std::log10(v) : std::nan("")) : v;
        return p_lo + (t - a) / (b - a) * (p_hi - p_lo);
    }
};

/// A step of 1, 2 or 5 times a power of ten giving about `count` intervals over `span`.
double nice_step(double span, int count) {
    const double raw = span / count;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / magnitude;
    // The nearest of the three, so the count stays close to the one asked for.
    return (f < 1.5 ? 1 : f < 3.5 ? 2 : f < 7.5 ? 5 : 10) * magnitude;
}

/// Decimal places a tick label at multiples of `step` needs.
int step_decimals(double step) {
    if (!(step > 0 && step < INFINITY)) return 0;
    return static_cast<int>(std::clamp(-std::floor(std::log10(step) + 1e-9), 0.0, 12.0));
}

struct Tick {
    double value;
    std::string label;
};

/// The frequency axis step: the finest 1-2-5 step whose labels stand well apart.
double frequency_step(double lo, double hi, double pixels) {
    double step = nice_step(hi - lo, 60);
    for (int i = 0; i < 60; ++i) {
        const int decimals = step_decimals(step);
        const double widest = std::max(text_width(fixed_text(lo, decimals), 11), text_width(fixed_text(hi, decimals), 11));
        if (pixels * step / (hi - lo) >= std::max(50.0, 1.6 * widest)) break;
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
        step *= mantissa < 1.5 ? 2 : mantissa < 3.5 ? 2.5 : 2;
    }
    return step;
}

/// Multiples of `step` from `lo` to `hi`, labelled with the places the step needs.
std::vector<Tick> linear_ticks(double lo, double hi, double step) {
    std::vector<Tick> ticks;
    const int decimals = step_decimals(step);
    for (double k = std::ceil(lo / step - 1e-9); k * step <= hi + step * 1e-9 && ticks.size() < 200; ++k)
        ticks.push_back({k * step, fixed_text(k * step, decimals)});
    return ticks;
}

/// 1, 1.5, 2, 3, 5, 10, 15, 20 ... as far as `top`.
std::vector<Tick> swr_ticks(double top) {
    std::vector<Tick> ticks;
    for (double decade = 1; decade <= top; decade *= 10)
        for (const double m : {1.0, 1.5, 2.0, 3.0, 5.0})
            if (m * decade <= top * (1 + 1e-9)) ticks.push_back({m * decade, trimmed_text(m * decade, 1)});
    return ticks;
}

/// The top of the SWR axis: the first tick value at or above the largest SWR,
/// between 3 (a flat, well-matched line still gets room) and 1000 (above that, the
/// curve leaves the top of the panel).
double swr_top(double largest) {
    for (double decade = 1; decade <= 1000; decade *= 10)
        for (const double m : {1.0, 1.5, 2.0, 3.0, 5.0})
            if (m * decade >= 3 && m * decade >= largest) return m * decade;
    return 1000;
}

// ---- Sweep plot -------------------------------------------------------------------

constexpr double kLeft = 72;
constexpr double kRight = 784;

struct Panel {
    const char* id;
    double top, bottom;
    const char* axis_title;
};

constexpr std::array<Panel, 3> kPanels = {{
    {"panel-swr", 66, 210, "SWR (log scale)"},
    {"panel-impedance", 226, 370, "R, X (\u03A9)"},
    {"panel-efficiency", 386, 530, "Efficiency (%)"},
}};

struct Range {
    double lo = INFINITY, hi = -INFINITY;
    /// Values past a billion would only squash the axis to nothing: they are drawn
    /// (clipped at the panel's edge) but do not stretch it.
    void take(double v) {
        if (!is_finite(v) || std::abs(v) > 1e9) return;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    bool empty() const { return lo > hi; }
};

/// Which labels give way first when ticks crowd: 1, 2 and 5 times a power of ten
/// stay, then 3s, then 1.5s.
int tick_rank(double v) {
    if (!(v > 0)) return 0;
    const double mantissa = v / std::pow(10.0, std::floor(std::log10(v) + 1e-9));
    if (std::abs(mantissa - 1.5) < 1e-6) return 2;
    if (std::abs(mantissa - 3) < 1e-6) return 1;
    return 0;
}

/// Grid, ticks and frame of one panel; bands shaded under everything.
void panel_frame(Svg& svg, const Panel& panel, const Scale& x, const std::vector<Tick>& x_ticks,
                 const Scale& y, const std::vector<Tick>& y_ticks, bool x_labels) {
    const double height = panel.bottom - panel.top;
    for (const Band& band : kBands) {
        const double lo = std::max(band.low_mhz, x.lo), hi = std::min(band.high_mhz, x.hi);
        if (lo > hi) continue;
        // The narrowest bands still show as a stripe.
        const double left = x(lo), width = std::max(x(hi) - left, 2.0);
        svg.rect(std::min(left, kRight - width), panel.top, width, height,
                 "fill=\"" + std::string(kBandColour) + "\" class=\"band\"");
    }
    for (const Tick& t : x_ticks) {
        svg.line(x(t.value), panel.top, x(t.value), panel.bottom, kGridColour, 0.6);
        if (x_labels) svg.text(x(t.value), panel.bottom + 16, t.label, 11, "middle", "class=\"tick-x\"");
    }
    for (const Tick& t : y_ticks) svg.line(kLeft, y(t.value), kRight, y(t.value), kGridColour, 0.6);
    // Crowded ticks (the low end of a log axis over many decades) keep their grid
    // line and lose the label; round values keep theirs first.
    std::vector<double> labelled;
    for (int rank = 0; rank < 3; ++rank)
        for (const Tick& t : y_ticks) {
            if (tick_rank(t.value) != rank) continue;
            const double py = y(t.value);
            if (std::any_of(labelled.begin(), labelled.end(), [&](double o) { return std::abs(o - py) < 11; }))
                continue;
            labelled.push_back(py);
            svg.text(kLeft - 6, py + 4, t.label, 11, "end", "class=\"tick-y " + std::string(panel.id) + "\"");
        }
    svg.text(20, (panel.top + panel.bottom) / 2, panel.axis_title, 12, "middle",
             "transform=\"rotate(-90 20 " + coord((panel.top + panel.bottom) / 2) + ")\" class=\"axis-title\"");
}

void panel_outline(Svg& svg, const Panel& panel) {
    svg.rect(kLeft, panel.top, kRight - kLeft, panel.bottom - panel.top,
             "fill=\"none\" stroke=\"" + std::string(kFrameColour) + "\" stroke-width=\"1\" id=\"" +
                 panel.id + "\"");
}

template <class Value>
void curve(Svg& svg, const std::vector<PlotPoint>& points, const Scale& x, const Scale& y, Value value,
           const char* colour, const char* name, const char* clip) {
    CurvePath path;
    for (const PlotPoint& p : points) path.add(x(p.mhz), y(value(p)));
    const std::string attributes = std::string("class=\"curve ") + name + "\" clip-path=\"url(#" + clip + ")\"";
    svg.path(path.finish(), colour, 1.6, attributes);
    for (const auto& [px, py] : path.lone_points())
        svg.circle(px, py, 2.5, "fill=\"" + std::string(colour) + "\" " + attributes);
}

/// Band names above the top panel, dropped where they would run into another.
void band_labels(Svg& svg, const Scale& x) {
    double free_from = -INFINITY;
    for (const Band& band : kBands) {
        const double lo = std::max(band.low_mhz, x.lo), hi = std::min(band.high_mhz, x.hi);
        if (lo > hi) continue;
        const std::string label = std::string(band.name) + " m";
        const double centre = std::clamp(x((lo + hi) / 2), kLeft + 12, kRight - 12);
        const double half = text_width(label, 10) / 2;
        if (centre - half < free_from) continue;
        svg.text(centre, kPanels[0].top - 5, label, 10, "middle", "class=\"band-label\"");
        free_from = centre + half + 4;
    }
}

/// The frequency of the lowest coax SWR in each stretch below 3, written over the
/// dip: where the installation matches best without much help from the tuner. Where
/// labels would run into each other the deeper dip keeps its label.
void swr_dip_labels(Svg& svg, const std::vector<PlotPoint>& points, const Scale& x, const Scale& y) {
    constexpr double kBelow = 3, kSize = 10;
    std::vector<std::size_t> dips;
    std::size_t best = points.size();
    for (std::size_t i = 0; i <= points.size(); ++i) {
        const bool low = i < points.size() && is_finite(points[i].coax_swr) && points[i].coax_swr < kBelow;
        if (low && (best == points.size() || points[i].coax_swr < points[best].coax_swr)) best = i;
        if (low || best == points.size()) continue;
        dips.push_back(best);
        best = points.size();
    }
    std::stable_sort(dips.begin(), dips.end(),
                     [&](std::size_t a, std::size_t b) { return points[a].coax_swr < points[b].coax_swr; });
    const int decimals =
        points.size() > 1 ? std::min(3, step_decimals((x.hi - x.lo) / static_cast<double>(points.size() - 1))) : 2;
    std::vector<std::pair<double, std::string>> written;  // centre and text, deepest dip first
    for (const std::size_t i : dips) {
        std::string label = fixed_text(points[i].mhz, decimals);  // MHz, as the axis says
        const double centre = std::clamp(x(points[i].mhz), kLeft + 30, kRight - 30);
        const double half = text_width(label, kSize) / 2 + 3;
        if (std::none_of(written.begin(), written.end(), [&](const auto& w) {
                return std::abs(w.first - centre) < half + text_width(w.second, kSize) / 2 + 3;
            }))
            written.emplace_back(centre, std::move(label));
    }
    std::sort(written.begin(), written.end());  // written left to right, as they read
    for (const auto& [centre, label] : written)
        svg.text(centre, y(kBelow) - 4, label, kSize, "middle",
                 "stroke=\"#ffffff\" stroke-width=\"3\" stroke-linejoin=\"round\" paint-order=\"stroke\" "
                 "class=\"swr-dip\"");
}

struct LegendItem {
    const char* colour;
    const char* label;
    bool swatch_is_area;
};

void legend_row(Svg& svg, double y, const std::vector<LegendItem>& items) {
    constexpr double kSize = 11, kSwatch = 20, kGap = 16;
    double total = 0;
    for (const LegendItem& item : items) total += kSwatch + 5 + text_width(item.label, kSize) + kGap;
    double at = (kWidth - total + kGap) / 2;
    for (const LegendItem& item : items) {
        if (item.swatch_is_area)
            svg.rect(at + 3, y - 9, kSwatch - 6, 10,
                     "fill=\"" + std::string(item.colour) + "\" stroke=\"#999999\" stroke-width=\"0.5\"");
        else
            svg.line(at, y - 4, at + kSwatch, y - 4, item.colour, 2.5, "class=\"legend\"");
        svg.text(at + kSwatch + 5, y, item.label, kSize, "start", "class=\"legend\"");
        at += kSwatch + 5 + text_width(item.label, kSize) + kGap;
    }
}

// ---- Smith chart ------------------------------------------------------------------

constexpr double kSmithX = 300;
constexpr double kSmithY = 322;
constexpr double kSmithR = 248;

struct Pixel {
    double x, y;
};

/// Reflection coefficient of `r + jx` ohms against `ref` ohms (NaN where it does not
/// exist).
std::complex<double> reflection(double r, double x, double ref) {
    if (!is_finite(r) || !is_finite(x) || !is_finite(ref) || ref <= 0) return {std::nan(""), std::nan("")};
    const std::complex<double> z = std::complex<double>(r, x) / ref;
    return (z - 1.0) / (z + 1.0);
}

Pixel on_chart(std::complex<double> g) { return {kSmithX + kSmithR * g.real(), kSmithY - kSmithR * g.imag()}; }

bool is_finite(std::complex<double> g) { return is_finite(g.real()) && is_finite(g.imag()); }

/// Places labels where they overlap nothing placed before, trying a few spots
/// around an anchor.
class LabelPlacer {
public:
    struct Box {
        double x0, y0, x1, y1;
        bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    };

    void reserve(Box b) { boxes_.push_back(b); }

    /// Writes `label` near (x, y), preferring the side away from the chart centre;
    /// false when every spot is taken.
    bool place(Svg& svg, double x, double y, const std::string& label, double size, std::string_view cls) {
        const double w = text_width(label, size), h = size;
        const double away_x = x >= kSmithX ? 1 : -1, away_y = y >= kSmithY ? 1 : -1;
        const std::array<Pixel, 6> offsets = {{{away_x * 8, away_y * 12},
                                               {away_x * 8, -away_y * 6},
                                               {-away_x * 8, away_y * 12},
                                               {-away_x * 8, -away_y * 6},
                                               {0, away_y * 16},
                                               {0, -away_y * 10}}};
        for (const Pixel& o : offsets) {
            const double left = o.x > 0 ? x + o.x : o.x < 0 ? x + o.x - w : x - w / 2;
            const double baseline = y + o.y + (o.y > 0 ? h * 0.4 : 0);
            const Box box{left - 1, baseline - h, left + w + 1, baseline + 3};
            if (box.x0 < 2 || box.x1 > kLegendLeft - 4 || box.y0 < 34 || box.y1 > kHeight - 2) continue;
            if (std::any_of(boxes_.begin(), boxes_.end(), [&](const Box& b) { return b.overlaps(box); }))
                continue;
            boxes_.push_back(box);
            // A white outline keeps the label legible where it crosses the trace.
            svg.text(left, baseline, label, size, "start",
                     "stroke=\"#ffffff\" stroke-width=\"3\" stroke-linejoin=\"round\" paint-order=\"stroke\" class=\"" +
                         std::string(cls) + "\"");
            return true;
        }
        return false;
    }

    static constexpr double kLegendLeft = 584;

private:
    std::vector<Box> boxes_;
};

void smith_grid(Svg& svg, LabelPlacer& labels) {
    const std::string grid = "fill=\"none\" stroke=\"" + std::string(kGridColour) + "\" stroke-width=\"0.8\"";
    svg.raw("<clipPath id=\"smith-clip\"><circle cx=\"" + coord(kSmithX) + "\" cy=\"" + coord(kSmithY) +
            "\" r=\"" + coord(kSmithR) + "\"/></clipPath>\n");
    svg.raw("<g clip-path=\"url(#smith-clip)\" class=\"grid\">\n");
    constexpr std::array<double, 5> kSteps = {0.2, 0.5, 1, 2, 5};
    for (const double r : kSteps)  // constant resistance: centre r/(1+r), radius 1/(1+r)
        svg.circle(kSmithX + kSmithR * r / (1 + r), kSmithY, kSmithR / (1 + r), grid);
    for (const double x : kSteps)  // constant reactance: centre (1, +-1/x), radius 1/x
        for (const double sign : {1.0, -1.0})
            svg.circle(kSmithX + kSmithR, kSmithY - sign * kSmithR / x, kSmithR / x, grid);
    svg.raw("</g>\n");
    svg.line(kSmithX - kSmithR, kSmithY, kSmithX + kSmithR, kSmithY, "#aaaaaa", 0.8);
    // SWR 2 on the reference: inside it most transmitters need no tuner.
    svg.circle(kSmithX, kSmithY, kSmithR / 3,
               "fill=\"none\" stroke=\"#888888\" stroke-width=\"0.9\" stroke-dasharray=\"4 3\" class=\"swr-circle\"");
    svg.text(kSmithX, kSmithY - kSmithR / 3 - 4, "SWR 2", 9, "middle", "class=\"grid-label\"");
    labels.reserve({kSmithX - 14, kSmithY - kSmithR / 3 - 13, kSmithX + 14, kSmithY - kSmithR / 3 - 1});
    svg.circle(kSmithX, kSmithY, kSmithR,
               "fill=\"none\" stroke=\"" + std::string(kFrameColour) + "\" stroke-width=\"1.2\" id=\"smith-rim\"");
    for (const double r : kSteps) {  // resistance labels just above the real axis
        const double gx = (r - 1) / (r + 1);
        const double at = kSmithX + kSmithR * gx + 2;
        svg.text(at, kSmithY - 3, trimmed_text(r, 1), 9, "start", "class=\"grid-label\"");
        labels.reserve({at, kSmithY - 12, at + 16, kSmithY});
    }
    svg.text(kSmithX - kSmithR - 4, kSmithY + 4, "0", 9, "end", "class=\"grid-label\"");
    svg.text(kSmithX + kSmithR + 4, kSmithY + 4, "\u221E", 10, "start", "class=\"grid-label\"");
    for (const double x : kSteps)  // reactance labels outside the rim
        for (const double sign : {1.0, -1.0}) {
            const std::complex<double> g = reflection(0, sign * x, 1);
            const double nx = kSmithX + (kSmithR + 13) * g.real(), ny = kSmithY - (kSmithR + 13) * g.imag();
            const std::string label = (sign > 0 ? "+j" : "\u2212j") + trimmed_text(x, 1);
            svg.text(nx, ny + 3.5, label, 9, "middle", "class=\"grid-label\"");
            const double half = text_width(label, 9) / 2;
            labels.reserve({nx - half, ny - 6, nx + half, ny + 6});
        }
}

/// Where the trace is at `mhz`, interpolated along the drawn straight segment that
/// spans it; NaN when no finite segment does.
std::complex<double> trace_at(const std::vector<PlotPoint>& points, const std::vector<std::complex<double>>& g,
                              double mhz) {
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const double f0 = points[i].mhz, f1 = points[i + 1].mhz;
        if (!(std::min(f0, f1) <= mhz && mhz <= std::max(f0, f1))) continue;
        if (!is_finite(g[i]) || !is_finite(g[i + 1])) continue;
        const double t = f1 == f0 ? 0 : (mhz - f0) / (f1 - f0);
        return g[i] + t * (g[i + 1] - g[i]);
    }
    if (points.size() == 1 && points[0].mhz == mhz) return g[0];
    return {std::nan(""), std::nan("")};
}

/// The points that have a frequency a radio uses: one without cannot be placed, so
/// it is left out rather than breaking the curves.
std::vector<PlotPoint> placeable(const std::vector<PlotPoint>& points) {
    std::vector<PlotPoint> kept;
    kept.reserve(points.size());
    std::copy_if(points.begin(), points.end(), std::back_inserter(kept),
                 [](const PlotPoint& p) { return is_finite(p.mhz) && std::abs(p.mhz) <= 1e6; });
    return kept;
}

}  // namespace

std::string sweep_plot_svg(const std::vector<PlotPoint>& all_points, std::string_view title) {
    Svg svg(title);
    const std::vector<PlotPoint> points = placeable(all_points);

    Range mhz, swr, ohms;
    for (const PlotPoint& p : points) {
        mhz.take(p.mhz);
        swr.take(p.coax_swr);
        swr.take(p.twinline_swr);
        ohms.take(p.coax_r_in_ohm);
        ohms.take(p.coax_x_in_ohm);
    }
    if (mhz.empty()) mhz = {1.8, 30};
    if (mhz.hi - mhz.lo < 1e-6) mhz = {mhz.lo - 0.5, mhz.hi + 0.5};  // one frequency: a window around it
    const Scale x{mhz.lo, mhz.hi, kLeft, kRight};
    const std::vector<Tick> x_ticks = linear_ticks(mhz.lo, mhz.hi, frequency_step(mhz.lo, mhz.hi, kRight - kLeft));

    const double top = swr_top(swr.empty() ? 1 : swr.hi);
    const Scale y_swr{1, top, kPanels[0].bottom, kPanels[0].top, true};

    // R and X share one axis that always holds zero, so the sign of X reads at a glance.
    double lo = std::min(ohms.empty() ? 0 : ohms.lo, 0.0), hi = std::max(ohms.empty() ? 0 : ohms.hi, 0.0);
    if (hi - lo < 1) {
        lo = std::min(lo, -1.0);
        hi = std::max(hi, 1.0);
    }
    const double ohm_step = nice_step(hi - lo, 5);
    lo = std::floor(lo / ohm_step) * ohm_step;
    hi = std::ceil(hi / ohm_step) * ohm_step;
    const Scale y_ohm{lo, hi, kPanels[1].bottom, kPanels[1].top};
    const Scale y_eff{0, 100, kPanels[2].bottom, kPanels[2].top};

    svg.raw("<defs>\n");
    for (const Panel& p : kPanels)
        svg.raw("<clipPath id=\"clip-" + std::string(p.id) + "\"><rect x=\"" + coord(kLeft) + "\" y=\"" +
                coord(p.top) + "\" width=\"" + coord(kRight - kLeft) + "\" height=\"" +
                coord(p.bottom - p.top) + "\"/></clipPath>\n");
    svg.raw("</defs>\n");

    legend_row(svg, 46, {{kCoaxSwrColour, "Coax SWR", false},
                         {kTwinSwrColour, "Twin-line SWR", false},
                         {kResistanceColour, "R at coax input", false},
                         {kReactanceColour, "X at coax input", false},
                         {kEfficiencyColour, "Overall efficiency", false},
                         {kBandColour, "Amateur band", true}});
    band_labels(svg, x);

    panel_frame(svg, kPanels[0], x, x_ticks, y_swr, swr_ticks(top), false);
    curve(svg, points, x, y_swr, [](const PlotPoint& p) { return p.twinline_swr; }, kTwinSwrColour,
          "twinline-swr", "clip-panel-swr");
    curve(svg, points, x, y_swr, [](const PlotPoint& p) { return p.coax_swr; }, kCoaxSwrColour, "coax-swr",
          "clip-panel-swr");
    swr_dip_labels(svg, points, x, y_swr);
    panel_outline(svg, kPanels[0]);

    panel_frame(svg, kPanels[1], x, x_ticks, y_ohm, linear_ticks(lo, hi, ohm_step), false);
    svg.line(kLeft, y_ohm(0), kRight, y_ohm(0), "#444444", 1, "class=\"zero-line\"");
    curve(svg, points, x, y_ohm, [](const PlotPoint& p) { return p.coax_r_in_ohm; }, kResistanceColour,
          "coax-r", "clip-panel-impedance");
    curve(svg, points, x, y_ohm, [](const PlotPoint& p) { return p.coax_x_in_ohm; }, kReactanceColour,
          "coax-x", "clip-panel-impedance");
    panel_outline(svg, kPanels[1]);

    panel_frame(svg, kPanels[2], x, x_ticks, y_eff, linear_ticks(0, 100, 20), true);
    curve(svg, points, x, y_eff, [](const PlotPoint& p) { return p.overall_eff_pct; }, kEfficiencyColour,
          "overall-eff", "clip-panel-efficiency");
    panel_outline(svg, kPanels[2]);

    svg.text((kLeft + kRight) / 2, kPanels[2].bottom + 40, "Frequency (MHz)", 12, "middle",
             "class=\"axis-title\"");
    return svg.finish();
}

std::string smith_chart_svg(const std::vector<PlotPoint>& all_points, double ref_ohm, std::string_view title) {
    Svg svg(title);
    const std::vector<PlotPoint> points = placeable(all_points);
    LabelPlacer labels;
    smith_grid(svg, labels);

    std::vector<std::complex<double>> g;
    g.reserve(points.size());
    for (const PlotPoint& p : points)
        g.push_back(reflection(p.coax_r_in_ohm, p.coax_x_in_ohm, ref_ohm));

    CurvePath trace;
    for (const auto& c : g) {
        const Pixel px = on_chart(c);
        trace.add(px.x, px.y);
    }
    svg.path(trace.finish(), kTraceColour, 1.5, "class=\"trace\"");
    for (const auto& [px, py] : trace.lone_points())
        svg.circle(px, py, 2.2, "fill=\"" + std::string(kTraceColour) + "\" class=\"trace\"");

    Range mhz;
    for (const PlotPoint& p : points) mhz.take(p.mhz);

    // Inside each band the trace is drawn again, thicker, from edge to edge.
    struct Edge {
        Pixel at;
        const Band* band;
        bool low;
    };
    std::vector<Edge> edges;
    for (const Band& band : kBands) {
        if (mhz.empty() || band.high_mhz < mhz.lo || band.low_mhz > mhz.hi) continue;
        CurvePath in_band;
        const double lo = std::max(band.low_mhz, mhz.lo), hi = std::min(band.high_mhz, mhz.hi);
        const std::complex<double> first = trace_at(points, g, lo);
        if (is_finite(first)) in_band.add(on_chart(first).x, on_chart(first).y);
        for (std::size_t i = 0; i < points.size(); ++i)
            if (points[i].mhz > lo && points[i].mhz < hi) in_band.add(on_chart(g[i]).x, on_chart(g[i]).y);
        const std::complex<double> last = trace_at(points, g, hi);
        if (is_finite(last)) in_band.add(on_chart(last).x, on_chart(last).y);
        svg.path(in_band.finish(), kInBandColour, 3.2, "class=\"in-band\"");
        for (const double edge : {band.low_mhz, band.high_mhz}) {
            if (edge < mhz.lo || edge > mhz.hi) continue;  // the sweep starts or ends inside the band
            const std::complex<double> at = trace_at(points, g, edge);
            if (is_finite(at)) edges.push_back({on_chart(at), &band, edge == band.low_mhz});
        }
    }
    for (const Edge& e : edges) {
        svg.circle(e.at.x, e.at.y, 3.2,
                   "fill=\"#ffffff\" stroke=\"" + std::string(kInBandColour) + "\" stroke-width=\"1.5\" class=\"band-edge\"");
        labels.reserve({e.at.x - 4, e.at.y - 4, e.at.x + 4, e.at.y + 4});
    }
    std::size_t first = points.size(), last = points.size();
    for (std::size_t i = 0; i < points.size(); ++i)
        if (is_finite(g[i])) {
            if (first == points.size()) first = i;
            last = i;
        }
    if (first < points.size()) {
        const Pixel s = on_chart(g[first]), e = on_chart(g[last]);
        svg.circle(s.x, s.y, 5, "fill=\"" + std::string(kStartColour) + "\" class=\"start\"");
        if (last != first)
            svg.rect(e.x - 4.5, e.y - 4.5, 9, 9, "fill=\"" + std::string(kEndColour) + "\" class=\"end\"");
        labels.reserve({s.x - 6, s.y - 6, s.x + 6, s.y + 6});
        labels.reserve({e.x - 6, e.y - 6, e.x + 6, e.y + 6});
        labels.place(svg, s.x, s.y, "Start " + trimmed_text(points[first].mhz, 4) + " MHz", 11, "start-label");
        if (last != first)
            labels.place(svg, e.x, e.y, "End " + trimmed_text(points[last].mhz, 4) + " MHz", 11, "end-label");
    }
    for (const Edge& e : edges)
        if (e.low) labels.place(svg, e.at.x, e.at.y, std::string(e.band->name) + " m", 10, "band-label");

    // The key, right of the chart.
    constexpr double kx = LabelPlacer::kLegendLeft;
    double ky = 92;
    const auto row = [&](const std::string& text, double size = 11) {
        svg.text(kx + 26, ky, text, size, "start", "class=\"legend\"");
        ky += 22;
    };
    svg.text(kx, 70, "Coax input impedance", 12, "start", "font-weight=\"bold\" class=\"legend\"");
    svg.line(kx, ky - 4, kx + 20, ky - 4, kTraceColour, 2);
    row("Sweep");
    svg.line(kx, ky - 4, kx + 20, ky - 4, kInBandColour, 3.2);
    row("Inside an amateur band");
    svg.circle(kx + 10, ky - 4, 3.2, "fill=\"#ffffff\" stroke=\"" + std::string(kInBandColour) + "\" stroke-width=\"1.5\"");
    row("Band edge");
    svg.circle(kx + 10, ky - 4, 5, "fill=\"" + std::string(kStartColour) + "\"");
    row(first < points.size() ? "Start " + trimmed_text(points[first].mhz, 4) + " MHz" : "Start");
    svg.rect(kx + 5.5, ky - 8.5, 9, 9, "fill=\"" + std::string(kEndColour) + "\"");
    row(first < points.size() ? "End " + trimmed_text(points[last].mhz, 4) + " MHz" : "End");
    ky += 8;
    const bool ref_ok = is_finite(ref_ohm) && ref_ohm > 0;
    row(ref_ok ? "Normalised to " + trimmed_text(ref_ohm, 3) + " \u03A9" : "No valid reference impedance");
    row("Upper half: inductive", 10);
    row("Lower half: capacitive", 10);
    row("Circles: constant R, X", 10);
    row("Dashed: SWR 2", 10);
    return svg.finish();
}
