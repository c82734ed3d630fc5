#pragma once
// The SVG writer the plots share: the page, the text forms of numbers and of outside
// text in a document, the document itself and the path of a curve with gaps.
//
// The documents are written by hand: a plot is a few hundred elements of fixed
// layout, and writing them directly keeps the file small, standalone and the same
// bytes on every machine.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/number_text.h"

namespace plot {

constexpr double kWidth = 800;
constexpr double kHeight = 600;
constexpr const char* kFont = "DejaVu Sans, Verdana, Arial, sans-serif";
constexpr double kCharWidth = 0.6;  // average advance of the font, in ems

// Colours every plot uses for its frame and text.
constexpr const char* kGridColour = "#d4d4d4";
constexpr const char* kFrameColour = "#555555";
constexpr const char* kTextColour = "#222222";
/// A measurement drawn over a model, where it has no model curve's colour to take.
constexpr const char* kMeasuredColour = "#111111";

inline bool is_finite(double v) { return std::isfinite(v); }

// ---- Text -------------------------------------------------------------------------

// Labels are text for people (text/number_text.h); numbers in the markup take this form.

/// A number in the document (a coordinate, a width, a size) to `decimals` places at
/// most. A reader of SVG can take neither "***" nor "nan", so anything not finite is
/// written as 0 and anything huge as a billion; the callers only pass finite values,
/// this is the last guard.
inline std::string svg_number(double v, int decimals) {
    return shortest_fixed(std::clamp(is_finite(v) ? v : 0.0, -1e9, 1e9), decimals);
}

/// A coordinate, to a tenth of a pixel.
inline std::string coord(double v) { return svg_number(v, 1); }

/// Text from outside (a title, a station name) made safe inside an element: the
/// markup characters escaped, control characters and broken UTF-8 replaced, so the
/// document stays well-formed whatever the text holds.
std::string xml_text(std::string_view in);

/// Characters, not bytes, of UTF-8 text: for estimating how wide a label is.
std::size_t char_count(std::string_view s);

inline double text_width(std::string_view s, double size) { return char_count(s) * size * kCharWidth; }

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

}  // namespace plot
