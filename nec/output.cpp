#include "nec/output.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cmath>
#include <cstdio>
#include <vector>

#include "text/words.h"

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        lines.push_back(text.substr(0, nl));
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

std::optional<double> number(std::string_view word) {
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc{} || end != word.data() + word.size() || !std::isfinite(v)) return {};
    return v;
}

// The number after `label` on the first line holding it, e.g. "INPUT POWER   =".
std::optional<double> value_after(const std::vector<std::string_view>& lines,
                                  std::string_view label) {
    for (std::string_view line : lines) {
        const std::size_t at = line.find(label);
        if (at == std::string_view::npos) continue;
        const auto w = words(line.substr(at + label.size()));
        if (w.empty()) return {};
        return number(w.front());
    }
    return {};
}

std::size_t find_line(const std::vector<std::string_view>& lines, std::string_view text,
                      std::size_t from = 0) {
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string_view::npos) return i;
    return lines.size();
}

ParsedOutput fail(std::string message) { return {std::nullopt, std::move(message)}; }

// The rows under every RADIATION PATTERNS heading: theta, phi, three gains, and more.
std::vector<PatternPoint> pattern_rows(const std::vector<std::string_view>& lines,
                                       std::size_t from, std::size_t to) {
    std::vector<PatternPoint> out;
    for (std::size_t i = find_line(lines, "RADIATION PATTERNS", from); i < to;
         i = find_line(lines, "RADIATION PATTERNS", i + 1)) {
        // Headings first, then one row per direction up to the first other line.
        bool rows = false;
        for (std::size_t k = i + 1; k < to && (rows || k < i + 8); ++k) {
            const auto w = words(lines[k]);
            std::optional<double> theta, phi, total;
            if (w.size() >= 5) theta = number(w[0]), phi = number(w[1]), total = number(w[4]);
            if (!theta || !phi || !total) {
                if (rows) break;
                continue;
            }
            rows = true;
            out.push_back({*theta, *phi, *total});
        }
    }
    return out;
}

// nec2c prints angles to two decimals.
bool same_angle(double a, double b) { return std::fabs(a - b) < 0.0051; }

// The strongest direction at or above the horizon among every pattern printed.
void set_maximum(NecResult& res, const std::vector<PatternPoint>& points) {
    for (const PatternPoint& p : points) {
        if (p.theta_deg > 90 + 1e-9 || p.gain_dbi <= -999) continue;
        if (std::isnan(res.max_gain_dbi) || p.gain_dbi > res.max_gain_dbi) {
            res.max_gain_dbi = p.gain_dbi;
            res.takeoff_deg = 90 - p.theta_deg;
            res.max_azimuth_deg = p.phi_deg;
        }
    }
}

// The reason a complete answer is outside physics, or "".
std::string unphysical(double input_w, const NecResult& r) {
    // The average over a 3 by 6 degree grid is good to a few tenths of a percent.
    constexpr double kGrid = 1;
    if (!(input_w > 0)) {
        char watts[32];
        std::snprintf(watts, sizeof watts, "%.4g", input_w);
        return std::string("NEC-2 gave an input power of ") + watts + " W";
    }
    if (r.eff_pct > 100 + kGrid) return "NEC-2 gave an efficiency above 100 %";
    if (r.conductor_loss_pct < 0 || r.ground_loss_pct < -kGrid) return "NEC-2 gave a loss below zero";
    if (r.eff_pct < 0) return "NEC-2 gave an efficiency below zero";
    return {};
}

}  // namespace

std::string last_lines(std::string_view text, int count) {
    const auto lines = split_lines(text);
    std::vector<std::string_view> kept;
    for (auto it = lines.rbegin(); it != lines.rend() && static_cast<int>(kept.size()) < count; ++it)
        if (!trim(*it).empty()) kept.push_back(trim(*it));
    std::string out;
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        if (!out.empty()) out += '\n';
        out += *it;
    }
    return out;
}

