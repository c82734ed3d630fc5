#include "analysis/frequency_points.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "state/inputs.h"

namespace {

// Splits "a,b,c" into its items; an empty item is an error, since "80,,40" is a typo.
std::vector<std::string_view> split_list(std::string_view list, std::string_view what) {
    std::vector<std::string_view> items;
    for (std::size_t start = 0;;) {
        const std::size_t comma = list.find(',', start);
        std::string_view item = list.substr(start, comma - start);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        if (item.empty())
            throw std::invalid_argument(std::string(what) + ": empty item in \"" +
                                        std::string(list) + "\"");
        items.push_back(item);
        if (comma == std::string_view::npos) return items;
        start = comma + 1;
    }
}

std::string band_names() {
    std::string names;
    for (const Band& b : kBands) names += (names.empty() ? "" : ",") + std::string(b.name);
    return names;
}

}  // namespace

double parse_number(std::string_view text, std::string_view what) {
    std::string_view digits = text;
    while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
    while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
    const bool plus = !digits.empty() && digits.front() == '+';
    if (plus) digits.remove_prefix(1);  // from_chars takes no plus sign
    // from_chars also reads "inf", "nan" and "infinity", which are no decimal numbers.
    const bool decimal = !digits.empty() && !(plus && digits.front() == '-') &&
                         digits.find_first_not_of("0123456789.eE+-") == std::string_view::npos;
    double value = 0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value, std::chars_format::general);
    if (!decimal || ec != std::errc() || ptr != end || !std::isfinite(value))
        throw std::invalid_argument(std::string(what) + ": \"" + std::string(text) +
                                    "\" is not a decimal number");
    return value;
}

std::vector<const Band*> parse_band_list(std::string_view list) {
    std::vector<const Band*> bands;
    for (std::string_view name : split_list(list, "--bands")) {
        const Band* band = find_band(name);
        if (!band)
            throw std::invalid_argument("--bands: no band \"" + std::string(name) +
                                        "\" (bands: " + band_names() + ")");
        bands.push_back(band);
    }
    return bands;
}

std::vector<double> parse_mhz_list(std::string_view list) {
    const InputSpec& freq = input_spec(&SystemState::FREQ);
    std::vector<double> mhz;
    for (std::string_view item : split_list(list, "--mhz")) {
        const double f = parse_number(item, "--mhz");
        if (f < freq.lower)
            throw std::invalid_argument("--mhz: " + std::string(item) +
                                        " MHz is below the lowest frequency, 1 MHz");
        mhz.push_back(f);
    }
    return mhz;
}

std::vector<FrequencyPoint> band_points(const std::vector<const Band*>& bands) {
    std::vector<FrequencyPoint> points;
    for (const Band* b : bands) {
        points.push_back({b->name, b->low_mhz});
        points.push_back({b->name, (b->low_mhz + b->high_mhz) / 2});
        points.push_back({b->name, b->high_mhz});
    }
    return points;
}

std::vector<FrequencyPoint> default_band_points() {
    std::vector<const Band*> all;
    for (const Band& b : kBands) all.push_back(&b);
    return band_points(all);
}

std::vector<FrequencyPoint> mhz_points(const std::vector<double>& mhz) {
    std::vector<FrequencyPoint> points;
    for (double f : mhz) {
        const Band* b = band_of(f);
        points.push_back({b ? b->name : std::string_view(), f});
    }
    return points;
}

namespace {

std::string from_above_to(double from, double to) {
    char a[32], b[32];
    const auto fa = std::to_chars(a, a + sizeof a, from).ptr, fb = std::to_chars(b, b + sizeof b, to).ptr;
    return "--from " + std::string(a, fa) + " must be below --to " + std::string(b, fb);
}

}  // namespace

SweepPlan SweepPlan::by_step(double from, double to, double step) {
    if (!(from < to)) throw std::invalid_argument(from_above_to(from, to));
    if (!(step > 0)) throw std::invalid_argument("--step must be above zero");
    if (!(from + step > from)) throw std::invalid_argument("--step is too small for --from to change");
    // A relative allowance so that 3.5 to 4.0 in 0.1 ends on 4.0, not at 3.9.
    const double steps = grid_steps(from, to, step);
    if (steps + 1 > kMaxEvaluations * 100)  // beyond any --force: refuse before sizing
        throw std::invalid_argument("--step is too small for the span");
    return SweepPlan(from, to, step, static_cast<std::size_t>(steps) + 1);
}

