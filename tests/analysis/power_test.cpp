#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "analysis/evaluate.h"
#include "analysis/power.h"
#include "models/lines.h"
#include "models/tuner.h"
#include "tests/models/model_support.h"

namespace {

using Complex = std::complex<double>;

SystemState preset(void (*inputs)(SystemState&)) {
    SystemState s;
    inputs(s);
    return s;
}

TEST(PowerFlow, RadiatedPlusLossesIsTheTransmittersPowerForBothPresets) {
    for (auto inputs : {topband_inputs, g5rv_inputs}) {
        for (double watts : {100.0, 1500.0}) {
            for (double q : {kScreenCoilQ, 80.0}) {
                const SystemState s = evaluate(preset(inputs), preset(inputs).FREQ, {.tuner = {.coil_q = q}});
                const auto flow = power_flow(s, watts, q);
                ASSERT_TRUE(flow);
                const double spent = flow->radiated_w + flow->dipole_lost_w +
                                     flow->twinline.lost_w + flow->coax.lost_w + flow->tuner_lost_w;
                EXPECT_NEAR(spent, watts, 1e-9 * watts) << watts << " W, Q " << q;
                EXPECT_NEAR(flow->radiated_w / watts, s.E1 * s.E2 * s.E3 * s.E4 / 1e8, 1e-12);
                EXPECT_DOUBLE_EQ(flow->coax.load_w, flow->twinline.in_w);
                EXPECT_DOUBLE_EQ(flow->twinline.load_w, flow->dipole_in_w);
            }
        }
    }
}

TEST(PowerFlow, NoMatchHasNoPowerFlow) {
    SystemState s = evaluate(preset(g5rv_inputs), 14.15);
    s.SIDE = TunerOutcome::no_match;
    EXPECT_FALSE(power_flow(s, 100, kScreenCoilQ));
}

// A line with thick conductors is nearly lossless and its Zo nearly real.
LineZin thick_line(double length, double zo, Complex load) {
    const double omega = 2 * std::numbers::pi * 14;
    return line_zin({.length = length, .zo = zo, .velocity = 0.66, .rw = 1e-4,
                     .load_r = load.real(), .load_x = load.imag()},
                    300 / 14.0, omega);
}

TEST(LineExtremes, MatchedLineVoltageIsRootOfPowerTimesZoAtItsInput) {
    const double watts = 400, length = 25;
    for (double rw : {1e-4, 2.0}) {  // nearly lossless, then a lossy line
        const double omega = 2 * std::numbers::pi * 7;
        const LineZin z = line_zin({.length = length, .zo = 50, .velocity = 0.66, .rw = rw,
                                    .load_r = 50, .load_x = 0},
                                   300 / 7.0, omega);
        const Complex zo{z.ro, z.xo};
        const LineExtremes e = line_extremes(zo, z.n, z.a, length, zo, watts);
        // On a matched line the largest voltage is where the power enters.
        EXPECT_NEAR(e.v_max_at_m, length, 1e-6);
        EXPECT_NEAR(e.v_max_rms, std::abs(zo) * std::sqrt(watts / zo.real()), 1e-9 * e.v_max_rms);
        if (rw < 1) {
            EXPECT_NEAR(e.v_max_rms, std::sqrt(watts * std::abs(zo)), 1e-6 * e.v_max_rms);
        }
    }
}

TEST(LineExtremes, NearlyLosslessMismatchedLineReachesTheStandingWaveMaximum) {
    const double watts = 100, zo = 50, length = 20;
    for (Complex load : {Complex{200, 0}, Complex{12.5, 0}, Complex{30, 40}}) {
        const LineZin z = thick_line(length, zo, load);
        const LineExtremes e = line_extremes({z.ro, z.xo}, z.n, z.a, length, load, watts);
        SCOPED_TRACE(testing::Message() << "load " << load);
        EXPECT_NEAR(e.v_max_rms, std::sqrt(watts * zo * z.swr), 1e-5 * e.v_max_rms);
        EXPECT_NEAR(e.i_max_rms, std::sqrt(watts * z.swr / zo), 1e-5 * e.i_max_rms);
    }
    // Below Zo the voltage peaks a quarter wavelength from the load.
    const LineZin z = thick_line(length, zo, 12.5);
    const LineExtremes e = line_extremes({z.ro, z.xo}, z.n, z.a, length, 12.5, watts);
    const double quarter_wave = 0.25 * 0.66 * 300 / 14;
    EXPECT_NEAR(std::fmod(e.v_max_at_m, 2 * quarter_wave), quarter_wave, 1e-6);
}

// An independent reading of the standing wave: forward and reflected waves sampled
// densely along the whole line.
double sampled_v_max(Complex zo, double n, double a, double length, Complex load, double watts) {
    const Complex gamma = Complex{n, a} / length;
    const Complex reflection = (load - zo) / (load + zo);
    const auto v = [&](double d) { return std::exp(gamma * d) + reflection * std::exp(-gamma * d); };
    const auto i = [&](double d) {
        return (std::exp(gamma * d) - reflection * std::exp(-gamma * d)) / zo;
    };
    const double scale = std::sqrt(watts / (v(length) * std::conj(i(length))).real());
    double best = 0;
    for (int k = 0; k <= 400000; ++k) best = std::max(best, std::abs(v(length * k / 400000)));
    return best * scale;
}

TEST(LineExtremes, LongLossyLineAgreesWithDenseSampling) {
    const double omega = 2 * std::numbers::pi * 28;
    for (double rw : {3.0, 40.0}) {
        const double length = 60;
        const Complex load{900, -1200};
        const LineZin z = line_zin({.length = length, .zo = 450, .velocity = 0.9, .rw = rw,
                                    .load_r = load.real(), .load_x = load.imag()},
                                   300 / 28.0, omega);
        const Complex zo{z.ro, z.xo};
        const LineExtremes e = line_extremes(zo, z.n, z.a, length, load, 100);
        EXPECT_NEAR(e.v_max_rms, sampled_v_max(zo, z.n, z.a, length, load, 100),
                    1e-6 * e.v_max_rms)
            << rw;
    }
}

// The exact standing wave, V and I straight from the forward and reflected waves, sampled
// at 20 000 places and each best sample's neighbourhood narrowed by the sign of the
// slope of |V|^2 (or |I|^2) until it is a point.
struct BruteExtremes {
    double v, v_at, i, i_at;
};

BruteExtremes brute_force_extremes(Complex zo, double n, double a, double length, Complex load,
                                   double watts) {
    const Complex gamma = Complex{n, a} / length;
    const Complex fwd = (load + zo) / 2.0, back = (load - zo) / 2.0;
    const auto v = [&](double d) { return fwd * std::exp(gamma * d) + back * std::exp(-gamma * d); };
    const auto zi = [&](double d) { return fwd * std::exp(gamma * d) - back * std::exp(-gamma * d); };
    // d|V|^2/dd = 2 Re(V* dV/dd), and dV/dd = gamma Zo I, dZoI/dd = gamma V.
    const auto v_slope = [&](double d) { return 2 * (std::conj(v(d)) * gamma * zi(d)).real(); };
    const auto i_slope = [&](double d) { return 2 * (std::conj(zi(d)) * gamma * v(d)).real(); };
    const double scale = std::sqrt(watts / (v(length) * std::conj(zi(length) / zo)).real());
    const auto peak = [&](auto value, auto slope) {
        constexpr int kCount = 20000;
        const double h = length / kCount;
        int best = 0;
        for (int k = 1; k <= kCount; ++k)
            if (value(k * h) > value(best * h)) best = k;
        double lo = std::max(0.0, (best - 1) * h), hi = std::min(length, (best + 1) * h);
        if (slope(lo) <= 0) return lo;  // falling from the left end of the neighbourhood
        if (slope(hi) >= 0) return hi;
        for (int k = 0; k < 100; ++k) (slope((lo + hi) / 2) > 0 ? lo : hi) = (lo + hi) / 2;
        return (lo + hi) / 2;
    };
    const auto v_abs = [&](double d) { return std::abs(v(d)); };
    const auto zi_abs = [&](double d) { return std::abs(zi(d)); };
    const double v_at = peak(v_abs, v_slope), i_at = peak(zi_abs, i_slope);
    return {v_abs(v_at) * scale, v_at, zi_abs(i_at) * scale / std::abs(zo), i_at};
}

// Lines with and without loss, shorter than, exactly and many half-wavelengths long,
// ending in a match, near-open, near-short and reactive loads: the search finds the
// peaks the exact wave has, in the same places. Without loss a peak repeats every half
// wavelength, so there the place is compared modulo half a wavelength; a lossless
// matched line has the same voltage everywhere and no place to compare.
TEST(LineExtremes, PeaksAndPlacesMatchBruteForceSamplingOfTheExactWave) {
    const Complex zo_lossless{300, 0}, zo_lossy{300, -6};
    const double half_wave = 10;  // metres, so a = pi radians per 10 m
    for (const double nepers_per_half_wave : {0.0, 0.05, 0.6}) {
        for (const double halves : {0.37, 1.0, 7.3}) {
            const Complex zo = nepers_per_half_wave > 0 ? zo_lossy : zo_lossless;
            for (const Complex load : {zo, Complex{1e6, 0}, Complex{1e-3, 0}, Complex{0.5, 420},
                                       Complex{35, -90}}) {
                const double length = halves * half_wave;
                const double n = nepers_per_half_wave * halves, a = std::numbers::pi * halves;
                SCOPED_TRACE(testing::Message() << "loss " << nepers_per_half_wave << " Np per half wave, "
                                                << halves << " half waves, load " << load);
                const LineExtremes e = line_extremes(zo, n, a, length, load, 100);
                const BruteExtremes b = brute_force_extremes(zo, n, a, length, load, 100);
                EXPECT_NEAR(e.v_max_rms, b.v, 1e-9 * b.v);
                EXPECT_NEAR(e.i_max_rms, b.i, 1e-9 * b.i);
                const bool flat = n == 0 && load == zo;
                const double repeat = n == 0 ? half_wave : 1e300;
                const auto apart = [&](double x, double y) {
                    const double d = std::fmod(std::abs(x - y), repeat);
                    return std::min(d, repeat - d);
                };
                if (!flat) {
                    EXPECT_LE(apart(e.v_max_at_m, b.v_at), 1e-9 * length) << e.v_max_at_m << " vs " << b.v_at;
                    EXPECT_LE(apart(e.i_max_at_m, b.i_at), 1e-9 * length) << e.i_max_at_m << " vs " << b.i_at;
                }
            }
        }
    }
}

// Every local maximum of the exact standing wave along the whole line, for both
// quantities: V and Zo I straight from the forward and reflected waves at 64 samples a
// half wavelength (2 000 at least), each interval across which the slope of |V|^2 (or
// |Zo I|^2) falls through zero bisected to a point, and both ends of the line.
struct Candidate {
    double at, value;
};

struct WaveMaxima {
    std::vector<Candidate> v, i;  // RMS volts and amperes for the line's input power
};

WaveMaxima every_maximum(Complex zo, double n, double a, double length, Complex load, double watts) {
    const Complex gamma = Complex{n, a} / length;
    const Complex fwd = (load + zo) / 2.0, back = (load - zo) / 2.0;
    struct Wave {
        Complex v, zi;
    };
    const auto wave = [&](double d) {
        const Complex e = std::exp(gamma * d);
        return Wave{fwd * e + back / e, fwd * e - back / e};
    };
    // d|V|^2/dd = 2 Re(V* dV/dd), and dV/dd = gamma Zo I, dZoI/dd = gamma V.
    const auto slope = [&](double d, bool voltage) {
        const Wave w = wave(d);
        return voltage ? 2 * (std::conj(w.v) * gamma * w.zi).real()
                       : 2 * (std::conj(w.zi) * gamma * w.v).real();
    };
    const Wave in = wave(length);
    const double scale = std::sqrt(watts / (in.v * std::conj(in.zi / zo)).real());
    const auto rms = [&](double d, bool voltage) {
        const Wave w = wave(d);
        return (voltage ? std::abs(w.v) : std::abs(w.zi) / std::abs(zo)) * scale;
    };
    const int count = std::max(2000, static_cast<int>(std::ceil(128 * a / (2 * std::numbers::pi))));
    WaveMaxima found;
    for (bool voltage : {true, false}) {
        std::vector<Candidate>& list = voltage ? found.v : found.i;
        list.push_back({0, rms(0, voltage)});
        list.push_back({length, rms(length, voltage)});
        double left = slope(0, voltage);
        for (int k = 0; k < count; ++k) {
            double lo = length * k / count, hi = length * (k + 1) / count;
            const double right = slope(hi, voltage);
            if (left > 0 && right < 0) {
                for (int step = 0; step < 80; ++step)
                    (slope((lo + hi) / 2, voltage) > 0 ? lo : hi) = (lo + hi) / 2;
                list.push_back({(lo + hi) / 2, rms((lo + hi) / 2, voltage)});
            }
            left = right;
        }
    }
    return found;
}

// The found peak against the wave's own maxima: its value within 1e-9 of the largest,
// and its place within 1e-7 wavelength of that maximum's unless another maximum
// elsewhere comes within 1e-9 of it (then the places may differ).
::testing::AssertionResult is_the_largest(double value, double at, const std::vector<Candidate>& maxima,
                                          double wavelength) {
    const Candidate top = *std::max_element(maxima.begin(), maxima.end(),
        [](const Candidate& x, const Candidate& y) { return x.value < y.value; });
    if (!std::isfinite(top.value))
        return ::testing::AssertionFailure() << "the wave itself has no finite peak";
    if (!(std::abs(value - top.value) <= 1e-9 * top.value))
        return ::testing::AssertionFailure() << "peak " << value << " at " << at << " m; the wave's "
                                             << top.value << " at " << top.at << " m";
    if (std::abs(at - top.at) <= 1e-7 * wavelength) return ::testing::AssertionSuccess();
    for (const Candidate& c : maxima)
        if (std::abs(c.at - top.at) > 1e-7 * wavelength && c.value >= top.value * (1 - 1e-9))
            return ::testing::AssertionSuccess();  // two peaks within 1e-9: either place
    return ::testing::AssertionFailure() << "peak at " << at << " m; the wave's at " << top.at
                                         << " m (wavelength " << wavelength << " m)";
}

// A reproducible uniform number in [0, 1) and a log-uniform one in [lo, hi].
struct Draw {
    std::uint64_t state;
    double uniform() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) * 0x1p-53;
    }
    double log_uniform(double lo, double hi) { return lo * std::pow(hi / lo, uniform()); }
};

