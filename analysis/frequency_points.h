#pragma once
// The frequencies a band table, sweep or scan evaluates: band edges and centres from
// the band plan, lists typed after --bands and --mhz, and evenly spaced sweep points.
// Parsing here throws std::invalid_argument with a message naming what was wrong, so
// every command refuses bad lists the same way before any work starts.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/band_plan.h"

/// One frequency to evaluate, with the band it lies in ("" outside every band).
struct FrequencyPoint {
    std::string_view band;
    double mhz;
};

/// The bands named in "160,80,40" (or "160m,80m"), in the order given.
std::vector<const Band*> parse_band_list(std::string_view list);

/// The frequencies in "3.6,7.1", in the order given; each must be a finite number of
/// at least the frequency input's lower limit.
std::vector<double> parse_mhz_list(std::string_view list);

/// Lower edge, centre and upper edge of each band, in the order of `bands`.
std::vector<FrequencyPoint> band_points(const std::vector<const Band*>& bands);

/// Every band the models cover, three points each: the band table's default.
std::vector<FrequencyPoint> default_band_points();

/// Points at the given frequencies, each named by the band that holds it.
std::vector<FrequencyPoint> mhz_points(const std::vector<double>& mhz);

/// The one form every number typed on the command line takes: a decimal number written
/// the C way whatever the locale ("7.1", "+5", "1e3"), spaces around it ignored. Hex,
/// "inf", "nan" and anything around the number are refused: std::invalid_argument
/// naming `what` and the text as typed.
double parse_number(std::string_view text, std::string_view what);

/// How the points of one grid are rounded to its decimals, found once for all of them.
struct GridRounding {
    int decimals;       ///< as many as `from` and `step` have between them
    double scale;       ///< 10^decimals, exactly; 0 past 10^22, which a double cannot hold exactly
    double resolution;  ///< twice 10^-decimals: a value whose neighbours lie further apart reads back as itself
};

/// Points from `from` to `to` inclusive: every `step`, or `count` of them evenly spaced.
/// The last point is `to` itself when the step divides the span within rounding.
class SweepPlan {
public:
    static SweepPlan by_step(double from, double to, double step);
    static SweepPlan by_points(double from, double to, double count);

    std::size_t size() const { return count_; }
    double at(std::size_t i) const;

private:
    SweepPlan(double from, double to, double step, std::size_t count);
    double from_, to_, step_;
    std::size_t count_;
    GridRounding rounding_;
};

/// `from + i * step` as the user meant it: rounded to as many decimals as `from` and
/// `step` have between them, so that 1.5 + 3 * 0.05 is 1.65 and not
/// 1.6500000000000001, unless that would move it by more than a millionth of the step.
/// The first point is `from` itself.
double grid_value(double from, std::size_t i, double step);

/// Steps of `step` from `from` that stay within `to`, allowing a millionth of a step
/// for rounding (0.5 / 0.1 is 4.999... in binary), as a double so that an absurd
/// count is still a number to refuse.
double grid_steps(double from, double to, double step);

/// Point `i` of `count` on the grid: grid_value, and the last one exactly `to` when
/// it lies within that allowance of it.
double grid_point(double from, double to, double step, std::size_t i, std::size_t count);

/// The most evaluations a command starts without --force.
inline constexpr double kMaxEvaluations = 10'000'000;