SweepPlan SweepPlan::by_points(double from, double to, double count) {
    if (!(from < to)) throw std::invalid_argument(from_above_to(from, to));
    if (!(count >= 2) || count != std::floor(count) || count > kMaxEvaluations * 100)
        throw std::invalid_argument("--points must be a whole number of at least 2");
    const auto n = static_cast<std::size_t>(count);
    return SweepPlan(from, to, (to - from) / static_cast<double>(n - 1), n);
}

namespace {

// Decimals of a number's shortest form: 1.5 has 1, 0.05 has 2, 1e-05 has 5, 300 none.
int decimals_of(double v) {
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific).ptr;
    const std::string_view s(buf, static_cast<std::size_t>(end - buf));
    const std::size_t e = s.find('e');
    const std::size_t dot = s.find('.');
    const int mantissa = dot == std::string_view::npos ? 0 : static_cast<int>(e - dot - 1);
    int exponent = 0;
    std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exponent);
    return std::max(0, mantissa - exponent);
}

GridRounding grid_rounding(double from, double step) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const int decimals = std::max(decimals_of(from), decimals_of(step));
    return {decimals, decimals <= 22 ? kPowers[decimals] : 0, 2 * std::pow(10.0, -decimals)};
}

// `raw` written in fixed form with the grid's decimals and read back, as the nearest
// double to that decimal. Writing rounds half to even on the exact binary value and
// reading rounds to nearest, so arithmetic gives the same double without the text
// where it can: a value whose neighbouring doubles lie further apart than the text's
// last decimal reads back as itself; a product by 10^decimals below 2^52 is rounded
// exactly (its rounding error taken by a fused multiply-add decides a tie) and divided
// back, one correctly rounded division of two exact doubles.
double read_back(double raw, const GridRounding& r) {
    const double magnitude = std::abs(raw);
    if (magnitude > 0 && std::isfinite(magnitude)) {
        const double below = std::bit_cast<double>(std::bit_cast<std::uint64_t>(magnitude) - 1);
        if (magnitude - below > r.resolution) return raw;  // the nearer neighbour is the one below
    }
    if (r.scale > 0) {
        const double product = raw * r.scale;
        if (std::abs(product) < 0x1p52) {
            const double error = std::fma(raw, r.scale, -product);
            double whole = std::nearbyint(product);  // ties to even, as the text's rounding
            const double fraction = product - whole;  // exact: both lie within one of each other
            if (std::abs(fraction) == 0.5 && error != 0 && (error > 0) == (fraction > 0)) whole += fraction > 0 ? 1 : -1;
            return whole / r.scale;
        }
    }
    char buf[400];  // room for the widest double in fixed form
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, raw, std::chars_format::fixed, r.decimals);
    double tidy = raw;
    if (ec == std::errc()) std::from_chars(buf, end, tidy);
    return tidy;
}

double grid_value_to(double from, std::size_t i, double step, const GridRounding& rounding) {
    if (i == 0) return from;
    const double raw = from + static_cast<double>(i) * step;
    const double tidy = read_back(raw, rounding);
    return std::abs(tidy - raw) <= 1e-6 * step ? tidy : raw;
}

}  // namespace

double grid_value(double from, std::size_t i, double step) {
    return grid_value_to(from, i, step, grid_rounding(from, step));
}

double grid_steps(double from, double to, double step) {
    double n = std::floor((to - from) / step);
    if (!(n < 1e15)) return n;  // far beyond any limit: refused as it stands
    // The division rounds either way; the points themselves decide, a few steps at most.
    // A next point that rounds to the last one is no step at all (a step far below the
    // resolution of `from`), so it ends the count instead of repeating it forever.
    for (int k = 0; k < 4 && n > 0 && from + n * step > to + 1e-6 * step; ++k) --n;
    for (int k = 0; k < 4; ++k) {
        const double next = from + (n + 1) * step;
        if (!(next <= to + 1e-6 * step) || !(next > from + n * step)) break;
        ++n;
    }
    return n;
}

namespace {

// The last point lands on `to` when the step divides the span; rounding may leave it a
// few ulps off, or a hair beyond.
double last_on_to(double v, double to, double step, std::size_t i, std::size_t count) {
    if (i + 1 == count && count > 1 && (std::abs(v - to) <= 1e-6 * step || v > to)) return to;
    return v;
}

}  // namespace

double grid_point(double from, double to, double step, std::size_t i, std::size_t count) {
    return last_on_to(grid_value(from, i, step), to, step, i, count);
}

SweepPlan::SweepPlan(double from, double to, double step, std::size_t count)
    : from_(from), to_(to), step_(step), count_(count), rounding_(grid_rounding(from, step)) {}

double SweepPlan::at(std::size_t i) const {
    return last_on_to(grid_value_to(from_, i, step_, rounding_), to_, step_, i, count_);
}
