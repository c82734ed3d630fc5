#include "nec/output.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cmath>
#include <vector>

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

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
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
    if (!(*input_w > 0)) return fail("the power budget has no input power");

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
    if (!(res.eff_pct >= 0 && res.eff_pct <= 101) || !(res.conductor_loss_pct >= 0 &&
                                                       res.conductor_loss_pct <= 100))
        return fail("the efficiency read from the output is not between 0 and 100 %");
    return {res, {}};
}