// Thousands of generated lines: SWR 1 to 1000 against the line's resistance at any
// phase, losses from none to the 8-neper cap, 0.01 to 50 wavelengths long, Zo with and
// without its reactive part.
TEST(LineExtremes, GlobalPeaksOfGeneratedLinesMatchEveryMaximumOfTheExactWave) {
    Draw draw{27};
    for (int k = 0; k < 5000; ++k) {
        const double wavelengths = draw.log_uniform(0.01, 50);
        const double length = draw.log_uniform(0.5, 2000);
        const double ro = 25 + 575 * draw.uniform();
        const double n = draw.uniform() < 0.1 ? 0.0 : draw.log_uniform(1e-6, 8);
        const double a = 2 * std::numbers::pi * wavelengths;
        // Zo's phase as the conductor loss gives it, or less where a datasheet's loss is used.
        const double phase = 0.5 * std::atan(2 * n / a) * (draw.uniform() < 0.2 ? 1 : draw.uniform());
        const Complex zo{ro, -ro * std::tan(phase)};
        const double swr = draw.log_uniform(1, 1000);
        const Complex reflection = std::polar((swr - 1) / (swr + 1), 2 * std::numbers::pi * draw.uniform());
        const Complex load = ro * (1.0 + reflection) / (1.0 - reflection);
        SCOPED_TRACE(testing::Message() << "line " << k << ": Zo " << zo << ", " << n << " Np, "
                                        << wavelengths << " wavelengths, " << length << " m, load " << load);
        const LineExtremes e = line_extremes(zo, n, a, length, load, 100);
        const WaveMaxima wave = every_maximum(zo, n, a, length, load, 100);
        ASSERT_TRUE(is_the_largest(e.v_max_rms, e.v_max_at_m, wave.v, length / wavelengths));
        ASSERT_TRUE(is_the_largest(e.i_max_rms, e.i_max_at_m, wave.i, length / wavelengths));
    }
}