ParsedOutput parse_nec_output(std::string_view text, double expected_solid_angle_pi) {
    // The deck's comment cards are echoed first; reading starts after them, so no
    // station name can pass for a figure or an error.
    auto lines = split_lines(text);
    // nec2c opens its geometry echo with this line, right after the comments; a comment
    // card always starts with its own label, so it never is this line whole.
    const auto geometry = static_cast<std::size_t>(
        std::find_if(lines.begin(), lines.end(),
                     [](std::string_view l) { return trim(l) == "COORDINATES MUST BE INPUT IN"; }) -
        lines.begin());
    if (geometry == lines.size()) return fail("not a nec2c output file (no geometry echo)");
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(geometry));

    // nec2c reports a rejected deck in its output file and stops there.
    for (std::string_view line : lines)
        if (line.find("ERROR") != std::string_view::npos)
            return fail("nec2c reported: " + std::string(trim(line)));

    // The source's row under ANTENNA INPUT PARAMETERS, after two heading lines: tag,
    // segment, voltage, current, impedance, admittance (each real and imaginary), power.
    const std::size_t head = find_line(lines, "ANTENNA INPUT PARAMETERS");
    if (head == lines.size()) return fail("no antenna input parameters in the output");
    std::optional<double> r, x;
    for (std::size_t i = head + 1; i < lines.size() && i < head + 6; ++i) {
        const auto w = words(lines[i]);
        if (w.size() != 11 || !number(w[0]) || !number(w[1])) continue;
        r = number(w[6]);
        x = number(w[7]);
        break;
    }
    if (!r || !x) return fail("no feed impedance under the antenna input parameters");

    const auto input_w = value_after(lines, "INPUT POWER   =");
    const auto structure_w = value_after(lines, "STRUCTURE LOSS=");
    if (!input_w || !structure_w) return fail("no power budget in the output");

    const std::size_t avg = find_line(lines, "AVERAGE POWER GAIN:");
    if (avg == lines.size()) return fail("no average power gain in the output");
    const std::string_view avg_line = lines[avg];
    const auto gain_words = words(avg_line.substr(avg_line.find(':') + 1));
    std::optional<double> gain;
    if (!gain_words.empty()) gain = number(gain_words.front());
    const std::size_t open = avg_line.find('(');
    const std::size_t close = avg_line.find(")*PI");
    std::optional<double> angle;
    if (open != std::string_view::npos && close != std::string_view::npos && close > open)
        angle = number(avg_line.substr(open + 1, close - open - 1));
    if (!gain || !angle) return fail("the average power gain line cannot be read");
    if (std::fabs(*angle - expected_solid_angle_pi) > 1e-3)
        return fail("the average gain covers " + std::string(trim(avg_line.substr(open))) +
                    ", not the whole space the wire radiates into");

    NecResult res;
    res.r_in_ohm = *r;
    res.x_in_ohm = *x;
    res.average_gain = *gain;
    res.solid_angle_pi = *angle;
    // Average gain over a solid angle times that angle over the whole sphere's 4 pi is
    // the radiated fraction of the input power.
    res.eff_pct = 100 * *gain * *angle / 4;
    res.conductor_loss_pct = 100 * *structure_w / *input_w;
    res.ground_loss_pct = 100 - res.eff_pct - res.conductor_loss_pct;
    if (std::string why = unphysical(*input_w, res); !why.empty()) return {unmodelled(why), {}};

    const auto all = pattern_rows(lines, 0, lines.size());
    set_maximum(res, all);
    if (std::isnan(res.max_gain_dbi)) return fail("no radiation pattern above the horizon in the output");
    // The rows after the averaging grid's (which ends at its AVERAGE POWER GAIN line).
    res.pattern = pattern_rows(lines, avg, lines.size());
    return {res, {}};
}

std::string implausible_result(const NecResult& r) {
    const auto finite = [](double v) { return std::isfinite(v); };
    if (!r.cannot_model.empty()) {
        const bool none = std::isnan(r.r_in_ohm) && std::isnan(r.x_in_ohm) && std::isnan(r.eff_pct) &&
                          std::isnan(r.conductor_loss_pct) && std::isnan(r.ground_loss_pct);
        return none ? "" : "a point that cannot be modelled has figures";
    }
    if (!finite(r.r_in_ohm) || !finite(r.x_in_ohm) || !finite(r.average_gain) || !finite(r.eff_pct) ||
        !finite(r.conductor_loss_pct) || !finite(r.ground_loss_pct) || !finite(r.max_gain_dbi) ||
        !finite(r.takeoff_deg) || !finite(r.max_azimuth_deg))
        return "a figure is not a finite number";
    // The input power is positive, so is the feed resistance.
    if (!(r.r_in_ohm > 0)) return "a feed resistance that is not positive";
    if (r.solid_angle_pi != 2 && r.solid_angle_pi != 4) return "an average over a space no deck asks for";
    if (std::fabs(100 * r.average_gain * r.solid_angle_pi / 4 - r.eff_pct) > 1e-9 * 100)
        return "an efficiency that is not its average gain's";
    NecResult check = r;
    check.cannot_model.clear();
    if (!unphysical(1, check).empty()) return "an efficiency or a loss outside 0-100 %";
    if (r.eff_pct < 0 || r.conductor_loss_pct > 100 ||
        std::fabs(r.eff_pct + r.conductor_loss_pct + r.ground_loss_pct - 100) > 1e-6)
        return "losses that do not add up to the input power";
    if (r.takeoff_deg < -90 || r.takeoff_deg > 90) return "a take-off angle beyond the zenith";
    for (const PatternPoint& p : r.pattern)
        if (!finite(p.theta_deg) || !finite(p.phi_deg) || !finite(p.gain_dbi) || p.theta_deg < 0 ||
            p.theta_deg > 180 || p.gain_dbi > 100)
            return "a pattern point outside the sphere or above any gain a wire has";
    return {};
}

NecResult unmodelled(std::string reason) {
    NecResult r;
    r.r_in_ohm = r.x_in_ohm = r.eff_pct = r.conductor_loss_pct = r.ground_loss_pct = kNoFigure;
    r.average_gain = r.solid_angle_pi = kNoFigure;
    r.cannot_model = std::move(reason);
    return r;
}

double pattern_gain(const NecResult& result, double elevation_deg, double phi_deg) {
    for (const PatternPoint& p : result.pattern)
        if (same_angle(p.theta_deg, 90 - elevation_deg) && same_angle(p.phi_deg, phi_deg))
            return p.gain_dbi;
    return kNoFigure;
}