// A line without loss repeats its peaks every half wavelength: the place given is the
// crest nearest the load, whichever end the search met first.
TEST(LineExtremes, EqualPeaksOfALineWithoutLossAreGivenNearestTheLoad) {
    const double half_wave = 10;
    for (const double halves : {1.7, 3.3, 12.9, 49.5}) {
        for (const Complex load : {Complex{1e-3, 0}, Complex{200, 0}, Complex{30, 90}, Complex{600, -400}}) {
            const LineExtremes e = line_extremes({300, 0}, 0, std::numbers::pi * halves, halves * half_wave, load, 100);
            SCOPED_TRACE(testing::Message() << halves << " half waves, load " << load);
            EXPECT_LT(e.v_max_at_m, half_wave);
            EXPECT_LT(e.i_max_at_m, half_wave);
        }
    }
}

// Generated stations through the whole chain, the presets' misses among them (the G5RV's
// twin line at 28 MHz peaks at 313.3 V, 5.367 m from the dipole, not at a lower peak
// at 5.25 m): both lines of each, as the power report reads them.
TEST(LineExtremes, BothLinesOfGeneratedStationsPeakWhereTheExactWaveDoes) {
    Draw draw{30};
    std::vector<std::pair<SystemState, double>> stations;
    stations.push_back({preset(g5rv_inputs), 28});
    stations.push_back({preset(topband_inputs), 21});
    for (int k = 0; k < 2000; ++k) {
        SystemState s;
        s.L3 = draw.log_uniform(0.1, 300), s.ZO3 = 30 + 70 * draw.uniform(), s.D3 = 0.5 + 3 * draw.uniform();
        s.V3 = 0.6 + 0.4 * draw.uniform(), s.ZR = draw.uniform() < 0.5 ? 1 : 4;
        s.L2 = draw.log_uniform(0.1, 300), s.ZO2 = 200 + 450 * draw.uniform(), s.D2 = 0.5 + 2 * draw.uniform();
        s.V2 = 0.8 + 0.2 * draw.uniform();
        s.LX = draw.log_uniform(3, 200), s.H1 = draw.log_uniform(2, 60), s.D1 = 1 + 3 * draw.uniform();
        s.GRND = draw.log_uniform(10, 5000);
        stations.push_back({s, draw.log_uniform(1.8, 54)});
    }
    for (std::size_t k = 0; k < stations.size(); ++k) {
        const SystemState s = evaluate(stations[k].first, stations[k].second);
        const auto flow = power_flow(s, 100, kScreenCoilQ);
        if (!flow) continue;
        SCOPED_TRACE(testing::Message() << "station " << k << " at " << s.FREQ << " MHz");
        const struct {
            const char* name;
            const LinePower& line;
            Complex zo;
            double n, a, length;
            Complex load;
        } lines[] = {
            {"coax", flow->coax, {s.RO3, s.XO3}, s.N3, s.A3, s.L3, Complex{s.RIN2, s.XIN2} / s.ZR},
            {"twin line", flow->twinline, {s.RO2, s.XO2}, s.N2, s.A2, s.L2, {s.RIN1, s.XIN1}},
        };
        for (const auto& l : lines) {
            SCOPED_TRACE(l.name);
            const WaveMaxima wave = every_maximum(l.zo, l.n, l.a, l.length, l.load, l.line.in_w);
            const double wavelength = l.length / (l.a / (2 * std::numbers::pi));
            ASSERT_TRUE(is_the_largest(l.line.extremes.v_max_rms, l.line.extremes.v_max_at_m, wave.v, wavelength));
            ASSERT_TRUE(is_the_largest(l.line.extremes.i_max_rms, l.line.extremes.i_max_at_m, wave.i, wavelength));
        }
    }
    const auto g5rv = power_flow(evaluate(preset(g5rv_inputs), 28), 100, kScreenCoilQ);
    ASSERT_TRUE(g5rv);
    EXPECT_NEAR(g5rv->twinline.extremes.v_max_rms, 313.335, 5e-4);
    EXPECT_NEAR(g5rv->twinline.extremes.v_max_at_m, 5.367, 5e-4);
}

// A tuner designed by the model for a load, driven with 100 W.
TunerPower tuned(Complex load, double q) {
    SystemState s;
    s.RIN3 = load.real(), s.XIN3 = load.imag();
    CALCULATETUNER(s, q);
    return tuner_power(s, 100, q);
}

TEST(TunerPower, PartVoltagesAndCurrentsMatchTheHandCalculation) {
    const double lossless = 1e15;
    const struct {
        const char* what;
        Complex load;
        double q;
        double series_v, series_i, shunt_v, shunt_i;
    } cases[] = {
        // 200 ohms: shunt C of 115.47 ohms across the load, series L of 86.60 ohms;
        // 100 W into 50 ohms is 1.414 A through the coil, 141.4 V across the load.
        {"200 ohm, lossless", {200, 0}, lossless, std::sqrt(2.0) * 50 * std::sqrt(3.0),
         std::sqrt(2.0), std::sqrt(100.0 * 200), std::sqrt(100.0 * 200) / (200 / std::sqrt(3.0))},
        // The coil's 0.394 ohm makes the input 50.394 ohms.
        {"200 ohm, Q 220", {200, 0}, 220, 121.99645737705413, 1.408679197740574,
         140.8679197740574, 1.2199519710260196},
        // 10 + j5 ohms: shunt C of 25 ohms across the transmitter, series L of 15 ohms;
        // 70.71 V across the capacitor, 3.162 A through the coil and load.
        {"10+j5 ohm, lossless", {10, 5}, lossless, std::sqrt(10.0) * 15, std::sqrt(10.0),
         std::sqrt(100.0 * 50), std::sqrt(100.0 * 50) / 25},
        {"10+j5 ohm, Q 220", {10, 5}, 220, 47.273768122213504, 3.151551984293857,
         70.56720304575491, 2.8226881218301965},
    };
    for (const auto& c : cases) {
        const TunerPower p = tuned(c.load, c.q);
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(p.series.present && p.shunt.present);
        EXPECT_NEAR(p.series.v_rms, c.series_v, 1e-9 * c.series_v);
        EXPECT_NEAR(p.series.i_rms, c.series_i, 1e-9 * c.series_i);
        EXPECT_NEAR(p.shunt.v_rms, c.shunt_v, 1e-9 * c.shunt_v);
        EXPECT_NEAR(p.shunt.i_rms, c.shunt_i, 1e-9 * c.shunt_i);
    }
}

TEST(TunerPower, CoilQChangesTheTunerEfficiencyAsTheLossFormulaSays) {
    for (double q : {50.0, 220.0, 1000.0}) {
        // A coil in series, the shunt at the transmitter end: loss XS / (RIN3 Q).
        SystemState low;
        low.RIN3 = 10, low.XIN3 = 5;
        CALCULATETUNER(low, q);
        EXPECT_DOUBLE_EQ(low.E4, 100 * (1 - 15 / 10.0 / q)) << q;
        // Two coils, the shunt at the antenna end: each coil's own loss.
        SystemState high;
        high.RIN3 = 5, high.XIN3 = -100;
        CALCULATETUNER(high, q);
        ASSERT_GT(high.XP, 0);
        const double series = 1 - high.XS / 50 / q;
        const double shunt = 1 - 50 / q / high.XP * ((high.XS / 50) * (high.XS / 50) + 1);
        // Q 220 keeps the screen's ten-digit 50/220, good to 1e-10 of the factor.
        EXPECT_NEAR(high.E4, 100 * series * shunt, 1e-8) << q;
    }
    // Q changes nothing but the efficiency: the design itself stays.
    const SystemState a = evaluate(preset(topband_inputs), 1.9, {.tuner = {.coil_q = 100}});
    const SystemState b = evaluate(preset(topband_inputs), 1.9);
    EXPECT_EQ(a.XS, b.XS);
    EXPECT_EQ(a.XP, b.XP);
    EXPECT_LT(a.E4, b.E4);
}

}  // namespace
